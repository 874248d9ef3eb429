/*
 * Tests for the LCD user-view renderer and its settings page. TestDevice records every enable call
 * and every image the renderer hands over. TestEngine builds devices from a static list of kinds,
 * so LCDDeviceManager can find displays. LCDTest creates channels, users and an LCD renderer whose
 * clock is the fixture's now, in microseconds, so tests can step time. The cases cover grid
 * layout, the not-connected screen, the timing of join, leave and speaker marks, drawing on very
 * small displays, the page's controls, and page registration by the device manager.
 */
#include "ConfigPageTest.h"

#include "core/LCDDeviceManager.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/ModelLifetime.h"
#include "ui/config/LCD.h"
#include "ui/config/LCDConfig.h"

#include <QtCore/QDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace {

/// A display that keeps what it was handed.
class TestDevice : public LCDDevice {
public:
	TestDevice(QString name, QSize size) : m_name(std::move(name)), m_size(size) {}
	QString deviceName() const override { return m_name; }
	QSize pixelSize() const override { return m_size; }
	// Each call is appended, so tests can see the whole sequence of enable and disable requests.
	void setEnabled(bool enabled) override { this->enabled.append(enabled); }
	// The image's address is kept so tests can tell whether two devices were handed the same
	// object. The deep copy is kept so its pixels can be read after the renderer has moved on.
	void showImage(const QImage &image, bool alert) override {
		shown = &image;
		shownCopy = image.copy();
		alerts.append(alert);
	}

	QList< bool > enabled;
	const QImage *shown = nullptr;
	QImage shownCopy;
	QList< bool > alerts;

private:
	const QString m_name;
	const QSize m_size;
};

class TestEngine : public LCDEngine {
public:
	// A function-local static shared by every TestEngine. A test fills it before the manager
	// initialises and clears it at the end.
	static std::vector< std::pair< QString, QSize > > &kinds() {
		static std::vector< std::pair< QString, QSize > > list;
		return list;
	}
	// One device is made per kind when the engine is constructed, so later changes to kinds do not
	// affect an existing engine.
	TestEngine() {
		for (const auto &kind : kinds()) {
			devices.push_back(std::make_unique< TestDevice >(kind.first, kind.second));
		}
	}
	// Returns raw pointers; the engine keeps ownership through devices.
	QList< LCDDevice * > deviceList() const override {
		QList< LCDDevice * > list;
		for (const auto &device : devices) {
			list << device.get();
		}
		return list;
	}
	std::vector< std::unique_ptr< TestDevice > > devices;
};

// Counts the pixels whose colour-table index is 1 inside area, or inside the whole image when area
// is null. The loops include bottom and right, which QRect places at top + height - 1.
int inkPixels(const QImage &image, QRect area = QRect()) {
	if (area.isNull()) {
		area = image.rect();
	}
	int count = 0;
	for (int y = area.top(); y <= area.bottom(); ++y) {
		for (int x = area.left(); x <= area.right(); ++x) {
			count += image.pixelIndex(x, y) == 1;
		}
	}
	return count;
}

class LCDTest : public ConfigPageTest {
protected:
	void SetUp() override {
		ConfigPageTest::SetUp();
		// Registers the "skin" search prefix on the Default theme in the source tree, so skin:
		// paths resolve while rendering.
		QDir::setSearchPaths(QStringLiteral("skin"), {QStringLiteral(DRENOT_SOURCE_DIR "/src/product/themes/Default")});
	}
	void TearDown() override {
		// The renderer is destroyed before the users and channels it displays, and released model
		// objects are deleted last.
		renderer.reset();
		for (ClientUser *user : ClientUser::all()) {
			ClientUser::destroy(user);
		}
		for (Channel *channel : channels) {
			Channel::destroy(channel);
		}
		ModelLifetime::deleteReleased();
		ConfigPageTest::TearDown();
	}
	void makeRenderer(const QList< LCDDevice * > &devices) {
		// The clock lambda reads the fixture's now through this, so a test moves time forward just
		// by adding to now.
		renderer = std::make_unique< LCD >(devices, *state, [this] { return now; });
	}
	Channel *channel(int id, const char *name) {
		// Each channel is recorded so TearDown can destroy it.
		Channel *made = Channel::add(id, QString::fromUtf8(name));
		channels.push_back(made);
		return made;
	}
	ClientUser *user(std::uint32_t session, const char *name, Channel *in) {
		// The user gets the given session and name and is placed in the channel; TearDown removes
		// every user through ClientUser::all.
		ClientUser *made = ClientUser::add(session, nullptr);
		made->name = QString::fromUtf8(name);
		in->addClientUser(made);
		return made;
	}
	QStringList texts() const {
		QStringList list;
		for (const UserViewEntry &entry : renderer->entries()) {
			list << entry.text + (entry.bold ? QStringLiteral("*") : QString()) +
			            (entry.italic ? QStringLiteral("/") : QString());
		}
		return list;
	}

