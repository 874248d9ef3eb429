/*
 * Covers the small widget helpers one at a time. Event observers and focus filters are installed
 * on a slider inside a real window. Other tests check the accessible text of SemanticSlider and
 * AccessibleQGroupBox, the style sheet WidgetStyleWrapper renders, cell movement in
 * MultiColumnTreeWidget and icons rendered from SVG files. The FocusWindow fixture builds a shown,
 * active window with a button, a slider at 50 of 0–100 and a second button in that tab order. Each
 * filter's effect is read from the focus widget and the slider value; the remaining tests build
 * their widgets locally.
 */
#include "ui/widgets/AccessibleQGroupBox.h"
#include "ui/widgets/CompletablePage.h"
#include "ui/widgets/EventObservers.h"
#include "ui/widgets/FocusFilters.h"
#include "ui/widgets/MultiColumnTreeWidget.h"
#include "ui/widgets/PVComboBox.h"
#include "ui/widgets/SemanticSlider.h"
#include "ui/widgets/SvgIcon.h"
#include "ui/widgets/WidgetStyleWrapper.h"

#include "support/OneColourSvg.h"

#include <QtCore/QTemporaryFile>
#include <QtGui/QAccessible>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// A shown, active window with controls in a column, so focus moves can be observed.
class FocusWindow : public ::testing::Test {
protected:
	void SetUp() override {
		// Installed before any widget exists, as the main window does at its construction.
		QAccessible::installFactory(&AccessibleSlider::factory);
		// Widgets are added in the order first, slider, last, which sets the tab order the focus
		// tests expect.
		layout = new QVBoxLayout(&window);
		first = add(new QPushButton(QStringLiteral("first")));
		slider = add(new SemanticSlider());
		slider->setOrientation(Qt::Horizontal);
		slider->setRange(0, 100);
		slider->setValue(50);
		last = add(new QPushButton(QStringLiteral("last")));
		window.show();
		QApplication::setActiveWindow(&window);
	}
	// StrongFocus lets each widget take focus by Tab and by click, so setFocus and tab moves reach
	// all three.
	template < typename W > W *add(W *widget) {
		widget->setFocusPolicy(Qt::StrongFocus);
		layout->addWidget(widget);
		return widget;
	}

	QWidget window;
	QVBoxLayout *layout = nullptr;
	QPushButton *first = nullptr;
	SemanticSlider *slider = nullptr;
	QPushButton *last = nullptr;
};

TEST_F(FocusWindow, KeyObserverSignalsOnlyForItsKeysWhileFocused) {
	KeyEventObserver observer(nullptr, QEvent::KeyRelease, false, {Qt::Key_Left, Qt::Key_Right});
	slider->installEventFilter(&observer);
	QSignalSpy spy(&observer, &KeyEventObserver::keyEventObserved);
	slider->setFocus();
	// keyClick sends a press and a release, and only the release of Left is counted.
	QTest::keyClick(slider, Qt::Key_Left);
	EXPECT_EQ(spy.count(), 1);
	EXPECT_EQ(slider->value(), 49) << "not consumed: the slider moved";
	QTest::keyClick(slider, Qt::Key_Home);
	// Home is not in the key list, so the count stays at 1.
	EXPECT_EQ(spy.count(), 1);
	first->setFocus();
	QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
	// A release sent straight to the slider while it lacks focus is ignored.
	QCoreApplication::sendEvent(slider, &release);
	EXPECT_EQ(spy.count(), 1) << "another widget has the focus";
}

TEST_F(FocusWindow, WheelObserverReadsOnlyWheelEventsOfAVisibleWidget) {
	MouseWheelEventObserver observer(nullptr, {Qt::ScrollUpdate, Qt::ScrollEnd}, true);
	slider->installEventFilter(&observer);
	QSignalSpy spy(&observer, &MouseWheelEventObserver::wheelEventObserved);
	QWheelEvent wheel(QPointF(5, 5), slider->mapToGlobal(QPoint(5, 5)), QPoint(0, 12), QPoint(0, 120), Qt::NoButton,
	                  Qt::NoModifier, Qt::ScrollUpdate, false);
	QCoreApplication::sendEvent(slider, &wheel);
	ASSERT_EQ(spy.count(), 1);
	// The signal carries the event's pixel delta (0, 12), not its angle delta (0, 120).
	EXPECT_EQ(spy.at(0).at(0).toPoint(), QPoint(0, 12));
	EXPECT_EQ(slider->value(), 50) << "consumed";
	QWheelEvent begin(QPointF(5, 5), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::ScrollBegin,
	                  false);
	// ScrollBegin is not in the phase list and a press is not a wheel event, so neither is
	// reported.
	QCoreApplication::sendEvent(slider, &begin);
	QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(slider, &press);
	slider->hide();
	// Once the slider is hidden, even an accepted ScrollUpdate event is not reported.
	QCoreApplication::sendEvent(slider, &wheel);
	EXPECT_EQ(spy.count(), 1);
}

