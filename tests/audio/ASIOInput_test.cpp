/*
 * Tests the ASIO input backend against a fake driver registered under a fixed class id, with
 * machine-wide driver entries written to a temporary settings file. The first tests cover the
 * static helpers in ASIODrivers: choosing usable drivers, picking a buffer size, converting
 * samples into a strided float buffer and answering driver messages. ASIOInit is checked for
 * registering the backend and its settings page only when a usable driver exists and ASIO is
 * enabled. The last tests open the fake driver through ASIOInput and check the channel layout,
 * delivery on the driver's thread, the teardown calls and the message boxes shown when opening
 * fails.
 */
#include "audio/ASIOInput.h"
#include "platform/NativeSettings.h"
#include "settings/GlobalState.h"

#include "TempEnvironment.h"
#include "platform/FakeAsioDriver.h"

#include <QFile>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Class id of the fake driver; ASIOInputTest registers it and selects it, and the registration
// tests list it as the one usable driver.
const QString kFakeClass = QStringLiteral("{0b5e6f7a-1c2d-4e3f-8a9b-0c1d2e3f4a5b}");

/// A machine-wide settings file with the given drivers (name, class id text).
class MachineDrivers {
public:
	// The environment variable is pointed at the file before anything is written, so every
	// MachineSettings read made while this object lives sees these entries. Each driver becomes a
	// key "Software/ASIO/<name>/CLSID" holding the given class id text.
	explicit MachineDrivers(const QList< QPair< QString, QString > > &drivers) {
		m_env.set("DRENOT_TEST_MACHINE_SETTINGS", m_env.path(QStringLiteral("machine.ini")).toUtf8());
		QSettings ini(m_env.path(QStringLiteral("machine.ini")), QSettings::IniFormat);
		for (const auto &driver : drivers) {
			ini.setValue(QStringLiteral("Software/ASIO/%1/CLSID").arg(driver.first), driver.second);
		}
		// Writes the entries to disk now, so a reader that opens the file straight away finds
		// them.
		ini.sync();
	}
	TempEnvironment &env() { return m_env; }

private:
	TempEnvironment m_env;
};

// Turns each driver into "name=clsid", so that one list comparison checks both the kept names and
// the class ids after cleanup.
QStringList names(const QList< ASIODriverInfo > &drivers) {
	QStringList result;
	for (const ASIODriverInfo &d : drivers) {
		result << d.name + QLatin1Char('=') + d.clsid;
	}
	return result;
}

TEST(ASIODriverList, KeepsUsableDriversWithCleanedClassIds) {
	MachineDrivers machine({
	    {QStringLiteral("Skipped A"), QStringLiteral("{a91eaba1-cf4c-11d3-b96a-00a0c9c7b61a}")},
	    {QStringLiteral("Skipped B"), QStringLiteral("{E3186861-3A74-11D1-AEF8-0080AD153287}")},
	    {QStringLiteral("Skipped C"), QStringLiteral("{232685c6-6548-49d8-846d-4141a3ef7560}")},
	    {QStringLiteral("Broken"), QStringLiteral("not a class id")},
	    {QStringLiteral("Upper"), QStringLiteral("{0B5E6F7A-1C2D-4E3F-8A9B-0C1D2E3F4A5B}")},
	    {QStringLiteral("Trailing"), QStringLiteral("{11111111-2222-3333-4444-555555555555}garbage")},
	});
	const MachineSettings settings;
	// Of the six entries only two survive: "Upper", with its class id lowercased, and "Trailing",
	// with the text after the closing brace dropped. The three Skipped entries and the one that
	// cannot be parsed are left out. The expected order is Trailing before Upper.
	EXPECT_EQ(names(ASIODrivers::usable(settings)),
	          QStringList({QStringLiteral("Trailing={11111111-2222-3333-4444-555555555555}"),
	                       QStringLiteral("Upper={0b5e6f7a-1c2d-4e3f-8a9b-0c1d2e3f4a5b}")}));
}