	std::uint64_t now = 1000000000;
	std::vector< Channel * > channels;
	std::unique_ptr< LCD > renderer;
};

TEST_F(LCDTest, EveryCellLiesInsideTheDisplayAndNothingDividesByZero) {
	// Each case gives the display, entry count, minimum column width and splitter width, and then
	// the expected rows, columns and column width for a line height of 10.
	const struct {
		QSize display;
		int entries;
		int minimumWidth;
		int splitter;
		int rows;
		int columns;
		int width;
	} cases[] = {
	    {{160, 43}, 9, 50, 2, 4, 3, 52},    {{160, 43}, 13, 50, 2, 4, 3, 52}, {{160, 43}, 1, 50, 2, 4, 1, 160},
	    {{1, 1}, 5, 50, 2, 1, 1, 1},        {{160, 8}, 7, 50, 2, 1, 3, 52},   {{8, 160}, 30, 50, 5, 16, 1, 8},
	    {{320, 43}, 40, 200, 0, 4, 1, 320}, {{160, 43}, 40, 40, 5, 4, 3, 50},
	};
	for (const auto &c : cases) {
		const LCDUserViewLayout layout =
		    LCDUserViewLayout::compute(c.display, c.entries, c.minimumWidth, c.splitter, 10);
		EXPECT_EQ(layout.rows, c.rows) << c.display.width() << "x" << c.display.height();
		EXPECT_EQ(layout.columns, c.columns) << c.display.width() << "x" << c.display.height();
		EXPECT_EQ(layout.columnWidth, c.width) << c.display.width() << "x" << c.display.height();
		const QRect display(QPoint(0, 0), c.display);
		int shown = 0;
		// Entries beyond rows times columns get an empty cell, and every non-empty cell must lie
		// inside the display.
		for (int i = 0; i < c.entries; ++i) {
			const QRect cell = layout.cell(i);
			if (cell.isEmpty()) {
				continue;
			}
			++shown;
			EXPECT_TRUE(display.contains(cell)) << "entry " << i << " of " << c.entries;
		}
		EXPECT_EQ(shown, std::min(c.entries, c.rows * c.columns));
	}
	// The thirteenth entry of a 160 x 43 display with three columns of four does not fit.
	EXPECT_TRUE(LCDUserViewLayout::compute({160, 43}, 13, 50, 2, 10).cell(12).isEmpty());
	// Entry 11 sits in column 2 and row 3: x = 2 * (52 + 2) = 108 and y = 30.
	EXPECT_EQ(LCDUserViewLayout::compute({160, 43}, 13, 50, 2, 10).cell(11), QRect(108, 30, 52, 12));
}

