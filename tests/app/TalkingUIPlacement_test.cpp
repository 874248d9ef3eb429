#include "app/TalkingUIPlacement.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

namespace {

// One 1920x1080 screen whose lowest 40 pixels are a task bar.
const QList< ScreenArea > kOneScreen{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}};
const QSize kTalkingUISize(200, 300);

struct PlacementCase {
	const char *name;
	QPoint saved;
	QPoint mainWindow;
	int mainWidth;
	QPoint expected;
};

class TalkingUIPlacementTest : public ::testing::TestWithParam< PlacementCase > {};

TEST_P(TalkingUIPlacementTest, Places) {
	const PlacementCase &c = GetParam();
	EXPECT_EQ(placeTalkingUI(c.saved, c.mainWindow, c.mainWidth, kTalkingUISize, kOneScreen), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TalkingUIPlacementTest,
    ::testing::Values(
        PlacementCase{"beside_main_window", Settings::unsavedPosition, QPoint(100, 50), 800, QPoint(910, 50)},
        // 10 pixels right of the main window is off every screen: (0, 0).
        PlacementCase{"beside_is_off_screen", Settings::unsavedPosition, QPoint(1500, 50), 500, QPoint(0, 0)},
        // Beside the window fits, but the talking window's right edge would not: pulled left.
        PlacementCase{"pulled_left", Settings::unsavedPosition, QPoint(1000, 70), 800, QPoint(1720, 70)},
        PlacementCase{"saved_position_used", QPoint(300, 200), QPoint(100, 50), 800, QPoint(300, 200)},
        // A saved position whose window would reach below the screen is pulled up to the available bottom.
        PlacementCase{"saved_pulled_up", QPoint(300, 900), QPoint(100, 50), 800, QPoint(300, 740)},
        // A saved position on no screen falls back to the place beside the main window.
        PlacementCase{"saved_off_screen", QPoint(5000, 5000), QPoint(100, 50), 800, QPoint(910, 50)}),
    [](const ::testing::TestParamInfo< PlacementCase > &info) { return std::string(info.param.name); });

TEST(TalkingUIPlacement, WithoutScreensStaysAtTheOrigin) {
	EXPECT_EQ(placeTalkingUI(QPoint(10, 10), QPoint(0, 0), 100, kTalkingUISize, {}), QPoint(0, 0));
}

} // namespace
