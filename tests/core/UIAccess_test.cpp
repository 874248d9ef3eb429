/*
 * Tests RelaunchWithoutUIAccessIfNecessary and restorePreviousCompatLayer through a UIAccessSystem
 * whose hooks FakeSystem supplies. The hooks cover the token's UIAccess flag, the registry enable
 * value, the executable path, the command line, process creation and exit. Each hook records what
 * it was asked, so a test can check whether the registry was read, what was launched, which exit
 * codes were used and which compatibility-layer variables were set at launch. The tests show a
 * relaunch only when the token has UIAccess and the value is "false" in any letter case, followed
 * by exit code 0.
 */
#include "core/UIAccess.h"

#include "support/TempEnvironment.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct FakeSystem {
	std::uint32_t uiAccess = 1;
	bool tokenReadable = true;
	// An empty optional models a missing registry value.
	std::optional< QString > enable;
	QString executable = QStringLiteral("/opt/drenot/drenot");
	bool launchSucceeds = true;

	int registryReads = 0;
	QList< QStringList > launches;
	QList< int > exits;
	// Captured inside createProcess, so these hold the environment as it was when the launch was
	// requested.
	QByteArray compatLayerAtLaunch;
	QByteArray previousLayerAtLaunch;

	// The lambdas capture this, so the returned hooks are valid only while this FakeSystem lives;
	// the fixture owns it for the whole test.
	UIAccessSystem system() {
		UIAccessSystem s;
		s.tokenUIAccess = [this](std::uint32_t *flag) {
			*flag = uiAccess;
			return tokenReadable;
		};
		s.readEnableValue = [this]() {
			++registryReads;
			return enable;
		};
		s.executablePath = [this]() { return executable; };
		s.commandLine = []() { return QStringList({"drenot", "--multiple", "palvor://h"}); };
		s.createProcess = [this](const QString &application, const QStringList &arguments) {
			launches << (QStringList(application) + arguments);
			compatLayerAtLaunch = qgetenv("__COMPAT_LAYER");
			previousLayerAtLaunch = qgetenv("palvor_exe_prev_compat_layer");
			return launchSucceeds;
		};
		s.exitProcess = [this](int code) { exits << code; };
		return s;
	}
};

class UIAccessTest : public ::testing::Test {
protected:
	void SetUp() override {
		// Each test starts with both compatibility-layer variables unset.
		env.set("__COMPAT_LAYER", "");
		qunsetenv("__COMPAT_LAYER");
		env.set("palvor_exe_prev_compat_layer", "");
		qunsetenv("palvor_exe_prev_compat_layer");
	}

	TempEnvironment env;
	FakeSystem fake;
};

TEST_F(UIAccessTest, WithoutUIAccessTheRegistryIsNotRead) {
	fake.uiAccess = 0;
	fake.enable = QStringLiteral("false");
	// Without UIAccess the function returns true and never consults the registry.
	EXPECT_TRUE(RelaunchWithoutUIAccessIfNecessary(fake.system()));
	EXPECT_EQ(fake.registryReads, 0);
	EXPECT_TRUE(fake.launches.isEmpty());
}

TEST_F(UIAccessTest, UnreadableTokenLetsTheProcessGoOn) {
	fake.tokenReadable = false;
	fake.enable = QStringLiteral("false");
	// An unreadable token means going on, not relaunching.
	EXPECT_TRUE(RelaunchWithoutUIAccessIfNecessary(fake.system()));
	EXPECT_TRUE(fake.launches.isEmpty());
}

struct EnableCase {
	const char *value; // null: missing
	bool relaunches;
};

void PrintTo(const EnableCase &c, std::ostream *os) {
	*os << (c.value ? c.value : "(missing)");
}

class UIAccessValueTest : public UIAccessTest, public ::testing::WithParamInterface< EnableCase > {};

TEST_P(UIAccessValueTest, OnlyFalseSwitchesUIAccessOff) {
	if (GetParam().value) {
		fake.enable = QString::fromUtf8(GetParam().value);
	}
	EXPECT_TRUE(RelaunchWithoutUIAccessIfNecessary(fake.system()));
	// A relaunch is exactly one launch followed by exit code 0.
	EXPECT_EQ(fake.launches.size(), GetParam().relaunches ? 1 : 0);
	EXPECT_EQ(fake.exits, GetParam().relaunches ? QList< int >({0}) : QList< int >());
}