TEST_F(LCDTest, NotConnectedShowsTheLogoAndEqualSizesShareOneImage) {
	TestDevice a(QStringLiteral("A"), {160, 43});
	TestDevice b(QStringLiteral("B"), {160, 43});
	TestDevice tiny(QStringLiteral("Tiny"), {1, 1});
	TestDevice low(QStringLiteral("Low"), {160, 8});
	// B is switched off in the settings; A has no entry at all.
	state->settings.lcdDevices.insert(QStringLiteral("B"), false);
	makeRenderer({&a, &b, &tiny, &low});
	EXPECT_EQ(a.enabled, QList< bool >({true})) << "a device without entry counts as enabled";
	EXPECT_EQ(b.enabled, QList< bool >({false}));
	ASSERT_NE(a.shown, nullptr);
	// A and B have equal sizes and receive the very same image object, while Low, with another
	// size, gets its own.
	EXPECT_EQ(a.shown, b.shown) << "one image per size";
	EXPECT_NE(a.shown, low.shown);
	EXPECT_EQ(a.alerts, QList< bool >({false}));
	// The screen is monochrome with the least significant bit first, and 160 pixels fit in 160 / 8
	// = 20 bytes per line.
	EXPECT_EQ(a.shownCopy.format(), QImage::Format_MonoLSB);
	EXPECT_EQ(a.shownCopy.bytesPerLine(), 20);
	// Ink in the left 48 columns is the logo; ink from x = 60 onward is the "Not connected" text.
	EXPECT_GT(inkPixels(a.shownCopy, QRect(0, 0, 48, 43)), 50) << "the logo at the top left";
	EXPECT_GT(inkPixels(a.shownCopy, QRect(60, 0, 100, 43)), 20) << "\"Not connected\"";
	// Even a 1 x 1 display gets an image of its own size.
	EXPECT_EQ(tiny.shownCopy.size(), QSize(1, 1));
	EXPECT_TRUE(renderer->entries().empty());
}

TEST_F(LCDTest, JoinsLeavesAndSpeakersComeAndGo) {
	TestDevice display(QStringLiteral("G"), {160, 43});
	Channel *lobby = channel(50, "Lobby");
	Channel *linked = channel(51, "Side");
	lobby->link(linked);
	ClientUser *self = user(1, "me", lobby);
	state->sessionId = 1;
	makeRenderer({&display});
	// The header shows the channel and its user count, and "+" marks a user who has just joined.
	EXPECT_EQ(texts(), QStringList({QStringLiteral("[Lobby:1]"), QStringLiteral("+me")}));

	ClientUser *ayse = user(2, "ayse", lobby);
	ClientUser *bora = user(3, "bora", linked);
	// One second later, ayse joins the Lobby and bora joins the linked channel. bora is not listed
	// while silent, and the header count stays with the Lobby's own users.
	now += 1000000;
	renderer->updateUserView();
	EXPECT_EQ(texts(), QStringList({QStringLiteral("[Lobby:2]"), QStringLiteral("+ayse"), QStringLiteral("+me")}));

	// At 3.5 s, me's join mark has expired, since it is over 3 s old, while ayse's, at 2.5 s,
	// remains. The talking bora appears, and the alert flag is raised.
	now += 2500000;
	bora->setTalking(Settings::TalkState::Talking);
	renderer->updateUserView();
	EXPECT_EQ(texts(), QStringList({QStringLiteral("[Lobby:2]"), QStringLiteral("+ayse"), QStringLiteral("bora*/")}))
	    << "me joined over 3 s ago; a speaker of a linked channel is bold and italic";
	EXPECT_EQ(display.alerts.last(), true);

	bora->setTalking(Settings::TalkState::Passive);
	// bora stays listed 0.9 s after going quiet and is gone after 1.1 s. By then ayse's mark is
	// 3.6 s old, so only the header remains and the alert drops.
	now += 900000;
	renderer->updateUserView();
	EXPECT_TRUE(texts().contains(QStringLiteral("bora*/"))) << "kept bold for up to a second";
	now += 200000;
	renderer->updateUserView();
	EXPECT_EQ(texts(), QStringList({QStringLiteral("[Lobby:2]")}));
	EXPECT_EQ(display.alerts.last(), false);

	// ayse moving to the linked channel shows as a "-" leave mark. That mark disappears once just
	// over 3 s, 3000001 µs, have passed.
	linked->addClientUser(ayse);
	renderer->updateUserView();
	EXPECT_EQ(texts(), QStringList({QStringLiteral("[Lobby:1]"), QStringLiteral("-ayse")}));
	now += 3000001;
	renderer->updateUserView();
	EXPECT_EQ(texts(), QStringList({QStringLiteral("[Lobby:1]")}));

	// Without a session there are no entries at all.
	state->sessionId = 0;
	renderer->updateUserView();
	EXPECT_TRUE(renderer->entries().empty());
	Q_UNUSED(self);
}

