/*
 * Tests GlobalShortcutEngine end to end through EngineFixture. Actions are added, bindings set
 * with bind, simulated keys fed with key, and the signals each action emits are read back as short
 * strings with takeEvents. Each string holds the action index, a sign, and for presses and
 * releases the binding's data. Input is handled on the engine's own thread, so the tests wait
 * through takeEvents, settle or waitFor rather than checking right away. Later tests cover
 * remapping, disabling, capture mode, the link between the engine's lifetime and its actions, and
 * the bounded input queue with per-device throttling.
 */
#include "ShortcutTestSupport.h"

#include "core/Timer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace {

// Scan codes given to keyButton for the simulated keys.
constexpr quint16 kCtrl = 0x1D;
constexpr quint16 kA = 0x1E;
constexpr quint16 kB = 0x30;

// One simulated key event, a press or a release.
struct Step {
	quint16 key;
	bool down;
};

struct SequenceCase {
	const char *name;
	QList< Shortcut > bindings;
	std::vector< Step > steps;
	QStringList expected;
};

void PrintTo(const SequenceCase &c, std::ostream *os) {
	*os << c.name;
}

class EngineSequenceTest : public ::testing::TestWithParam< SequenceCase > {};

// Two actions exist before bind, so bindings to action 1 or 2 are accepted. takeEvents collects as
// many events as the row expects.
TEST_P(EngineSequenceTest, PressesAndReleasesGiveTheActionsSignals) {
	EngineFixture fixture;
	fixture.addAction(1);
	fixture.addAction(2);
	fixture.bind(GetParam().bindings);
	for (const Step &step : GetParam().steps) {
		fixture.key(step.key, step.down);
	}
	EXPECT_EQ(fixture.takeEvents(GetParam().expected.size()), GetParam().expected);
}

// From the rows: a combination fires when its last button goes down, whatever the order, and
// releases when any of its buttons goes up. Repeats of a held key add nothing. Two bindings of one
// action with equal data give one press and one release, while different data gives separate ones.
// A binding to an unknown action, or with no buttons, is skipped. A duplicated button needs one
// press. An extended Ctrl binding does not match a plain Ctrl.
INSTANTIATE_TEST_SUITE_P(
    Sequences, EngineSequenceTest,
    ::testing::Values(SequenceCase{"combination fires on its last button, in any order",
                                   {binding(1, {keyButton(kCtrl), keyButton(kA)})},
                                   {{kA, true}, {kCtrl, true}, {kA, false}, {kA, true}, {kA, false}, {kCtrl, false}},
                                   {"1+", "1v", "1-", "1+", "1v", "1-"}},
                      SequenceCase{"auto-repeat changes nothing",
                                   {binding(1, {keyButton(kA)})},
                                   {{kA, true}, {kA, true}, {kA, true}, {kA, false}, {kA, false}},
                                   {"1+", "1v", "1-"}},
                      SequenceCase{"overlapping bindings both fire",
                                   {binding(1, {keyButton(kCtrl)}), binding(2, {keyButton(kCtrl), keyButton(kA)})},
                                   {{kCtrl, true}, {kA, true}, {kCtrl, false}, {kA, false}},
                                   {"1+", "1v", "2+", "2v", "1-", "2-"}},
                      SequenceCase{"two bindings of one action with equal data act as one",
                                   {binding(1, {keyButton(kA)}, 7), binding(1, {keyButton(kB)}, 7)},
                                   {{kA, true}, {kB, true}, {kB, false}, {kA, false}},
                                   {"1+7", "1v", "1-7"}},
                      SequenceCase{"bindings with other data are separate presses",
                                   {binding(1, {keyButton(kA)}, 1), binding(1, {keyButton(kB)}, 2)},
                                   {{kA, true}, {kB, true}, {kA, false}, {kB, false}},
                                   {"1+1", "1v", "1+2", "1v", "1-1", "1-2"}},
                      SequenceCase{"a release whose press was never seen is ignored",
                                   {binding(1, {keyButton(kA)})},
                                   {{kA, false}, {kA, true}, {kA, false}},
                                   {"1+", "1v", "1-"}},
                      SequenceCase{"a binding of an action that does not exist, or without buttons, is ignored",
                                   {binding(9, {keyButton(kA)}), binding(2, {}), binding(1, {keyButton(kB)})},
                                   {{kA, true}, {kA, false}, {kB, true}, {kB, false}},
                                   {"1+", "1v", "1-"}},
                      SequenceCase{"a button listed twice needs only one press",
                                   {binding(1, {keyButton(kA), keyButton(kA)})},
                                   {{kA, true}, {kA, false}, {kA, true}, {kA, false}},
                                   {"1+", "1v", "1-", "1+", "1v", "1-"}},
                      SequenceCase{"an extended key is another key",
                                   {binding(1, {keyButton(kCtrl, true)})},
                                   {{kCtrl, true}, {kCtrl, false}},
                                   {}}));

