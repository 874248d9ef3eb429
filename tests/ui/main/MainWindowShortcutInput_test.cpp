// The window's shortcuts pressed by key input through the shortcut engine, as the input reader
// hands it keys.

#include "MainWindowFixture.h"

#include "settings/InputTypes.h"
#include "shortcuts/GlobalShortcut.h"
#include "shortcuts/GlobalShortcutWin.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

namespace {

class MainWindowShortcutInputTest : public MainWindowFixture {
protected:
	void SetUp() override {
		MainWindowFixture::SetUp();
		// Replaces how the engine is made, so the Windows engine reads its bindings from the
		// global settings. TearDown clears the factory again.
		GlobalShortcutEngine::setFactory([] {
			GlobalShortcutWin::Config config;
			config.services.bindings = [] { return g_globalState->settings.shortcuts; };
			return new GlobalShortcutWin(config);
		});
	}
	void TearDown() override {
		GlobalShortcutEngine::setFactory(nullptr);
		MainWindowFixture::TearDown();
	}

	// Each index gets its own scan code, offset by the index, so no two shortcuts share a key.
	static quint16 keyOf(int index) { return static_cast< quint16 >(0x02 + index); }

	void key(int index, bool down) {
		RawKeyboard keyboard;
		keyboard.makeCode = keyOf(index);
		keyboard.flags = down ? RI_KEY_MAKE : RI_KEY_BREAK;
		// Feeds a raw key event straight into the engine, with the make flag for down and the
		// break flag for up.
		static_cast< GlobalShortcutWin * >(GlobalShortcutEngine::engine)->handleKeyboard(keyboard);
	}

	static void spin(int milliseconds) {
		QElapsedTimer timer;
		timer.start();
		while (timer.elapsed() < milliseconds) {
			QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
		}
	}
};

TEST_F(MainWindowShortcutInputTest, EveryShortcutOfTheWindowIsPressedAndReleasedByItsKey) {
	TestMainWindow window;
	GlobalShortcutEngine *engine = GlobalShortcutEngine::engine;
	ASSERT_NE(engine, nullptr);
	const QList< int > indexes = engine->indexes();
	ASSERT_EQ(indexes.size(), 42);
	QList< Shortcut > bindings;
	QStringList heard;
	// These act harmlessly here and keep the window's own slots; the others open dialogs and
	// windows, which the window's form tests press by hand, so only their signals are heard.
	const QList< int > kept{1, 6, 7, 10, 13};
	for (int index : indexes) {
		Shortcut binding;
		binding.index = index;
		binding.buttons = {QVariant::fromValue(InputKeyboard(false, keyOf(index)))};
		bindings << binding;
		GlobalShortcut *action = engine->shortcut(index);
		if (!kept.contains(index)) {
			// Drops every connection of the shortcut's signals, so only the listener connected
			// next hears it.
			QObject::disconnect(action, nullptr, nullptr, nullptr);
		}
		QObject::connect(action, &GlobalShortcut::triggered, &window, [&heard, index](bool down, const QVariant &) {
			heard << QStringLiteral("%1%2").arg(index).arg(down ? '+' : '-');
		});
	}
	state->settings.shortcuts = bindings;
	// Makes the running engine pick up the new bindings.
	GlobalShortcutEngine::remapIfRunning();

	const float volume = state->settings.volume;
	for (int index : indexes) {
		// These four are held together further down. Index 10 is tapped here and raises the
		// volume.
		if (index == 1 || index == 6 || index == 7 || index == 13) {
			continue;
		}
		key(index, true);
		key(index, false);
		spin(5); // a person's pace: the queue holds 64 messages and may drop presses beyond
	}
	spin(200);
	// Index 10 keeps its slot and raises the volume by 0.1, capped at 2.0.
	EXPECT_FLOAT_EQ(state->settings.volume, std::min(volume + 0.1f, 2.0f));

	key(1, true);
	key(6, true);
	key(7, true);
	key(13, true);
	spin(100);
	// With all four held at once, push-to-talk is counted once, push-to-mute is on and both
	// modifiers report held.
	EXPECT_EQ(state->pushToTalkCount, 1);
	EXPECT_TRUE(state->pushToMute);
	EXPECT_TRUE(window.joinModifierHeld());
	EXPECT_TRUE(window.linkModifierHeld());
	// The keys are released in a different order from the one they were pressed in, and 1 is
	// released last and on its own.
	key(7, false);
	key(13, false);
	key(6, false);
	spin(100);
	EXPECT_FALSE(window.joinModifierHeld());
	EXPECT_FALSE(window.linkModifierHeld());
	EXPECT_FALSE(state->pushToMute);
	key(1, false);
	spin(100);

	for (int index : indexes) {
		// Every index, kept or not, must have been heard exactly once down and once up.
		EXPECT_EQ(heard.count(QStringLiteral("%1+").arg(index)), 1) << index;
		EXPECT_EQ(heard.count(QStringLiteral("%1-").arg(index)), 1) << index;
	}
}

} // namespace