TEST_F(LCDTest, ManyUsersOnTinyDisplaysDrawOnlyInsideTheImage) {
	TestDevice tiny(QStringLiteral("Tiny"), {1, 1});
	TestDevice low(QStringLiteral("Low"), {160, 8});
	TestDevice wide(QStringLiteral("Wide"), {160, 43});
	Channel *lobby = channel(60, "Lobby");
	user(1, "me", lobby)->setTalking(Settings::TalkState::Talking);
	// Sessions 2 to 39 add 38 talking users; with me and the channel header that makes 40 entries.
	for (std::uint32_t session = 2; session < 40; ++session) {
		user(session, qPrintable(QStringLiteral("user%1").arg(session)), lobby)
		    ->setTalking(Settings::TalkState::Talking);
	}
	state->sessionId = 1;
	state->settings.lcd_userview_splitter_width = 5;
	makeRenderer({&tiny, &low, &wide});
	EXPECT_EQ(renderer->entries().size(), 40u);
	// On the 1 x 1 and 160 x 8 displays, the 40 entries must be drawn without leaving the image,
	// and the larger displays must still get ink.
	EXPECT_EQ(tiny.shownCopy.size(), QSize(1, 1));
	EXPECT_GT(inkPixels(wide.shownCopy), 100);
	EXPECT_GT(inkPixels(low.shownCopy), 10);
}

TEST_F(LCDTest, EverySettingHasItsControl) {
	TestDevice keyboard(QStringLiteral("Keyboard"), {160, 43});
	TestDevice panel(QStringLiteral("Panel <2>"), {320, 64});
	registerPage(5900, [&](Settings &settings) -> ConfigWidget * {
		return new LCDConfig(settings, {&keyboard, &panel});
	});
	// A device's setting is shown by the check box of its row.
	auto device = [](const char *name) {
		const QString deviceName = QString::fromUtf8(name);
		auto row = [deviceName](QWidget *widget) {
			const QList< QTreeWidgetItem * > rows =
			    static_cast< QTreeWidget * >(widget)->findItems(deviceName, Qt::MatchExactly, 0);
			// Each device name must match exactly one row of the tree.
			EXPECT_EQ(rows.size(), 1) << qPrintable(deviceName);
			return rows.value(0);
		};
		return PageBinding{"devices",
		                   "qtwDevices",
		                   [deviceName](const Settings &s) { return QVariant(s.lcdDevices.value(deviceName, true)); },
		                   [deviceName](Settings &s) { s.lcdDevices.insert(deviceName, false); },
		                   [row](QWidget *widget) { return QVariant(row(widget)->checkState(2) == Qt::Checked); },
		                   [row](QWidget *widget, const QVariant &value) {
			                   row(widget)->setCheckState(2, value.toBool() ? Qt::Checked : Qt::Unchecked);
		                   }};
	};
	// Binds an int setting; other is the replacement value checkBindings writes as the changed
	// value.
	auto number = [](const char *key, const char *control, int Settings::*member, int other) {
		return PageBinding{key, control, [member](const Settings &s) { return QVariant(s.*member); },
		                   [member, other](Settings &s) { s.*member = other; }};
	};
	checkBindings(
	    QStringLiteral("LCD"),
	    {
	        device("Keyboard"),
	        device("Panel <2>"),
	        number("lcd_userview_min_column_width", "qsMinColWidth", &Settings::lcd_userview_min_column_width, 120),
	        number("lcd_userview_splitter_width", "qsSplitterWidth", &Settings::lcd_userview_splitter_width, 5),
	    });
}