class ASIOInitTest : public ::testing::Test {
protected:
	// ASIOInit reads enable_asio through g_globalState, so a fresh GlobalState is installed before
	// each test and cleared again afterwards.
	void SetUp() override {
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
	}
	void TearDown() override {
		g_globalState = nullptr;
		state.reset();
	}
	bool asioRegistered() const {
		// The registry pointer may be null when no backend has registered, so it is checked before
		// the lookup.
		return AudioInputRegistrar::registry && AudioInputRegistrar::registry->contains(QStringLiteral("ASIO"));
	}
	std::unique_ptr< GlobalState > state;
};

TEST_F(ASIOInitTest, RegistersBackendAndPageOnlyWithAUsableDriverAndAsioEnabled) {
	struct Case {
		const char *what;
		QList< QPair< QString, QString > > drivers;
		bool enabled;
		bool expected;
	};
	// Only the third case has both a usable driver and ASIO enabled. The first case has only a
	// skipped driver, the second has no driver key at all, and the fourth has the usable driver
	// but ASIO disabled.
	const QList< Case > cases = {
	    {"only skipped drivers",
	     {{QStringLiteral("X"), QStringLiteral("{a91eaba1-cf4c-11d3-b96a-00a0c9c7b61a}")}},
	     true,
	     false},
	    {"no driver key", {}, true, false},
	    {"a usable driver", {{QStringLiteral("Fake"), kFakeClass}}, true, true},
	    {"disabled", {{QStringLiteral("Fake"), kFakeClass}}, false, false},
	};
	for (const Case &c : cases) {
		MachineDrivers machine(c.drivers);
		state->settings.enable_asio = c.enabled;
		int pages = 0;
		// The page factory counts its calls, so the test can check that the settings page is made
		// exactly once when the backend registers and never otherwise. The returned int only has
		// to be a non-null object.
		ASIOInit init([&pages]() -> std::shared_ptr< void > {
			++pages;
			return std::make_shared< int >(0);
		});
		init.initialize();
		EXPECT_EQ(asioRegistered(), c.expected) << c.what;
		EXPECT_EQ(pages, c.expected ? 1 : 0) << c.what;
		// destroy must remove the registration in every case, including the ones that never
		// registered.
		init.destroy();
		EXPECT_FALSE(asioRegistered()) << c.what;
	}
}

TEST(ASIOBufferSize, FollowsTheTenMillisecondRule) {
	struct Case {
		double rate;
		long minSize, maxSize, granularity;
		long expected;
	};
	// The target is 10 ms of audio: 48000 Hz × 0.01 = 480 frames and 44100 Hz × 0.01 = 441. With
	// granularity 32 the target is reached because 480 − 64 = 416 = 13 × 32. With minimum 100 and
	// granularity 64 it is not, since 380 is no multiple of 64, so the result is half the target,
	// 240. A minimum of 512 lies above 480, which also gives 240.
	const Case cases[] = {
	    {48000.0, 64, 2048, -1, 240},                                // in range but no granularity to reach it: half
	    {48000.0, 64, 2048, 1, 480},                                 // exact
	    {48000.0, 480, 480, 0, 480},                                 // the minimum itself
	    {48000.0, 64, 2048, 0, 64},                                  // single buffer size
	    {48000.0, 64, 2048, 32, 480},                                // 480 - 64 = 416 = 13 x 32
	    {48000.0, 100, 2048, 64, 240}, {48000.0, 512, 2048, 1, 240}, // out of range
	    {44100.0, 64, 2048, 1, 441},   {22050.0, 64, 2048, 1, 110},  // 220.5 is no whole number: half of 221 (rounded)
	};
	for (const Case &c : cases) {
		// The minimum is also passed as the preferred size, so the granularity-0 case expects
		// exactly that minimum, 64.
		EXPECT_EQ(ASIODrivers::bufferSizeFor(c.rate, c.minSize, c.maxSize, c.minSize, c.granularity), c.expected)
		    << c.rate << " " << c.minSize << "-" << c.maxSize << " g" << c.granularity;
	}
}

