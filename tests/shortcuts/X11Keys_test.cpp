// Keys pressed on an X display (with xdotool, as a user's keyboard would) reach the engine as the
// scan codes that bindings store, and are named by the display's keyboard layout. Runs only on a
// display of its own (the shortcuts_x11_keys test starts one with xvfb-run): it presses keys.

#include "ShortcutTestSupport.h"

#include "core/Timer.h"
#include "platform/InputReader.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

namespace {

class OpenGate final : public InputAccessGate {
public:
	bool allowed() override { return true; }
};

class X11KeysTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!qEnvironmentVariableIsSet("DRENOT_TEST_PRIVATE_DISPLAY") || !qEnvironmentVariableIsSet("DISPLAY")) {
			GTEST_SKIP() << "presses keys, so it runs only on a display of its own (ctest -R shortcuts_x11_keys)";
		}
		if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
			GTEST_SKIP() << "xdotool is not installed";
		}
	}

	static GlobalShortcutWin::Config displayConfig() {
		GlobalShortcutWin::Config config;
		config.readInput = true;
		config.reader.readDisplay = true;
		config.reader.deviceDirectory.clear();
		config.reader.gate = std::make_shared< OpenGate >();
		return config;
	}

	static void xdotool(const char *action, const char *key) {
		EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QLatin1String(action), QLatin1String(key)}), 0)
		    << action << " " << key;
	}
};

TEST_F(X11KeysTest, KeysArriveAsStoredScanCodesWithTheLayoutsNames) {
	EngineFixture fixture(true, displayConfig());
	fixture.addAction(1);
	fixture.bind({binding(1, {keyButton(0x1D, true)})});
	GlobalShortcutWin &engine = fixture.engine();
	engine.setEnabled(true);
	ASSERT_TRUE(fixture.waitFor([&engine] { return engine.reader() && engine.reader()->readsDisplay(); }));
	fixture.settle(300); // the reader selects the raw events

	const struct {
		const char *keysym;
		bool extended;
		quint16 scanCode;
		const char *name;
	} cases[] = {
	    {"a", false, 0x1E, "A"},
	    {"Control_L", false, 0x1D, "Control_L"},
	    {"Control_R", true, 0x1D, "Control_R"},
	    {"Alt_R", true, 0x38, "Alt_R"},
	    {"Super_R", true, 0x5C, "Super_R"},
	    {"Up", true, 0x48, "Up"},
	    {"Left", true, 0x4B, "Left"},
	    {"Home", true, 0x47, "Home"},
	    {"Delete", true, 0x53, "Delete"},
	    {"KP_Enter", true, 0x1C, "KP_Enter"},
	    {"KP_Divide", true, 0x35, "/"},
	    {"KP_Up", false, 0x48, "KP_Up"},
	    {"Print", true, 0x37, "Print"},
	    {"Num_Lock", false, 0x145, "Num_Lock"},
	    {"Pause", false, 0x45, "Pause"},
	    {"F12", false, 0x58, "F12"},
	    // F14, which the layout names after what it launches.
	    {"XF86Launch5", false, 0x65, "XF86Launch5"},
	    {"XF86AudioMute", true, 0x20, "XF86AudioMute"},
	};
	for (const auto &c : cases) {
		engine.startCapture();
		engine.captureStart = monotonicMicroseconds() - 150000;
		xdotool("keydown", c.keysym);
		xdotool("keyup", c.keysym);
		const QVariant stored = keyButton(c.scanCode, c.extended);
		EXPECT_TRUE(fixture.waitFor([&] { return engine.pressedSinceCapture().contains(stored); })) << c.keysym;
		// xdotool holds a modifier's left-hand key while it presses the right-hand one.
		const QList< QVariant > pressed = engine.pressedSinceCapture();
		EXPECT_EQ(pressed.size(), QByteArray(c.keysym).endsWith("_R") ? 2 : 1) << c.keysym;
		EXPECT_EQ(pressed.value(pressed.size() - 1), stored) << c.keysym;
		const ButtonInfo info = engine.buttonInfo(stored);
		EXPECT_EQ(info.device, QStringLiteral("Keyboard")) << c.keysym;
		EXPECT_EQ(info.devicePrefix + info.name, QLatin1String(c.name)) << c.keysym;
	}

	// The binding stored as right Control with the extended flag is pressed by that key only.
	fixture.settle();
	fixture.events.clear();
	xdotool("keydown", "Control_L");
	xdotool("keyup", "Control_L");
	xdotool("keydown", "Control_R");
	xdotool("keyup", "Control_R");
	EXPECT_EQ(fixture.takeEvents(3), (QStringList{"1+", "1v", "1-"}));
}

} // namespace
