/*
 * Checks how audio input and output registrars pick a backend and how their shared registry tracks
 * names. Each fake registrar is created with a name and a priority. It creates an input or output
 * that remembers that name, so the test can read which backend `createFromChoice` used. The
 * parameterised test gives input and output the same registrars, choice and stored setting, and
 * expects the same result from both. It also expects the static `current` name and the settings to
 * follow that result.
 */
#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"
#include "audio/AudioRegistrar.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Remembers the name of the registrar that created it; `run` does nothing because the test only
// reads `backend`.
class NamedInput : public AudioInput {
public:
	explicit NamedInput(QString n) : backend(std::move(n)) {}
	void run() override {}
	QString backend;
};

class NamedOutput : public AudioOutput {
public:
	explicit NamedOutput(QString n) : backend(std::move(n)) {}
	void run() override {}
	QString backend;
};

// `create` passes the registrar's own name to the input it builds. Every device and capability
// query reports nothing, so only the name and the priority affect the choice.
class FakeInputRegistrar : public AudioInputRegistrar {
public:
	FakeInputRegistrar(const QString &n, int p) : AudioInputRegistrar(n, p) {}
	AudioInput *create() override { return new NamedInput(name); }
	QVariant currentDevice() override { return {}; }
	QList< AudioDeviceChoice > deviceChoices() override { return {}; }
	void storeDeviceChoice(const QVariant &, Settings &) override {}
	bool supportsEchoCancel(EchoCancelMode, const QString &) const override { return false; }
	bool microphoneAccessDenied() override { return false; }
};

class FakeOutputRegistrar : public AudioOutputRegistrar {
public:
	FakeOutputRegistrar(const QString &n, int p) : AudioOutputRegistrar(n, p) {}
	AudioOutput *create() override { return new NamedOutput(name); }
	QVariant currentDevice() override { return {}; }
	QList< AudioDeviceChoice > deviceChoices() override { return {}; }
	void storeDeviceChoice(const QVariant &, Settings &) override {}
};

struct Backend {
	const char *name;
	int priority;
};

// `choice` is the name passed to `createFromChoice`, and `stored` is the settings value
// beforehand. `expectedStored` is what the settings must hold afterwards.
struct ChoiceCase {
	const char *label;
	std::vector< Backend > backends;
	const char *choice;
	const char *stored;
	const char *expectedBackend; // null: nothing is created
	const char *expectedStored;
};

class RegistrarChoice : public ::testing::TestWithParam< ChoiceCase > {};

TEST_P(RegistrarChoice, InputAndOutputPickTheSameBackend) {
	const ChoiceCase &c = GetParam();
	// The registrars live until the end of the test. Destroying one takes its name out of the
	// registry (see the test below), so no case sees another case's backends.
	std::vector< std::unique_ptr< FakeInputRegistrar > > inputs;
	std::vector< std::unique_ptr< FakeOutputRegistrar > > outputs;
	for (const Backend &b : c.backends) {
		inputs.push_back(std::make_unique< FakeInputRegistrar >(QString::fromLatin1(b.name), b.priority));
		outputs.push_back(std::make_unique< FakeOutputRegistrar >(QString::fromLatin1(b.name), b.priority));
	}
	// A sentinel lets the nothing-created case check that a failed choice leaves `current`
	// unchanged.
	AudioInputRegistrar::current = QStringLiteral("before");
	AudioOutputRegistrar::current = QStringLiteral("before");
	Settings settings;
	settings.input_system = QString::fromLatin1(c.stored);
	settings.output_system = QString::fromLatin1(c.stored);

	auto input = AudioInputRegistrar::createFromChoice(QString::fromLatin1(c.choice), settings);
	auto output = AudioOutputRegistrar::createFromChoice(QString::fromLatin1(c.choice), settings);

	if (!c.expectedBackend) {
		EXPECT_FALSE(input);
		EXPECT_FALSE(output);
		EXPECT_EQ(AudioInputRegistrar::current, QStringLiteral("before"));
	} else {
		// `ASSERT` stops the test before the `static_cast` below can read through a null pointer.
		ASSERT_TRUE(input);
		ASSERT_TRUE(output);
		EXPECT_EQ(static_cast< NamedInput * >(input.get())->backend, QString::fromLatin1(c.expectedBackend));
		EXPECT_EQ(static_cast< NamedOutput * >(output.get())->backend, QString::fromLatin1(c.expectedBackend));
		EXPECT_EQ(AudioInputRegistrar::current, QString::fromLatin1(c.expectedBackend));
		EXPECT_EQ(AudioOutputRegistrar::current, QString::fromLatin1(c.expectedBackend));
	}
	EXPECT_EQ(settings.input_system, QString::fromLatin1(c.expectedStored));
	EXPECT_EQ(settings.output_system, QString::fromLatin1(c.expectedStored));
}