TEST_F(LCDTest, TheDeviceManagerRegistersThePageOnlyWithDevices) {
	LCDDeviceManager &manager = LCDDeviceManager::instance();
	// Without a registered engine, initialising finds no devices and registers no page.
	manager.setPageRegistrationFactory(&LCDConfig::registerPage);
	manager.initialize();
	EXPECT_TRUE(manager.devices().isEmpty());
	EXPECT_FALSE(manager.pageRegistered());
	manager.destroy();

	TestEngine::kinds() = {{QStringLiteral("G15"), {160, 43}}, {QStringLiteral("Tiny"), {8, 8}}};
	// The static flag makes sure the engine is registered only once per process, even if this test
	// runs again.
	static bool registered = false;
	if (!registered) {
		LCDDeviceManager::registerEngine([] { return new TestEngine(); });
		registered = true;
	}
	EXPECT_TRUE(LCDDeviceManager::hasEngines());
	// Initialising now builds a TestEngine, so the two kinds become two devices and the page is
	// registered under 5900.
	manager.initialize();
	ASSERT_EQ(manager.devices().size(), 2);
	EXPECT_TRUE(manager.pageRegistered());
	ASSERT_NE(ConfigRegistrar::registry(), nullptr);
	EXPECT_TRUE(ConfigRegistrar::registry()->contains(5900));

	auto *g15 = static_cast< TestDevice * >(manager.devices().at(0));
	auto *tiny = static_cast< TestDevice * >(manager.devices().at(1));
	state->settings.lcdDevices.insert(QStringLiteral("Tiny"), false);
	state->settings.lcd_userview_min_column_width = 120;
	// The renderer is set in state->lcd, so accepting the dialog has a view to redraw and the test
	// can count the images it sends.
	auto lcd = std::make_unique< LCD >();
	state->lcd = lcd.get();
	openDialog();
	selectPage(QStringLiteral("LCD"));
	QTreeWidget *list = control< QTreeWidget >("qtwDevices");
	ASSERT_EQ(list->topLevelItemCount(), 2);
	// Column 1 shows the device size, and column 2 shows whether it is enabled, following
	// lcdDevices.
	EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("160x43"));
	EXPECT_EQ(list->topLevelItem(0)->checkState(2), Qt::Checked);
	EXPECT_EQ(list->topLevelItem(1)->checkState(2), Qt::Unchecked);
	EXPECT_EQ(control< QSlider >("qsMinColWidth")->value(), 120);
	EXPECT_EQ(control< QLabel >("qlMinColWidth")->text(), QStringLiteral("120"));
	// RestoreDefaults puts the slider back to 50 and checks Tiny again, because the defaults have
	// no entry for it.
	click(pageButton(QDialogButtonBox::RestoreDefaults));
	EXPECT_EQ(control< QLabel >("qlMinColWidth")->text(), QStringLiteral("50"));
	EXPECT_EQ(list->topLevelItem(1)->checkState(2), Qt::Checked) << "no entry: enabled";
	control< QSlider >("qsSplitterWidth")->setValue(4);
	EXPECT_EQ(control< QLabel >("qlSplitterWidth")->text(), QStringLiteral("4"));
	list->topLevelItem(0)->setCheckState(2, Qt::Unchecked);
	g15->enabled.clear();
	const int redraws = g15->alerts.size();
	// Ok stores G15 as disabled and Tiny as enabled, saves both sliders, disables G15 exactly
	// once, and sends at least one new image.
	click(dialogButton(QDialogButtonBox::Ok));
	EXPECT_EQ(state->settings.lcdDevices.value(QStringLiteral("G15"), true), false);
	EXPECT_EQ(state->settings.lcdDevices.value(QStringLiteral("Tiny"), false), true);
	EXPECT_EQ(state->settings.lcd_userview_min_column_width, 50);
	EXPECT_EQ(state->settings.lcd_userview_splitter_width, 4);
	EXPECT_EQ(g15->enabled, QList< bool >({false}));
	EXPECT_EQ(tiny->enabled.last(), true);
	EXPECT_GT(g15->alerts.size(), redraws) << "accepting redraws the view";

	dialog.reset();
	// state->lcd is cleared before the renderer is deleted, then the manager is destroyed, which
	// must also unregister page 5900. kinds is cleared for the next test.
	state->lcd = nullptr;
	lcd.reset();
	manager.destroy();
	EXPECT_FALSE(manager.pageRegistered());
	EXPECT_TRUE(manager.devices().isEmpty());
	EXPECT_TRUE(!ConfigRegistrar::registry() || !ConfigRegistrar::registry()->contains(5900));
	TestEngine::kinds().clear();
}

} // namespace
