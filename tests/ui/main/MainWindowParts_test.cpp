/*
 * Checks smaller main-window parts in isolation. It covers the dock title bar's grab zone and
 * delayed strip, the developer console's line cap and plain-text window, the about dialog's header
 * and licence message, and the menu label widget. The dock tests need no fixture, while the others
 * take state and env from MainWindowFixture and answer message boxes through env variables.
 */
#include "MainWindowFixture.h"

#include "support/TurkishFlag.h"

#include "branding/Branding.h"
#include "core/LogEmitter.h"
#include "ui/main/AboutDialog.h"
#include "ui/main/DeveloperConsole.h"
#include "ui/main/DockTitleBar.h"
#include "ui/main/MenuLabel.h"

#include <QtCore/QFile>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include <gtest/gtest.h>

namespace {

class MainWindowPartsTest : public MainWindowFixture {};

// For a 200-wide bar the cases place the zone at x from 20 up to but not including 180, and at y
// below 15, negative y included.
TEST(DockTitleBarZone, GrabZoneIsTheMiddleOfTheTopEdge) {
	struct Case {
		QPoint position;
		bool inside;
	};
	const Case cases[] = {{{20, 14}, true},  {{179, 0}, true}, {{180, 14}, false},
	                      {{20, 15}, false}, {{19, 5}, false}, {{100, -3}, true}};
	for (const Case &c : cases) {
		EXPECT_EQ(DockTitleBar::inGrabZone(c.position, 200), c.inside) << c.position.x() << "," << c.position.y();
	}
	// 0.1 × 205 = 20.5 rounds up to 21.
	EXPECT_FALSE(DockTitleBar::inGrabZone({20, 0}, 205));
	EXPECT_TRUE(DockTitleBar::inGrabZone({21, 0}, 205));
}

TEST(DockTitleBarTiming, TheStripShowsAfterTheDelayAndGoesAtOnce) {
	QMainWindow window;
	auto *dock = new QDockWidget(&window);
	dock->setWidget(new QLabel(QStringLiteral("content")));
	window.addDockWidget(Qt::LeftDockWidgetArea, dock);
	window.resize(400, 300);
	window.show();
	auto *bar = new DockTitleBar();
	dock->setTitleBarWidget(bar);
	// The event carries no position, and the real cursor is moved instead, so the result follows
	// where the cursor is. Platforms that cannot move it skip the test.
	QMouseEvent move(QEvent::MouseMove, QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);

	const QPoint inside = dock->mapToGlobal(QPoint(dock->width() / 2, 5));
	QCursor::setPos(inside);
	if (QCursor::pos() != inside) {
		GTEST_SKIP() << "this platform cannot place the cursor";
	}
	bar->eventFilter(dock, &move);
	EXPECT_FALSE(bar->timerRunning()) << "a disabled bar ignores everything";

	// Once enabled, a move inside the zone starts the timer with the strip still at height 0. The
	// strip reaches kStripHeight only after kDelayMs.
	bar->setEnabled(true);
	bar->eventFilter(dock, &move);
	EXPECT_TRUE(bar->timerRunning());
	EXPECT_EQ(bar->currentHeight(), 0);
	QTest::qWait(DockTitleBar::kDelayMs + 200);
	EXPECT_EQ(bar->currentHeight(), DockTitleBar::kStripHeight);
	EXPECT_EQ(bar->sizeHint(), QSize(15, 15));

	// At y 40 the cursor is below the zone, so the strip drops to 0 without waiting.
	QCursor::setPos(dock->mapToGlobal(QPoint(dock->width() / 2, 40)));
	bar->eventFilter(dock, &move);
	EXPECT_EQ(bar->currentHeight(), 0) << "leaving the zone hides the strip at once";
}

TEST_F(MainWindowPartsTest, DeveloperConsoleKeepsTheLastLinesAndShowsThemAsPlainText) {
	state->logEmitter = std::make_shared< LogEmitter >();
	DeveloperConsole console;
	for (int i = 1; i <= 1001; ++i) {
		console.addLogMessage(QStringLiteral("line %1").arg(i));
	}
	ASSERT_EQ(console.lines().size(), DeveloperConsole::kMaxLines);
	EXPECT_EQ(console.lines().first(), QStringLiteral("line 2"));
	EXPECT_EQ(console.lines().last(), QStringLiteral("line 1001"));

	console.show();
	ASSERT_NE(console.window(), nullptr);
	EXPECT_EQ(console.window()->windowTitle(), QStringLiteral("Developer Console"));
	EXPECT_EQ(console.window()->size(), QSize(675, 300));
	auto *browser = qobject_cast< QTextBrowser * >(console.window()->centralWidget());
	ASSERT_NE(browser, nullptr);
	const QString markup = QStringLiteral("<b>bold</b> & <img src='x'>");
	emit state->logEmitter->newLogEntry(markup);
	const QStringList shown = browser->toPlainText().split(QLatin1Char('\n'));
	EXPECT_EQ(shown.size(), DeveloperConsole::kMaxLines) << "the open window keeps as many lines as the console";
	EXPECT_EQ(shown.first(), QStringLiteral("line 3"));
	EXPECT_EQ(shown.last(), markup) << "a line is shown as the text it is";

	console.window()->close();
	// Posting the deferred deletes destroys the closed window, after which window() must be null.
	// The next show then builds a new window from all 1000 kept lines.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_EQ(console.window(), nullptr);
	console.show();
	browser = qobject_cast< QTextBrowser * >(console.window()->centralWidget());
	EXPECT_EQ(browser->toPlainText().split(QLatin1Char('\n')).size(), 1000) << "a fresh window with every kept line";
}

TEST_F(MainWindowPartsTest, AnOpenDeveloperConsoleKeepsOnlyTheLastLines) {
	state->logEmitter = std::make_shared< LogEmitter >();
	DeveloperConsole console;
	QObject::connect(state->logEmitter.get(), &LogEmitter::newLogEntry, &console, &DeveloperConsole::addLogMessage);
	console.show();
	auto *browser = qobject_cast< QTextBrowser * >(console.window()->centralWidget());
	ASSERT_NE(browser, nullptr);
	for (int i = 1; i <= 20000; ++i) {
		emit state->logEmitter->newLogEntry(QStringLiteral("line %1").arg(i));
	}
	EXPECT_EQ(console.lines().size(), DeveloperConsole::kMaxLines);
	EXPECT_EQ(browser->document()->blockCount(), DeveloperConsole::kMaxLines);
	EXPECT_EQ(browser->document()->firstBlock().text(), QStringLiteral("line 19001"));
	EXPECT_EQ(browser->document()->lastBlock().text(), QStringLiteral("line 20000"));
}

TEST_F(MainWindowPartsTest, AboutBoxEscapesItsTextsAndReportsMissingLicences) {
	const TurkishFlag english(false);
	// The header must embed the HTML-escaped display version in this exact markup.
	EXPECT_EQ(AboutDialog::headerHtml(),
	          QStringLiteral("<h3>Drenot (%1)</h3><p><b>Low-latency, high quality voice chat</b></p><p><tt><a "
	                         "href='https://drenot.org'>https://drenot.org</a></tt></p>")
	              .arg(Drenot::displayVersion().toHtmlEscaped()));
	const QString log = env.path(QStringLiteral("boxes.jsonl"));
	env.set("DRENOT_TEST_MESSAGEBOX", "ok");
	env.set("DRENOT_TEST_MESSAGEBOX_LOG", log.toUtf8());
	TestMainWindow window;
	AboutDialog dialog(&window, window.appIcon);
	EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Drenot"));
	auto *licenses = dialog.findChild< QPushButton * >(QStringLiteral("qpbLicenses"));
	ASSERT_NE(licenses, nullptr);
	EXPECT_EQ(licenses->text(), QStringLiteral("Licenses"));
	EXPECT_TRUE(dialog.findChild< QPushButton * >(QStringLiteral("qpbOK"))->isDefault());
	EXPECT_FALSE(dialog.findChild< QLabel * >(QStringLiteral("qlIcon"))->pixmap(Qt::ReturnByValue).isNull());
	// With no licence files, the button shows a box, answered "ok", whose text is read back from
	// the box log.
	licenses->click();
	QFile file(log);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const QString boxes = QString::fromUtf8(file.readAll());
	EXPECT_TRUE(boxes.contains(QStringLiteral("The license files are not available in this build.")))
	    << boxes.toStdString();
}

TEST_F(MainWindowPartsTest, MenuLabelShowsItsTextAndIsPassedOver) {
	QMenu menu;
	MenuLabel label(QStringLiteral("Local Volume Adjustment:"), &menu);
	menu.addAction(&label);
	// The label's widget must be reachable by Tab and show the text through a QLabel.
	// releaseWidget hands it back to the action.
	QWidget *widget = label.requestWidget(&menu);
	ASSERT_NE(widget, nullptr);
	EXPECT_EQ(widget->focusPolicy(), Qt::TabFocus);
	EXPECT_EQ(widget->findChild< QLabel * >()->text(), QStringLiteral("Local Volume Adjustment:"));
	EXPECT_EQ(label.menuRole(), QAction::NoRole);
	label.releaseWidget(widget);
}

} // namespace
