/*
 * Tests the application's static hooks: a file-open event handed to the main window, the
 * session-end commit that saves settings and silences the quit question, and the version root path
 * taken from the environment. Each fixture test installs a fresh GlobalState as the global one and
 * clears the global pointer before freeing it.
 */
#include "app/PalvorApplication.h"
#include "settings/GlobalState.h"
#include "ui/main/MainWindow.h"

#include "support/TempEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Records each URL instead of opening it, so a test can see what reached the window.
class RecordingMainWindow : public MainWindow {
public:
	void openUrl(const QUrl &url) override { opened << url; }
	QList< QUrl > opened;
};

class ApplicationTest : public ::testing::Test {
protected:
	void SetUp() override {
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
	}
	void TearDown() override {
		g_globalState = nullptr;
		state.reset();
	}

	TempEnvironment env;
	std::unique_ptr< GlobalState > state;
};

// Only the call made while mainWindow is set is recorded, so exactly one URL is expected.
TEST_F(ApplicationTest, FileOpenGoesToTheMainWindowWhenItExists) {
	const QUrl url(QStringLiteral("palvor://bob@h:64738/"));
	PalvorApplication::openFile(url); // no main window yet: no effect

	RecordingMainWindow window;
	state->mainWindow = &window;
	PalvorApplication::openFile(url);
	state->mainWindow = nullptr;
	EXPECT_EQ(window.opened, QList< QUrl >({url}));
}

// With a main window, commitSessionData writes the settings file with palvor_has_quit_normally set
// to true and sets suppressQuitQuestion on that window.
TEST_F(ApplicationTest, SessionEndSavesNormalQuitAndSuppressesTheQuestion) {
	const QString path = env.path(QStringLiteral("palvor_settings.json"));
	state->settings.settingsLocation = path;

	PalvorApplication::commitSessionData(); // before the main window exists nothing is saved
	EXPECT_FALSE(QFile::exists(path));

	RecordingMainWindow window;
	state->mainWindow = &window;
	PalvorApplication::commitSessionData();
	state->mainWindow = nullptr;

	EXPECT_TRUE(window.suppressQuitQuestion);
	QFile file(path);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value("palvor_has_quit_normally"), QJsonValue(true));
}

// The variable's value and whether the executable's folder is expected instead of it.
struct RootCase {
	const char *value; // null: unset
	bool expectExecutableFolder;
};

void PrintTo(const RootCase &c, std::ostream *os) {
	*os << (c.value ? c.value : "(unset)");
}

class VersionRootTest : public ::testing::TestWithParam< RootCase > {};

// Unset and empty both fall back to the executable's folder; any other value, even a missing
// folder or plain text, is returned as it is.
TEST_P(VersionRootTest, EnvironmentOverridesExecutableFolder) {
	TempEnvironment env;
	if (GetParam().value) {
		env.set("PALVOR_VERSION_ROOT", GetParam().value);
	} else {
		env.set("PALVOR_VERSION_ROOT", "");
		qunsetenv("PALVOR_VERSION_ROOT");
	}
	const QString expected = GetParam().expectExecutableFolder ? QCoreApplication::applicationDirPath()
	                                                           : QString::fromUtf8(GetParam().value);
	EXPECT_EQ(PalvorApplication::applicationVersionRootPath(), expected);
}

INSTANTIATE_TEST_SUITE_P(Values, VersionRootTest,
                         ::testing::Values(RootCase{nullptr, true}, RootCase{"", true},
                                           RootCase{"/no/such/folder", false}, RootCase{"relative text", false}));

} // namespace