// UnknownChoiceFallsToStored: "Nope" is not registered, so the stored "ASIO" is used.
// UnknownStoredKeepsItsValue: "Gone" is not registered either, so WASAPI is used as the higher of
// 0 and 10, and "Gone" stays in the settings. An explicit registered choice overwrites the stored
// value. With equal priorities, "Alpha" wins over "Zeta" and "Mid". B (3) beats A (1) and C (2)
// whatever order they are registered in.
INSTANTIATE_TEST_SUITE_P(
    Rule, RegistrarChoice,
    ::testing::Values(
        ChoiceCase{"NothingRegistered", {}, "WASAPI", "", nullptr, ""},
        ChoiceCase{"EmptyStoredGoesToHighestPriority", {{"ASIO", 0}, {"WASAPI", 10}}, "", "", "WASAPI", ""},
        ChoiceCase{"UnknownStoredKeepsItsValue", {{"ASIO", 0}, {"WASAPI", 10}}, "", "Gone", "WASAPI", "Gone"},
        ChoiceCase{"UnknownChoiceFallsToStored", {{"ASIO", 0}, {"WASAPI", 10}}, "Nope", "ASIO", "ASIO", "ASIO"},
        ChoiceCase{"ExplicitChoiceIsStored", {{"ASIO", 0}, {"WASAPI", 10}}, "ASIO", "WASAPI", "ASIO", "ASIO"},
        ChoiceCase{"StoredSystemWins", {{"ASIO", 0}, {"WASAPI", 10}}, "", "ASIO", "ASIO", "ASIO"},
        ChoiceCase{"EqualPrioritiesTakeFirstName", {{"Zeta", 5}, {"Alpha", 5}, {"Mid", 5}}, "", "", "Alpha", ""},
        ChoiceCase{"LaterHigherPriorityWins", {{"A", 1}, {"B", 3}, {"C", 2}}, "", "x", "B", "x"}),
    [](const ::testing::TestParamInfo< ChoiceCase > &info) { return std::string(info.param.label); });

// A second registrar with the same name takes over the registry entry. Destroying the replaced
// registrar leaves the entry alone.
TEST(Registrar, ReplacedNameStaysWithTheLiveRegistrar) {
	auto first = std::make_unique< FakeInputRegistrar >(QStringLiteral("Same"), 1);
	auto second = std::make_unique< FakeInputRegistrar >(QStringLiteral("Same"), 2);
	ASSERT_TRUE(AudioInputRegistrar::registry);
	EXPECT_EQ(AudioInputRegistrar::registry->value(QStringLiteral("Same")), second.get());
	first.reset();
	EXPECT_EQ(AudioInputRegistrar::registry->value(QStringLiteral("Same")), second.get());
	second.reset();
	EXPECT_FALSE(AudioInputRegistrar::registry->contains(QStringLiteral("Same")));

	auto out = std::make_unique< FakeOutputRegistrar >(QStringLiteral("Out"), 0);
	auto outAgain = std::make_unique< FakeOutputRegistrar >(QStringLiteral("Out"), 0);
	// Destroying the later "Out" registrar removes the name even though `out` is still alive; the
	// earlier registrar is not put back.
	outAgain.reset();
	EXPECT_FALSE(AudioOutputRegistrar::registry->contains(QStringLiteral("Out")));
	EXPECT_TRUE(out);
}

} // namespace