TEST(ASIOSampleConversion, ConvertsEachAcceptedTypeIntoTheStride) {
	struct Case {
		ASIOSampleType type;
		std::vector< unsigned char > bytes;
		std::vector< float > expected;
	};
	const float below1 = static_cast< float >(8388607.0 / 8388608.0);
	const float int32Max = static_cast< float >(2147483647.0 / 2147483648.0);
	const float half = 0.5f;
	unsigned char halfBytes[4];
	std::memcpy(halfBytes, &half, 4);
	const Case cases[] = {
	    {ASIOSTInt16LSB, {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40}, {-1.0f, 32767.0f / 32768.0f, 0.5f}},
	    {ASIOSTInt24LSB, {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x40}, {-1.0f, below1, 0.5f}},
	    {ASIOSTInt32LSB, {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F}, {-1.0f, int32Max}},
	    {ASIOSTFloat32LSB, {halfBytes[0], halfBytes[1], halfBytes[2], halfBytes[3]}, {0.5f}},
	};
	for (const Case &c : cases) {
		const long frames = static_cast< long >(c.expected.size());
		// Output frames are two floats wide and every slot starts at 9.0. Writing from offset 1
		// with stride 2 must fill only the odd slots, and the even slots must still hold 9.0
		// afterwards.
		std::vector< float > out(static_cast< std::size_t >(frames * 2), 9.0f);
		ASIODrivers::convertSamples(c.type, c.bytes.data(), out.data() + 1, frames, 2);
		for (long i = 0; i < frames; ++i) {
			EXPECT_EQ(out[static_cast< std::size_t >(2 * i)], 9.0f) << "type " << c.type << " touched other channel";
			EXPECT_FLOAT_EQ(out[static_cast< std::size_t >(2 * i + 1)], c.expected[static_cast< std::size_t >(i)])
			    << "type " << c.type << " frame " << i;
		}
	}
	EXPECT_LT(below1, 1.0f);
	std::vector< float > untouched(4, 3.0f);
	const unsigned char bytes[16] = {1, 2, 3, 4};
	// With sample type 20 nothing may be written: all four floats must keep their value of 3.0.
	ASIODrivers::convertSamples(20, bytes, untouched.data(), 4, 1);
	EXPECT_EQ(untouched, std::vector< float >(4, 3.0f));
}

TEST(ASIOMessages, AnswersTheDriversQuestions) {
	struct Case {
		long selector, value, expected;
	};
	// A kAsioSelectorSupported query answers 1 for the selectors this code handles and 0 for the
	// buffer-size-change and MMC-command selectors. Asked directly, the engine version is answered
	// with 2, and the buffer-size-change and time-code selectors with 0.
	const Case cases[] = {
	    {kAsioSelectorSupported, kAsioEngineVersion, 1},
	    {kAsioSelectorSupported, kAsioResetRequest, 1},
	    {kAsioSelectorSupported, kAsioBufferSizeChange, 0},
	    {kAsioSelectorSupported, kAsioResyncRequest, 1},
	    {kAsioSelectorSupported, kAsioLatenciesChanged, 1},
	    {kAsioSelectorSupported, kAsioSupportsTimeInfo, 1},
	    {kAsioSelectorSupported, kAsioSupportsTimeCode, 1},
	    {kAsioSelectorSupported, kAsioMMCCommand, 0},
	    {kAsioSelectorSupported, kAsioSupportsInputMonitor, 1},
	    {kAsioEngineVersion, 0, 2},
	    {kAsioResetRequest, 0, 1},
	    {kAsioResyncRequest, 0, 1},
	    {kAsioLatenciesChanged, 0, 1},
	    {kAsioSupportsTimeInfo, 0, 1},
	    {kAsioBufferSizeChange, 0, 0},
	    {kAsioSupportsTimeCode, 0, 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ASIODrivers::messageReply(c.selector, c.value), c.expected) << c.selector << "/" << c.value;
	}
}

/// Keeps what the capture pipeline was handed, and on which thread.
class RecordingASIOInput : public ASIOInput {
public:
	using ASIOInput::ASIOInput;
	// shutDown runs in this body, before m_lock and m_seen are destroyed after it. Any driver
	// callback still running can therefore only ever touch live members.
	~RecordingASIOInput() override { shutDown(); }