TEST_F(FocusWindow, ClickObserverReportsTheButtonsAfterARelease) {
	MouseClickEventObserver observer(nullptr, false);
	slider->installEventFilter(&observer);
	QSignalSpy spy(&observer, &MouseClickEventObserver::clickEventObserved);
	QTest::mouseClick(slider, Qt::LeftButton);
	ASSERT_EQ(spy.count(), 1);
	// By the release no button is held any more, so the reported set is NoButton.
	EXPECT_EQ(spy.at(0).at(0).value< Qt::MouseButtons >(), Qt::MouseButtons(Qt::NoButton));
}

TEST_F(FocusWindow, UpAndDownMoveTheFocusInsteadOfTheSlider) {
	UpDownKeyEventFilter filter(nullptr);
	slider->installEventFilter(&filter);
	slider->setFocus();
	QTest::keyClick(slider, Qt::Key_Down);
	// Down moves the focus to the next widget and Up to the previous one. The slider value stays
	// at 50 because the keys never reach it.
	EXPECT_EQ(QApplication::focusWidget(), last);
	EXPECT_EQ(slider->value(), 50);
	slider->setFocus();
	QTest::keyClick(slider, Qt::Key_Up);
	EXPECT_EQ(QApplication::focusWidget(), first);
	EXPECT_EQ(slider->value(), 50);
}

TEST_F(FocusWindow, SkipFocusPassesOverAWidget) {
	SkipFocusEventFilter filter(nullptr);
	slider->installEventFilter(&filter);
	struct Case {
		Qt::Key key;
		QWidget *expected;
	};
	// Tab and Down move past the slider to the next widget, Backtab and Up to the previous one.
	// The events sent are key releases, not presses.
	const Case cases[] = {{Qt::Key_Tab, last}, {Qt::Key_Down, last}, {Qt::Key_Backtab, first}, {Qt::Key_Up, first}};
	for (const Case &c : cases) {
		slider->setFocus();
		QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier);
		QCoreApplication::sendEvent(slider, &release);
		EXPECT_EQ(QApplication::focusWidget(), c.expected) << c.key;
	}
}

TEST_F(FocusWindow, TabOrderOverrideSendsTheFocusToItsTarget) {
	OverrideTabOrderFilter filter(nullptr, last);
	first->installEventFilter(&filter);
	first->setFocus();
	// Tab from first would normally reach the slider, but the filter sends the focus to last
	// instead.
	QTest::keyClick(first, Qt::Key_Tab);
	EXPECT_EQ(QApplication::focusWidget(), last);
}

TEST_F(FocusWindow, SemanticSliderReadsItsValueTextAndLabel) {
	auto *label = new QLabel(QStringLiteral("Volume"), &window);
	label->setBuddy(slider);
	QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(slider);
	ASSERT_NE(accessible, nullptr);
	EXPECT_EQ(accessible->role(), QAccessible::Slider);
	// The name joins the value text and the buddy label's text.
	EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("50, Volume"));
	slider->setMaximum(200);
	slider->setValue(25);
	// 25 of 0–200 is 12.5 percent, which is shown as "12 %".
	setSemanticValuePercent(slider, QStringLiteral("%"));
	EXPECT_EQ(slider->semanticValue, QStringLiteral("12 %"));
	EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("12 %, Volume"));
	QAccessibleValueInterface *value = accessible->valueInterface();
	ASSERT_NE(value, nullptr);
	EXPECT_EQ(value->currentValue().toString(), QStringLiteral("12 %"));
	EXPECT_EQ(value->maximumValue().toInt(), 200);
	// Setting the value through the accessible interface moves the slider itself.
	value->setCurrentValue(70);
	EXPECT_EQ(slider->value(), 70);
	for (const auto &relation : accessible->relations()) {
		EXPECT_NE(relation.first->object(), label) << "the buddy label is part of the name";
	}
	slider->setAccessibleName(QStringLiteral("Own"));
	// An accessible name set on the slider replaces the buddy label's text.
	EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("12 %, Own"));
}