// One raw mouse record carries both the down and up flags for button 4. It must yield a press and
// then a release, so the down flag is handled before the up flag.
TEST(GlobalShortcutEngine, MouseFlagsInOneRecordGivePressThenRelease) {
	EngineFixture fixture;
	fixture.addAction(1);
	fixture.bind({binding(1, {QVariant::fromValue(InputMouse::Side1)})});
	fixture.engine().handleMouse(RI_MOUSE_BUTTON_4_DOWN | RI_MOUSE_BUTTON_4_UP);
	EXPECT_EQ(fixture.takeEvents(3), (QStringList{"1+", "1v", "1-"}));
}

// handleButton's result tells the caller whether to withhold the input. It is true for the press,
// a repeat and the release of a suppressed binding, and false for an unbound key. The kB press is
// fed and settled first so that bind's remap has run before handleButton is called directly.
TEST(GlobalShortcutEngine, SuppressedBindingAsksToWithholdPressAndRelease) {
	EngineFixture fixture;
	fixture.addAction(1);
	fixture.bind({binding(1, {keyButton(kA)}, QVariant(), true)});
	fixture.key(kB, true); // lets the engine thread run its remap first
	fixture.settle();
	GlobalShortcutEngine &engine = fixture.engine();
	EXPECT_TRUE(engine.handleButton(keyButton(kA), true));
	EXPECT_TRUE(engine.handleButton(keyButton(kA), true)) << "a repeat of a withheld press is withheld too";
	EXPECT_TRUE(engine.handleButton(keyButton(kA), false));
	EXPECT_FALSE(engine.handleButton(keyButton(kB), false));
}

// A new bind first releases the held binding, sending the old data 5, so the action is not left
// held. The old key's later release is then ignored and the new binding works.
TEST(GlobalShortcutEngine, RemapReleasesEveryHeldBindingFirst) {
	EngineFixture fixture;
	fixture.addAction(1);
	fixture.bind({binding(1, {keyButton(kA)}, 5)});
	fixture.key(kA, true);
	ASSERT_EQ(fixture.takeEvents(2), (QStringList{"1+5", "1v"}));
	EXPECT_TRUE(fixture.actions.front()->isHeld());

	fixture.bind({binding(1, {keyButton(kB)})});
	EXPECT_EQ(fixture.takeEvents(1), (QStringList{"1-5"}));
	EXPECT_FALSE(fixture.actions.front()->isHeld());
	fixture.key(kA, false);
	fixture.key(kB, true);
	EXPECT_EQ(fixture.takeEvents(2), (QStringList{"1+", "1v"}));
}

// waitFor lets the startup remap finish. The hook acts only on the first read, because
// std::exchange clears first. It makes the engine thread take the remap request before the new
// bindings exist, and the press afterwards must still fire.
TEST(GlobalShortcutEngine, NewBindingsArriveEvenWhenTheEngineRemapsWhileTheyAreRead) {
	EngineFixture fixture;
	fixture.addAction(1);
	GlobalShortcutEngine &engine = fixture.engine();
	ASSERT_TRUE(fixture.waitFor([&engine] { return !engine.remapRequested.load(); }, 10000));

	// The request is raised before the settings are read; input woken in between makes the engine
	// thread take it up before the new bindings are there.
	bool first = true;
	fixture.beforeBindingsRead = [&] {
		if (std::exchange(first, false)) {
			fixture.key(kB, true);
			ASSERT_TRUE(fixture.waitFor([&engine] { return !engine.remapRequested.load(); }, 10000));
		}
	};
	fixture.bind({binding(1, {keyButton(kA)})});
	fixture.key(kA, true);
	EXPECT_EQ(fixture.takeEvents(2), (QStringList{"1+", "1v"}));
}