	struct Seen {
		std::vector< float > mic;
		std::vector< float > echo;
		unsigned int micFrames = 0;
		unsigned int echoFrames = 0;
		std::thread::id thread;
		int calls = 0;
	};
	// Returns a copy taken under the lock, because addMic and addEcho write on the driver's
	// callback thread while the test thread polls.
	Seen seen() {
		std::lock_guard< std::mutex > guard(m_lock);
		return m_seen;
	}
	unsigned int mics() const { return micChannels; }
	unsigned int echoes() const { return echoChannels; }
	unsigned int rate() const { return micFrequency; }

protected:
	// Copies frames × echoChannels floats, that is the interleaved speaker samples of one
	// callback, and then passes the data on so the capture pipeline still runs.
	void addEcho(const void *data, unsigned int frames) override {
		std::lock_guard< std::mutex > guard(m_lock);
		const auto *samples = static_cast< const float * >(data);
		m_seen.echo.assign(samples, samples + frames * echoChannels);
		m_seen.echoFrames = frames;
		ASIOInput::addEcho(data, frames);
	}
	// Besides the interleaved microphone samples, records the calling thread and counts the calls.
	// The test uses these to confirm that data arrives on the fake driver's callback thread.
	void addMic(const void *data, unsigned int frames) override {
		std::lock_guard< std::mutex > guard(m_lock);
		const auto *samples = static_cast< const float * >(data);
		m_seen.mic.assign(samples, samples + frames * micChannels);
		m_seen.micFrames = frames;
		m_seen.thread = std::this_thread::get_id();
		++m_seen.calls;
		ASIOInput::addMic(data, frames);
	}

private:
	std::mutex m_lock;
	Seen m_seen;
};

class ASIOInputTest : public ::testing::Test {
public:
	void SetUp() override {
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
		// These variables make message boxes answer "ok" by themselves and log each one as a line
		// in boxes.jsonl. boxes() reads that log.
		env.set("DRENOT_TEST_MESSAGEBOX", "ok");
		env.set("DRENOT_TEST_MESSAGEBOX_LOG", env.path(QStringLiteral("boxes.jsonl")).toUtf8());
		// Four driver inputs, each with a different sample type, so that one capture goes through
		// the 16-bit, 24-bit, 32-bit and float conversions.
		fake.state->inputs = {{QStringLiteral("Mic L"), ASIOSTInt16LSB},
		                      {QStringLiteral("Mic R"), ASIOSTInt24LSB},
		                      {QStringLiteral("Mix L"), ASIOSTInt32LSB},
		                      {QStringLiteral("Mix R"), ASIOSTFloat32LSB}};
		state->settings.asio_class = kFakeClass;
		// The microphones are channels 1 then 0 and the speakers are channels 2 and 3. The test
		// expects the created buffers in that order: {1, 0, 2, 3}.
		state->settings.asio_microphone = {QVariant(1), QVariant(0)};
		state->settings.asio_speaker = {QVariant(2), QVariant(3)};
	}
	void TearDown() override {
		g_globalState = nullptr;
		state.reset();
	}
	QString boxes() {
		QFile file(env.path(QStringLiteral("boxes.jsonl")));
		file.open(QIODevice::ReadOnly);
		return QString::fromUtf8(file.readAll());
	}

	TempEnvironment env;
	std::unique_ptr< GlobalState > state;
	FakeAsioDriverClass fake{kFakeClass};
};