TEST(AccessibleQGroupBoxText, GridWithHeadersReadsRowAndColumnNames) {
	AccessibleQGroupBox box;
	auto *grid = new QGridLayout(&box);
	grid->addWidget(new QLabel(QStringLiteral("Average")), 0, 1);
	grid->addWidget(new QLabel(QStringLiteral("<b>Ping</b>")), 1, 0);
	grid->addWidget(new QLabel(QStringLiteral("20 ms")), 1, 1);
	box.updateAccessibleText();
	// Row 0 and column 0 hold headers, so the cell at (1,1) is read as its row header, then its
	// column header, then the value. Rich text becomes plain text, and every entry ends with ", ".
	EXPECT_EQ(box.accessibleDescription(), QStringLiteral("Ping Average, 20 ms, "));
	EXPECT_EQ(box.focusPolicy(), Qt::TabFocus);
}

TEST(AccessibleQGroupBoxText, GridWithoutHeadersAndFormLayouts) {
	AccessibleQGroupBox grid;
	auto *layout = new QGridLayout(&grid);
	layout->addWidget(new QLabel(QStringLiteral("a")), 0, 0);
	layout->addWidget(new QLabel(QStringLiteral(" ")), 0, 1);
	grid.updateAccessibleText();
	// A cell holding only white space reads as "empty"; with no header row the cells are read in
	// order.
	EXPECT_EQ(grid.accessibleDescription(), QStringLiteral("a, empty, "));

	AccessibleQGroupBox form;
	auto *rows = new QFormLayout(&form);
	rows->addRow(new QLabel(QStringLiteral("Name")), new QLabel(QStringLiteral("<i>Ada</i>")));
	rows->addRow(new QLabel(QStringLiteral("Note")), new QLabel(QString()));
	rows->addRow(new QLabel(QStringLiteral("Spanning")));
	form.updateAccessibleText();
	// Each form row reads its label then its field, an empty field reads "empty", and a spanning
	// row reads just its widget.
	EXPECT_EQ(form.accessibleDescription(), QStringLiteral("Name Ada, Note empty, Spanning, "));

	AccessibleQGroupBox plain;
	new QLabel(QStringLiteral("<b>x</b>"), &plain);
	plain.updateAccessibleText();
	// A label outside any layout is read with its markup kept.
	EXPECT_EQ(plain.accessibleDescription(), QStringLiteral("<b>x</b>, "));
}

TEST(WidgetStyleWrapperSheet, RendersOnlyWhatIsSetAndOnlyOnChange) {
	QLabel label;
	WidgetStyleWrapper wrapper(&label);
	label.setStyleSheet(QStringLiteral("x {}"));
	wrapper.updateStyleSheet();
	// With nothing set, updating writes an empty sheet and replaces the label's own.
	EXPECT_EQ(label.styleSheet(), QString());
	wrapper.setFontSize(12, false);
	// false gives points and true gives pixels, as the two renders show; every rule is preceded by
	// a space.
	EXPECT_EQ(label.styleSheet(), QStringLiteral(" * { font-size: 12pt; }"));
	wrapper.setBackgroundSelector(QStringLiteral("QLabel"));
	wrapper.setBackgroundColor(QStringLiteral("#ff0000"));
	EXPECT_EQ(label.styleSheet(), QStringLiteral(" * { font-size: 12pt; } QLabel { background-color: #ff0000; }"));
	label.setStyleSheet(QStringLiteral("marker"));
	wrapper.setBackgroundColor(QStringLiteral("#ff0000"));
	// The marker sheet would be lost to a needless re-render, so it shows that none took place.
	EXPECT_EQ(label.styleSheet(), QStringLiteral("marker")) << "the same colour renders nothing again";
	wrapper.setFontSize(12, true);
	EXPECT_EQ(label.styleSheet(), QStringLiteral(" * { font-size: 12px; } QLabel { background-color: #ff0000; }"));
}