INSTANTIATE_TEST_SUITE_P(Values, UIAccessValueTest,
                         ::testing::Values(EnableCase{"false", true}, EnableCase{"FALSE", true},
                                           EnableCase{"FaLsE", true}, EnableCase{"0", false}, EnableCase{"no", false},
                                           EnableCase{"", false}, EnableCase{nullptr, false},
                                           EnableCase{"falsey", false}, EnableCase{"true", false}));

TEST_F(UIAccessTest, RelaunchCarriesTheCompatLayerAndTheCommandLine) {
	fake.enable = QStringLiteral("false");
	env.set("__COMPAT_LAYER", "HighDpiAware");
	EXPECT_TRUE(RelaunchWithoutUIAccessIfNecessary(fake.system()));
	ASSERT_EQ(fake.launches.size(), 1);
	// The first command-line argument is replaced by the executable path; the rest follow
	// unchanged.
	EXPECT_EQ(fake.launches.first(), QStringList({"/opt/drenot/drenot", "--multiple", "palvor://h"}));
	// The child runs with RunAsInvoker, and the earlier layer travels in
	// palvor_exe_prev_compat_layer.
	EXPECT_EQ(fake.compatLayerAtLaunch, "RunAsInvoker");
	EXPECT_EQ(fake.previousLayerAtLaunch, "HighDpiAware");
}

TEST_F(UIAccessTest, UnsetCompatLayerIsCarriedAsTheMarker) {
	fake.enable = QStringLiteral("false");
	RelaunchWithoutUIAccessIfNecessary(fake.system());
	// An unset layer travels as the palvor_exe_none marker, distinct from an empty value.
	EXPECT_EQ(fake.previousLayerAtLaunch, "palvor_exe_none");
}

TEST_F(UIAccessTest, FailedRelaunchReportsFailure) {
	fake.enable = QStringLiteral("false");
	fake.launchSucceeds = false;
	// A failed launch returns false and never exits.
	EXPECT_FALSE(RelaunchWithoutUIAccessIfNecessary(fake.system()));
	EXPECT_TRUE(fake.exits.isEmpty());

	fake.launchSucceeds = true;
	fake.executable.clear();
	// An empty executable path also ends in false.
	EXPECT_FALSE(RelaunchWithoutUIAccessIfNecessary(fake.system()));
}

TEST_F(UIAccessTest, ProcessesHereNeverHoldUIAccess) {
	// With the real system hooks nothing is relaunched here and no carrier variable gets set.
	EXPECT_TRUE(RelaunchWithoutUIAccessIfNecessary());
	EXPECT_FALSE(qEnvironmentVariableIsSet("palvor_exe_prev_compat_layer"));
}

struct RestoreCase {
	const char *carrier;  // null: unset
	const char *expected; // null: left unset
};

void PrintTo(const RestoreCase &c, std::ostream *os) {
	*os << (c.carrier ? c.carrier : "(unset)");
}

class CompatLayerRestoreTest : public UIAccessTest, public ::testing::WithParamInterface< RestoreCase > {};

TEST_P(CompatLayerRestoreTest, RestoresThePreviousValue) {
	if (GetParam().carrier) {
		env.set("palvor_exe_prev_compat_layer", GetParam().carrier);
	}
	restorePreviousCompatLayer();
	if (GetParam().expected) {
		EXPECT_TRUE(qEnvironmentVariableIsSet("__COMPAT_LAYER"));
		EXPECT_EQ(qgetenv("__COMPAT_LAYER"), GetParam().expected);
		EXPECT_TRUE(qEnvironmentVariableIsSet("palvor_exe_prev_compat_layer"));
	} else {
		EXPECT_FALSE(qEnvironmentVariableIsSet("__COMPAT_LAYER"));
	}
}

// The marker restores __COMPAT_LAYER as set but empty, a real value is restored as is, and no
// carrier leaves it unset. When a carrier is set, it stays set after the restore.
INSTANTIATE_TEST_SUITE_P(Carriers, CompatLayerRestoreTest,
                         ::testing::Values(RestoreCase{"palvor_exe_none", ""},
                                           RestoreCase{"HighDpiAware", "HighDpiAware"}, RestoreCase{nullptr, nullptr}));

TEST(WindowsVersion, EveryAtLeastTestAnswersTrue) {
	// Every version asked for here, including 10.0.0, answers true on this platform.
	EXPECT_TRUE(isWindowsVersionAtLeast(6, 1, 0));
	EXPECT_TRUE(isWindowsVersionAtLeast(6, 0, 1));
	EXPECT_TRUE(isWindowsVersionAtLeast(10, 0, 0));
}

} // namespace