TEST_F(ASIOInputTest, DriverThreadFeedsConvertedInterleavedChannelsSpeakersFirst) {
	auto input = std::make_unique< RecordingASIOInput >(state->settings);
	ASSERT_TRUE(input->hasDriver());
	// 480 frames is the 10 ms size at the fake driver's 48000 Hz.
	EXPECT_EQ(input->bufferSize(), 480);
	EXPECT_EQ(fake.state->createdBufferSize, 480);
	EXPECT_EQ(fake.state->createdChannels, std::vector< long >({1, 0, 2, 3}));
	EXPECT_EQ(input->mics(), 2u);
	EXPECT_EQ(input->echoes(), 2u);
	EXPECT_EQ(input->rate(), 48000u);

	input->start();
	// Waits up to 500 × 5 ms = 2.5 s for four callbacks, and stops early once they have arrived.
	for (int i = 0; i < 500 && input->seen().calls < 4; ++i) {
		QThread::msleep(5);
	}
	const RecordingASIOInput::Seen seen = input->seen();
	ASSERT_GE(seen.calls, 4);
	EXPECT_EQ(seen.thread, fake.state->callbackThread);
	EXPECT_NE(seen.thread, std::this_thread::get_id());
	ASSERT_EQ(seen.micFrames, 480u);
	ASSERT_EQ(seen.echoFrames, 480u);
	// Microphone order as configured (1, 0); speakers 2, 3.
	for (unsigned int f = 0; f < 480; f += 97) {
		EXPECT_NEAR(seen.mic[2 * f], FakeAsioState::sampleValue(1), 1e-6);
		// Channel 0 is the 16-bit input, so its converted value is compared with a coarser
		// tolerance. One 16-bit step is 1/32768, about 3e-5.
		EXPECT_NEAR(seen.mic[2 * f + 1], FakeAsioState::sampleValue(0), 1e-4);
		EXPECT_NEAR(seen.echo[2 * f], FakeAsioState::sampleValue(2), 1e-6);
		EXPECT_NEAR(seen.echo[2 * f + 1], FakeAsioState::sampleValue(3), 1e-6);
	}
	EXPECT_GE(input->micFramesReceived(), 4u * 480u);

	input.reset();
	const QStringList calls = fake.state->recorded();
	// Only the calls from "stop" onward are compared: the driver must be stopped, its buffers
	// disposed and the driver object released, in that order.
	EXPECT_EQ(calls.mid(calls.indexOf(QStringLiteral("stop"))),
	          QStringList({QStringLiteral("stop"), QStringLiteral("disposeBuffers"), QStringLiteral("Release")}));
	EXPECT_EQ(fake.state->liveObjects.load(), 0);
	EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ASIOInputTest, RefusalsTellTheUserAndLeaveNoDriver) {
	struct Case {
		const char *what;
		std::function< void(ASIOInputTest &) > arrange;
		const char *text;
	};
	const QList< Case > cases = {
	    {"no speaker", [](ASIOInputTest &t) { t.state->settings.asio_speaker.clear(); },
	     "You need to select at least one microphone and one speaker source to use ASIO."},
	    {"no such class",
	     [](ASIOInputTest &t) {
		     t.state->settings.asio_class = QStringLiteral("{99999999-2222-3333-4444-555555555555}");
	     },
	     "Opening selected ASIO device failed. No input will be done."},
	    {"init fails", [](ASIOInputTest &t) { t.fake.state->initSucceeds = false; },
	     "Opening selected ASIO device failed. No input will be done."},
	    {"createBuffers fails", [](ASIOInputTest &t) { t.fake.state->createBuffersResult = ASE_InvalidMode; },
	     "Opening selected ASIO device failed. No input will be done."},
	};
	for (const Case &c : cases) {
		// SetUp is run again for each case, which installs a fresh GlobalState and restores the
		// microphone and speaker settings the previous case changed. The fake driver is a fixture
		// member that persists across cases, so its failure switches are reset by hand.
		SetUp();
		// Removing the log means the checks below see only the message boxes of this case.
		QFile::remove(env.path(QStringLiteral("boxes.jsonl")));
		fake.state->initSucceeds = true;
		fake.state->createBuffersResult = ASE_OK;
		c.arrange(*this);
		{
			ASIOInput input(state->settings);
			EXPECT_FALSE(input.hasDriver()) << c.what;
			input.start();
			// Without a driver, the thread started here is expected to finish well within the 5 s
			// wait.
			EXPECT_TRUE(input.wait(5000)) << c.what << ": the thread ends at once";
		}
		EXPECT_TRUE(boxes().contains(QString::fromUtf8(c.text))) << c.what << ": " << qPrintable(boxes());
		EXPECT_TRUE(boxes().contains(QStringLiteral("\"title\":\"Drenot\""))) << c.what;
		EXPECT_EQ(fake.state->liveObjects.load(), 0) << c.what;
	}
}

TEST_F(ASIOInputTest, RateTheDriverRefusesEndsSilently) {
	// With no accepted sample rate the driver cannot be opened. Unlike the cases above, this ends
	// without any message box.
	fake.state->acceptedRates.clear();
	{
		ASIOInput input(state->settings);
		EXPECT_FALSE(input.hasDriver());
	}
	EXPECT_TRUE(boxes().isEmpty());
	EXPECT_EQ(fake.state->liveObjects.load(), 0);
}

} // namespace