TEST(MultiColumnTreeWidgetCursor, ArrowsMoveAcrossCellsAndStopAtTheEdges) {
	MultiColumnTreeWidget tree;
	tree.setColumnCount(3);
	for (int i = 0; i < 3; ++i) {
		tree.addTopLevelItem(new QTreeWidgetItem(QStringList{"a", "b", "c"}));
	}
	tree.show();
	QAbstractItemModel *model = tree.model();
	struct Case {
		QModelIndex from;
		Qt::Key key;
		QModelIndex to;
	};
	const Case cases[] = {
	    {model->index(1, 0), Qt::Key_Left, model->index(1, 0)},
	    {model->index(1, 0), Qt::Key_Right, model->index(1, 1)},
	    {model->index(1, 2), Qt::Key_Right, model->index(1, 2)},
	    {model->index(1, 2), Qt::Key_Down, model->index(2, 0)},
	    {model->index(1, 1), Qt::Key_Up, model->index(0, 0)},
	};
	for (const Case &c : cases) {
		tree.setCurrentIndex(c.from);
		QTest::keyClick(&tree, c.key);
		// Left stops at column 0 and Right at column 2. Up and Down change the row and land in
		// column 0.
		EXPECT_EQ(tree.currentIndex(), c.to) << c.key << " from " << c.from.column();
	}
}

TEST(SmallWidgets, ComboPopupShowsWholeTextsAndPagesReportTheirFlag) {
	PVComboBox combo;
	auto *view = qobject_cast< QListView * >(combo.view());
	ASSERT_NE(view, nullptr);
	// The popup list does not elide long item texts.
	EXPECT_EQ(view->textElideMode(), Qt::ElideNone);

	CompletablePage page;
	// A page is complete until setComplete(false) is called.
	EXPECT_TRUE(page.isComplete());
	page.setComplete(false);
	EXPECT_FALSE(page.isComplete());
}

TEST(SvgIconRender, EveryEdgeLengthIsRendered) {
	QTemporaryFile file(QStringLiteral("iconXXXXXX.svg"));
	ASSERT_TRUE(file.open());
	file.write("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' height='10'/></svg>");
	file.close();
	QIcon icon;
	EXPECT_TRUE(SvgIcon::addSvgPixmapsToIcon(icon, file.fileName()));
	QList< int > sizes;
	for (const QSize &size : icon.availableSizes()) {
		sizes << size.width();
	}
	// One size is rendered per entry in edgeLengths, with the same widths in the same order.
	EXPECT_EQ(sizes, SvgIcon::edgeLengths());
	QIcon missing;
	EXPECT_FALSE(SvgIcon::addSvgPixmapsToIcon(missing, QStringLiteral("/nonexistent.svg")));
	// A file that cannot be read adds nothing and leaves the icon null.
	EXPECT_TRUE(missing.isNull());
}

TEST(SvgIconRender, BothStatesAnswerWithTheirOwnPicturesAlsoInCopies) {
	const auto red = oneColourSvgFile("#ff0000");
	const auto blue = oneColourSvgFile("#0000ff");
	QIcon icon;
	ASSERT_TRUE(SvgIcon::addSvgPixmapsToIcon(icon, red->fileName(), QIcon::Off));
	ASSERT_TRUE(SvgIcon::addSvgPixmapsToIcon(icon, blue->fileName(), QIcon::On));
	// A copy taken before any picture was asked for answers as the icon does.
	const QIcon copy = icon;
	for (const QIcon &each : {icon, copy}) {
		QList< int > off;
		QList< int > on;
		for (const QSize &size : each.availableSizes(QIcon::Normal, QIcon::Off)) {
			off << size.width();
		}
		for (const QSize &size : each.availableSizes(QIcon::Normal, QIcon::On)) {
			on << size.width();
		}
		EXPECT_EQ(off, SvgIcon::edgeLengths());
		EXPECT_EQ(on, SvgIcon::edgeLengths());
		// The centre pixel of a 16-pixel picture shows which file was rendered.
		EXPECT_EQ(each.pixmap(16, QIcon::Normal, QIcon::Off).toImage().pixelColor(8, 8), QColor(Qt::red));
		EXPECT_EQ(each.pixmap(16, QIcon::Normal, QIcon::On).toImage().pixelColor(8, 8), QColor(Qt::blue));
	}
	// A pixmap added afterwards stands beside the rendered ones.
	QPixmap extra(300, 300);
	extra.fill(Qt::green);
	icon.addPixmap(extra, QIcon::Normal, QIcon::Off);
	EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::Off).size(), SvgIcon::edgeLengths().size() + 1);
	// Adding a pixmap detaches icon from copy, so only icon gains the extra size.
	EXPECT_EQ(copy.availableSizes(QIcon::Normal, QIcon::Off).size(), SvgIcon::edgeLengths().size());
}

} // namespace
