/*
 * Tests how an ApplicationPalette object, styled through the application's style sheet with
 * `qproperty-<role>` and `qproperty-<role>_<group>` declarations, turns those brushes into the
 * application palette. Each test creates one carrier and sets a sheet on qApp. It then runs
 * settle() so the queued palette update runs, and compares QApplication::palette() with the
 * palette captured before the carrier existed. ProductTest restores the sheet and palette
 * afterwards, so every test starts from the same base palette.
 */
#include "ProductFixture.h"

#include "product/ApplicationPalette.h"

namespace {

class ApplicationPaletteTest : public ProductTest {};

// A sheet with no ApplicationPalette rule still triggers an update, as the logged message shows.
// Because no role was named, Window keeps its base colour.
TEST_F(ApplicationPaletteTest, ASheetWithoutItsRuleInstallsTheBasePalette) {
	const QPalette base = QApplication::palette();
	ApplicationPalette carrier;
	MessageCapture messages;
	qApp->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
	settle();
	EXPECT_TRUE(messages.contains(QStringLiteral("Updating application palette")));
	EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Window),
	          base.color(QPalette::Active, QPalette::Window));
}

// A role without a group suffix sets that role in each of the three groups. Roles the sheet does
// not name, such as Base and WindowText, keep their base colours in every group.
TEST_F(ApplicationPaletteTest, ARoleWithoutGroupChangesThatRoleInAllThreeGroups) {
	const QPalette base = QApplication::palette();
	ApplicationPalette carrier;
	qApp->setStyleSheet(QStringLiteral("ApplicationPalette { qproperty-window: #123456; }"));
	settle();
	const QPalette now = QApplication::palette();
	for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled, QPalette::Inactive}) {
		EXPECT_EQ(now.color(group, QPalette::Window), QColor(0x12, 0x34, 0x56)) << group;
		EXPECT_EQ(now.color(group, QPalette::Base), base.color(group, QPalette::Base)) << group;
		EXPECT_EQ(now.color(group, QPalette::WindowText), base.color(group, QPalette::WindowText)) << group;
	}
}

// The second sheet names only text, and Window goes back to its base colour instead of keeping
// #123456. Each update therefore starts from the base palette, not from the palette the previous
// sheet produced.
TEST_F(ApplicationPaletteTest, ALaterSheetKeepsTheBaseColoursOfRolesItDoesNotName) {
	const QPalette base = QApplication::palette();
	ApplicationPalette carrier;
	qApp->setStyleSheet(QStringLiteral("ApplicationPalette { qproperty-window: #123456; qproperty-text: #654321; }"));
	settle();
	qApp->setStyleSheet(QStringLiteral("ApplicationPalette { qproperty-text: #111111; }"));
	settle();
	const QPalette now = QApplication::palette();
	EXPECT_EQ(now.color(QPalette::Active, QPalette::Window), base.color(QPalette::Active, QPalette::Window));
	EXPECT_EQ(now.color(QPalette::Active, QPalette::Text), QColor(0x11, 0x11, 0x11));
}

// Declarations take effect in order. windowtext first sets all groups to #101010, then
// windowtext_disabled replaces only the Disabled group with #808080.
TEST_F(ApplicationPaletteTest, AGroupDeclarationAfterTheRoleOverridesThatGroupOnly) {
	ApplicationPalette carrier;
	qApp->setStyleSheet(QStringLiteral(
	    "ApplicationPalette { qproperty-windowtext: #101010; qproperty-windowtext_disabled: #808080; }"));
	settle();
	const QPalette now = QApplication::palette();
	EXPECT_EQ(now.color(QPalette::Active, QPalette::WindowText), QColor(0x10, 0x10, 0x10));
	EXPECT_EQ(now.color(QPalette::Inactive, QPalette::WindowText), QColor(0x10, 0x10, 0x10));
	EXPECT_EQ(now.color(QPalette::Disabled, QPalette::WindowText), QColor(0x80, 0x80, 0x80));
}

// Reading the group-less property yields NoBrush once the groups hold different brushes. After
// updateApplicationPalette() every stored brush reads as NoBrush again.
TEST_F(ApplicationPaletteTest, ReadingARoleGivesItsBrushOnlyWhileTheGroupsAgree) {
	ApplicationPalette carrier;
	carrier.setProperty("windowtext_disabled", QBrush(QColor(0x80, 0x80, 0x80)));
	EXPECT_EQ(carrier.property("windowtext").value< QBrush >().style(), Qt::NoBrush);
	EXPECT_EQ(carrier.property("windowtext_disabled").value< QBrush >().color(), QColor(0x80, 0x80, 0x80));

	carrier.setProperty("button", QBrush(QColor(0x20, 0x20, 0x20)));
	EXPECT_EQ(carrier.property("button").value< QBrush >().color(), QColor(0x20, 0x20, 0x20));

	carrier.updateApplicationPalette();
	EXPECT_EQ(carrier.property("windowtext_disabled").value< QBrush >().style(), Qt::NoBrush);
	EXPECT_EQ(carrier.property("button").value< QBrush >().style(), Qt::NoBrush);
}

// There are 19 roles and 4 suffixes each (none, _active, _disabled, _inactive), giving 76 names.
// QObject::setProperty returns true only for declared properties, so each name must exist as a
// real property rather than a dynamic one.
TEST_F(ApplicationPaletteTest, EveryRoleAndGroupHasItsProperty) {
	ApplicationPalette carrier;
	const char *roles[] = {"windowtext",  "button",        "light",       "midlight",        "dark",
	                       "mid",         "text",          "brighttext",  "buttontext",      "base",
	                       "window",      "shadow",        "highlight",   "highlightedtext", "link",
	                       "linkvisited", "alternatebase", "tooltipbase", "tooltiptext"};
	for (const char *role : roles) {
		for (const char *suffix : {"", "_active", "_disabled", "_inactive"}) {
			const QByteArray name = QByteArray(role) + suffix;
			EXPECT_TRUE(carrier.setProperty(name, QBrush(Qt::red))) << name.constData();
			EXPECT_EQ(carrier.property(name).value< QBrush >().color(), QColor(Qt::red)) << name.constData();
		}
	}
}

} // namespace
