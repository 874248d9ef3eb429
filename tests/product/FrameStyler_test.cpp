/*
 * Tests updateFrameStyler. Given exactly the theme name "Drenot", it makes every new top-level
 * window get a fixed sequence of frame attribute calls; given any other name, it stops doing so.
 * WindowFrameRecorder records each call as a window, attribute and value. The fixture clears the
 * recorder and switches the styler off in TearDown. attributesOf picks one window's attributes out
 * of the record. expectDarkFrame accepts any number of whole repeats of a sequence.
 */
#include "ProductFixture.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSplashScreen>

namespace {

class FrameStylerTest : public ProductTest {
protected:
	static QList< std::uint32_t > attributesOf(WId window) {
		QList< std::uint32_t > attributes;
		for (const WindowFrameRecorder::Call &call : WindowFrameRecorder::calls()) {
			if (call.window == window) {
				attributes.append(call.attribute);
			}
		}
		return attributes;
	}
	/// The window's frame was coloured, once or more (being shown and getting its native window
	/// each colour it), and nothing else was asked for it.
	static void expectDarkFrame(WId window, const QList< std::uint32_t > &frame = darkFrame) {
		const QList< std::uint32_t > attributes = attributesOf(window);
		ASSERT_FALSE(attributes.isEmpty());
		// The count must be a whole number of passes. For example, 8 calls are two passes of the 4
		// attributes, while 6 calls would fail here.
		ASSERT_EQ(attributes.size() % frame.size(), 0) << attributes.size();
		for (int i = 0; i < attributes.size(); ++i) {
			EXPECT_EQ(attributes.at(i), frame.at(i % frame.size())) << i;
		}
	}
	static const QList< std::uint32_t > darkFrame;
};

// The attributes, in the order one styling pass sends them.
const QList< std::uint32_t > FrameStylerTest::darkFrame = {20, 35, 36, 34};

// A window already shown when the styler is switched on gets exactly one pass. A dialog shown
// later is styled too.
TEST_F(FrameStylerTest, WindowsOpenWhenSwitchedOnAndShownLaterGetTheDarkFrame) {
	QWidget before;
	before.show();
	Drenot::updateFrameStyler(QStringLiteral("Drenot"));
	EXPECT_EQ(attributesOf(before.winId()), darkFrame);

	QDialog dialog;
	dialog.show();
	expectDarkFrame(dialog.winId());

	// The first pass's calls carry the value 1 for the first attribute, followed by one colour
	// value for each of the three remaining attributes.
	const QList< WindowFrameRecorder::Call > calls = WindowFrameRecorder::calls();
	ASSERT_GE(calls.size(), 4);
	EXPECT_EQ(calls.at(1).value, 0x15110Fu);
	EXPECT_EQ(calls.at(2).value, 0xECE8E6u);
	EXPECT_EQ(calls.at(3).value, 0x2D231Fu);
	EXPECT_EQ(calls.at(0).value, 1u);
}

// Popup menus, tool tips and splash screens lead to no recorded calls at all.
TEST_F(FrameStylerTest, PopUpsToolTipsAndSplashScreensKeepTheirFrames) {
	Drenot::updateFrameStyler(QStringLiteral("Drenot"));
	QMenu menu;
	menu.addAction(QStringLiteral("x"));
	menu.popup(QPoint(10, 10));
	QWidget tip(nullptr, Qt::ToolTip);
	tip.show();
	QSplashScreen splash;
	splash.show();
	EXPECT_TRUE(WindowFrameRecorder::calls().isEmpty());
	menu.hide();
}

// Matching is case-sensitive, so "drenot" does nothing. Switching on twice yields the same call
// count as once. Any other name switches the styling off again.
TEST_F(FrameStylerTest, OnlyTheExactThemeNameSwitchesItOnAndTwiceInstallsOneFilter) {
	Drenot::updateFrameStyler(QStringLiteral("drenot"));
	{
		QWidget window;
		window.show();
		EXPECT_TRUE(WindowFrameRecorder::calls().isEmpty());
	}
	Drenot::updateFrameStyler(QStringLiteral("Drenot"));
	const int callsOfOneShow = [] {
		WindowFrameRecorder::clear();
		QWidget window;
		window.show();
		return WindowFrameRecorder::calls().size();
	}();
	Drenot::updateFrameStyler(QStringLiteral("Drenot"));
	WindowFrameRecorder::clear();
	QWidget window;
	window.show();
	expectDarkFrame(window.winId());
	EXPECT_EQ(WindowFrameRecorder::calls().size(), callsOfOneShow);

	Drenot::updateFrameStyler(QStringLiteral("Palvor"));
	WindowFrameRecorder::clear();
	QWidget after;
	after.show();
	EXPECT_TRUE(WindowFrameRecorder::calls().isEmpty());
}

/// A window whose native window can be made anew.
struct RecreatableWindow : QWidget {
	using QWidget::create;
	using QWidget::destroy;
};

// destroy() followed by create() gives the widget a new native window, and that new winId is
// styled again.
TEST_F(FrameStylerTest, ANewNativeWindowIsStyledAgain) {
	Drenot::updateFrameStyler(QStringLiteral("Drenot"));
	RecreatableWindow window;
	window.show();
	WindowFrameRecorder::clear();
	// A new native window, as when a window moves to another screen or is made native again.
	window.destroy();
	window.create();
	expectDarkFrame(window.winId());
}

TEST_F(FrameStylerTest, AnOlderSystemGetsTheDarkTitleBarThroughTheEarlierAttribute) {
	Drenot::updateFrameStyler(QStringLiteral("Drenot"));
	// When attribute 20 fails, the failed call leaves no record and the pass sends 19 in its
	// place, then goes on with the other three attributes.
	WindowFrameRecorder::failAttribute(20);
	QWidget window;
	window.show();
	expectDarkFrame(window.winId(), {19, 35, 36, 34});
}

} // namespace