// canDisable is true for this engine. setEnabled(false) must send a release for the held binding.
TEST(GlobalShortcutEngine, DisablingReleasesHeldBindings) {
	EngineFixture fixture;
	fixture.addAction(1);
	fixture.bind({binding(1, {keyButton(kA)})});
	EXPECT_TRUE(fixture.engine().canDisable());
	fixture.key(kA, true);
	ASSERT_EQ(fixture.takeEvents(2), (QStringList{"1+", "1v"}));
	fixture.engine().setEnabled(false);
	EXPECT_EQ(fixture.takeEvents(1), (QStringList{"1-"}));
	EXPECT_FALSE(fixture.engine().isEnabled());
}

// Disabling forgets which keys were down. Pressing Ctrl and A again after re-enabling counts as
// new presses rather than repeats, so the combination fires.
TEST(GlobalShortcutEngine, AfterReenablingTheFirstPressOfACombinationFires) {
	EngineFixture fixture;
	fixture.addAction(1);
	fixture.bind({binding(1, {keyButton(kCtrl), keyButton(kA)})});
	fixture.key(kCtrl, true);
	fixture.key(kA, true);
	ASSERT_EQ(fixture.takeEvents(2), (QStringList{"1+", "1v"}));
	// Reading stops with both keys down; their releases are never seen.
	fixture.engine().setEnabled(false);
	ASSERT_EQ(fixture.takeEvents(1), (QStringList{"1-"}));
	fixture.engine().setEnabled(true);
	fixture.key(kCtrl, true);
	fixture.key(kA, true);
	fixture.key(kA, false);
	EXPECT_EQ(fixture.takeEvents(3), (QStringList{"1+", "1v", "1-"}));
}

// Capture ignores presses during the first 100 ms after startCapture. Instead of sleeping, the
// test backdates captureStart by 150000 µs. A press reports false and a release reports true.
// pressedSinceCapture keeps each button once, and a button pressed again moves to the end: A, B, A
// gives {B, A}.
TEST(GlobalShortcutEngine, CaptureReportsOnlyAfterItsFirst100Milliseconds) {
	EngineFixture fixture;
	fixture.addAction(1);
	GlobalShortcutEngine &engine = fixture.engine();
	QObject listener;
	QList< bool > reports;
	QObject::connect(&engine, &GlobalShortcutEngine::buttonPressed, &listener,
	                 [&reports](bool last) { reports << last; });

	engine.startCapture();
	fixture.key(kA, true);
	fixture.key(kA, false);
	fixture.settle();
	EXPECT_TRUE(reports.isEmpty());
	EXPECT_TRUE(engine.pressedSinceCapture().isEmpty());

	engine.startCapture();
	engine.captureStart = monotonicMicroseconds() - 150000;
	fixture.key(kA, true);
	fixture.key(kB, true);
	fixture.key(kA, false);
	fixture.key(kA, true);
	fixture.settle();
	EXPECT_EQ(reports, (QList< bool >{false, false, true, false})) << "a release ends the combination";
	EXPECT_EQ(engine.pressedSinceCapture(), (QList< QVariant >{keyButton(kB), keyButton(kA)}))
	    << "a button pressed again moves to the end, once";
}

// engine is a static pointer that exists while any action exists. Clearing the actions deletes it,
// and a new action creates another. The new engine may still have its remap pending, so either the
// flag is set or its indexes are already {3}.
TEST(GlobalShortcutEngine, LastActionDeletesTheEngineAndANewOneMakesAnother) {
	EngineFixture fixture;
	fixture.addAction(1);
	fixture.addAction(2);
	ASSERT_NE(GlobalShortcutEngine::engine, nullptr);
	EXPECT_EQ(GlobalShortcutEngine::engine->indexes(), (QList< int >{1, 2}));
	fixture.actions.clear();
	EXPECT_EQ(GlobalShortcutEngine::engine, nullptr);
	fixture.addAction(3);
	ASSERT_NE(GlobalShortcutEngine::engine, nullptr);
	EXPECT_TRUE(GlobalShortcutEngine::engine->remapRequested.load() ||
	            GlobalShortcutEngine::engine->indexes() == QList< int >{3});
}

// Forty alternating A events are fed, and then the engine is destroyed by clearing the actions.
// Teardown must finish within 1000 ms and leave the static pointer null.
TEST(GlobalShortcutEngine, DestroyingTheEngineTakesLessThanASecond) {
	EngineFixture fixture;
	fixture.addAction(1);
	fixture.bind({binding(1, {keyButton(kA)})});
	for (int i = 0; i < 40; ++i) {
		fixture.key(kA, i % 2 == 0);
	}
	QElapsedTimer timer;
	timer.start();
	fixture.actions.clear();
	EXPECT_LT(timer.elapsed(), 1000);
	EXPECT_EQ(GlobalShortcutEngine::engine, nullptr);
}

// EngineStall blocks action 1's handler, so the engine thread stops after the kA press. The kB
// press plus 63 more events fill the 64 places. The 0x11 press is dropped, but both releases are
// still delivered in order, so action 2 gets its press and release even though the queue was full.
TEST(GlobalShortcutEngine, AFullQueueDropsPressesButNeverReleases) {
	EngineFixture fixture;
	EngineStall stall(fixture.addAction(1));
	fixture.addAction(2);
	fixture.bind({binding(1, {keyButton(kA)}), binding(2, {keyButton(kB)})});
	fixture.key(kA, true);
	ASSERT_TRUE(stall.waitUntilStalled());

	fixture.key(kB, true);
	for (int i = 0; i < 63; ++i) {
		fixture.key(0x10, i % 2 == 0); // fills the 64 places
	}
	fixture.key(0x11, true); // refused: a press is lost
	fixture.key(kB, false);  // refused by the queue, kept in order
	fixture.key(kA, false);
	stall.release();
	EXPECT_EQ(fixture.takeEvents(6), (QStringList{"1+", "1v", "2+", "2v", "2-", "1-"}));
}

// While stalled, the queue is filled with 64 reports from the two neighbouring handles. Each
// refused report from noisy then raises its threshold, up to 10. Throttled reports are skipped
// without raising it, which is why more than 10 reports are needed. Once the queue empties, the
// threshold falls by one per report let through, and settle(2) keeps the queue empty between
// sends.
TEST(GlobalShortcutEngine, RefusedReportsThrottleTheirDeviceUntilTheQueueEmpties) {
	EngineFixture fixture;
	EngineStall stall(fixture.addAction(1));
	fixture.bind({binding(1, {keyButton(kA)})});
	GlobalShortcutWin &engine = fixture.engine();
	fixture.key(kA, true);
	ASSERT_TRUE(stall.waitUntilStalled());

	const InputDeviceHandle noisy = 77;
	const QByteArray pressed(1, '\x01');
	for (int i = 0; i < 64; ++i) {
		engine.handleHid(noisy + 1 + i % 2, pressed);
	}
	// A report refused by the full queue raises the threshold; a throttled one is not even queued.
	int reports = 0;
	// The cap of 1000 ends the loop if the threshold never reaches 10, so the EXPECT below reports
	// the failure instead of the test hanging.
	while (engine.throttleThreshold(noisy) < 10 && reports < 1000) {
		engine.handleHid(noisy, pressed);
		++reports;
	}
	EXPECT_EQ(engine.throttleThreshold(noisy), 10u);
	EXPECT_GT(reports, 10) << "throttled reports were skipped";
	stall.release();
	fixture.settle();
	// With the queue empty, every report let through lowers the threshold by one.
	int passed = 0;
	for (int i = 0; i < 200 && engine.throttleThreshold(noisy) > 0; ++i) {
		engine.handleHid(noisy, pressed);
		++passed;
		fixture.settle(2);
	}
	EXPECT_EQ(engine.throttleThreshold(noisy), 0u);
	EXPECT_GE(passed, 10 + 9 + 8 + 7 + 6) << "one report in threshold passes";
}

} // namespace
