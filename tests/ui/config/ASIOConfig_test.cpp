/*
 * Runs the ASIO settings page against a fake driver class registered under kFakeClass and a
 * machine settings INI that lists two drivers, only one of them backed by the fake. A query
 * instantiates the driver, fills the name and buffer labels and sorts the channels into
 * microphone, speaker and unused lists from the stored settings. The move buttons and save() act
 * only on queried lists, and choosing a device again discards the query. Driver failures must show
 * a titled box and leave no live driver objects, which the fake counts.
 */
#include "ui/config/ASIOConfig.h"

#include "settings/Settings.h"
#include "ui/config/ConfigRegistrar.h"

#include "TempEnvironment.h"
#include "platform/FakeAsioDriver.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kFakeClass = QStringLiteral("{0b5e6f7a-1c2d-4e3f-8a9b-0c1d2e3f4a5b}");
const QString kOtherClass = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

class ASIOConfigTest : public ::testing::Test {
protected:
	void SetUp() override {
		env.set("DRENOT_TEST_MACHINE_SETTINGS", env.path(QStringLiteral("machine.ini")).toUtf8());
		env.set("DRENOT_TEST_MESSAGEBOX", "ok");
		env.set("DRENOT_TEST_MESSAGEBOX_LOG", env.path(QStringLiteral("boxes.jsonl")).toUtf8());
		QSettings ini(env.path(QStringLiteral("machine.ini")), QSettings::IniFormat);
		// The class id is stored upper-cased, yet the device's item data is expected to equal
		// kFakeClass, so the page must match the id without regard to case.
		ini.setValue(QStringLiteral("Software/ASIO/Fake Card/CLSID"), kFakeClass.toUpper());
		// No fake is registered for this class, so selecting Missing Card (row 1) makes
		// instantiating the driver fail.
		ini.setValue(QStringLiteral("Software/ASIO/Missing Card/CLSID"), kOtherClass);
		ini.sync();
		fake.state->driverName = QStringLiteral("Fake ASIO");
		fake.state->version = 3;
		// Channel type 20 is none of the listed ASIO sample types, and the page leaves that
		// channel out of every list; the other four appear.
		fake.state->inputs = {{QStringLiteral("In 0"), ASIOSTInt16LSB},
		                      {QStringLiteral("In 1"), ASIOSTInt24LSB},
		                      {QStringLiteral("In 2"), ASIOSTInt32LSB},
		                      {QStringLiteral("Odd 3"), 20},
		                      {QStringLiteral("In 4"), ASIOSTFloat32LSB}};
	}
	void makePage() {
		page = std::make_unique< ASIOConfig >(settings);
		page->show();
	}
	template < typename T > T *child(const char *name) {
		T *widget = page->findChild< T * >(QLatin1String(name));
		EXPECT_NE(widget, nullptr) << name;
		return widget;
	}
	QStringList items(const char *list) {
		QStringList names;
		QListWidget *widget = child< QListWidget >(list);
		for (int i = 0; i < widget->count(); ++i) {
			names << widget->item(i)->text();
		}
		return names;
	}
	void click(const char *button) { QTest::mouseClick(child< QPushButton >(button), Qt::LeftButton); }
	void select(const char *list, int row) { child< QListWidget >(list)->setCurrentRow(row); }
	QString boxes() {
		QFile file(env.path(QStringLiteral("boxes.jsonl")));
		file.open(QIODevice::ReadOnly);
		return QString::fromUtf8(file.readAll());
	}

	TempEnvironment env;
	FakeAsioDriverClass fake{kFakeClass};
	Settings settings;
	std::unique_ptr< ASIOConfig > page;
};

TEST_F(ASIOConfigTest, ListsTheMachinesDriversAndNamesItself) {
	makePage();
	QComboBox *devices = child< QComboBox >("qcbDevice");
	ASSERT_EQ(devices->count(), 2);
	EXPECT_EQ(devices->itemText(0), QStringLiteral("Fake Card"));
	EXPECT_EQ(devices->itemData(0).toString(), kFakeClass);
	EXPECT_EQ(page->title(), QStringLiteral("ASIO"));
	EXPECT_EQ(page->getName(), QStringLiteral("ASIOConfig"));
	EXPECT_TRUE(child< QPushButton >("qpbQuery")->isEnabled());
	EXPECT_EQ(devices->accessibleName(), QStringLiteral("Device list"));
}

TEST_F(ASIOConfigTest, WithoutDriversQueryAndConfigureAreDisabled) {
	QFile::remove(env.path(QStringLiteral("machine.ini")));
	makePage();
	EXPECT_EQ(child< QComboBox >("qcbDevice")->count(), 0);
	EXPECT_FALSE(child< QPushButton >("qpbQuery")->isEnabled());
	EXPECT_FALSE(child< QPushButton >("qpbConfig")->isEnabled());
}

TEST_F(ASIOConfigTest, QueryShowsCapabilitiesAndPlacesStoredChannels) {
	settings.asio_class = kFakeClass;
	// Channel numbers are driver input indices: 2 is "In 2", and the stored speaker order 4, 0 is
	// shown as "In 0", "In 4".
	settings.asio_microphone = {QVariant(2)};
	settings.asio_speaker = {QVariant(4), QVariant(0)};
	makePage();
	page->load(settings);
	click("qpbQuery");
	EXPECT_EQ(child< QLabel >("qlName")->text(), QStringLiteral("Fake ASIO (version 3)"));
	EXPECT_EQ(child< QLabel >("qlBuffers")->text(),
	          QStringLiteral("64 -> 2048 samples buffer, with 1 sample resolution (256 preferred) at 48000 Hz"));
	EXPECT_EQ(items("qlwMic"), QStringList({QStringLiteral("In 2")}));
	EXPECT_EQ(items("qlwSpeaker"), QStringList({QStringLiteral("In 0"), QStringLiteral("In 4")}));
	EXPECT_EQ(items("qlwUnused"), QStringList({QStringLiteral("In 1")})) << "type 20 is not listed";
	EXPECT_NE(fake.state->initHandle, nullptr) << "the driver gets a window for its dialogs";
	EXPECT_EQ(fake.state->liveObjects.load(), 0) << "the driver is released after the query";
}

TEST_F(ASIOConfigTest, StoredListsOfAnotherDriverAreNotUsed) {
	// Stored lists belong to the class they were saved with, so a different chosen driver starts
	// with every listed channel unused.
	settings.asio_class = kOtherClass;
	settings.asio_microphone = {QVariant(2)};
	makePage();
	page->load(settings);
	child< QComboBox >("qcbDevice")->setCurrentIndex(0);
	click("qpbQuery");
	EXPECT_TRUE(items("qlwMic").isEmpty());
	EXPECT_EQ(items("qlwUnused").size(), 4);
}

TEST_F(ASIOConfigTest, MovingChannelsAndSavingNeedAQuery) {
	settings.asio_class = QStringLiteral("{old}");
	settings.asio_microphone = {QVariant(9)};
	settings.asio_speaker = {QVariant(8)};
	makePage();
	// Before a query there are no lists to save, so the earlier class and channels must survive.
	page->save();
	EXPECT_EQ(settings.asio_class, QStringLiteral("{old}")) << "no query, nothing saved";
	EXPECT_EQ(settings.asio_microphone, QList< QVariant >({QVariant(9)}));

	click("qpbQuery");
	click("qpbAddMic"); // no current item: nothing moves
	EXPECT_TRUE(items("qlwMic").isEmpty());
	select("qlwUnused", 2); // In 2
	click("qpbAddMic");
	select("qlwUnused", 0); // In 0
	click("qpbAddMic");
	// Unused now holds In 1 and In 4, so row 1 is In 4.
	select("qlwUnused", 1); // In 4
	click("qpbAddSpeaker");
	select("qlwMic", 0);
	click("qpbRemMic"); // In 2 back to unused
	EXPECT_EQ(items("qlwMic"), QStringList({QStringLiteral("In 0")}));
	// Returned channels are put back in channel order, not appended.
	EXPECT_EQ(items("qlwUnused"), QStringList({QStringLiteral("In 1"), QStringLiteral("In 2")}));
	select("qlwSpeaker", 0);
	click("qpbRemSpeaker");
	// Unused holds In 1, In 2 and In 4 here, so row 2 is In 4, followed by row 0, In 1.
	select("qlwUnused", 2);
	click("qpbAddSpeaker");
	select("qlwUnused", 0);
	click("qpbAddSpeaker");
	page->save();
	EXPECT_EQ(settings.asio_class, kFakeClass);
	EXPECT_EQ(settings.asio_microphone, QList< QVariant >({QVariant(0)}));
	// Speaker channels are saved in the order they were added, 4 then 1.
	EXPECT_EQ(settings.asio_speaker, QList< QVariant >({QVariant(4), QVariant(1)}));

	// Choosing a device again clears the query.
	emit child< QComboBox >("qcbDevice")->activated(0);
	EXPECT_TRUE(items("qlwMic").isEmpty());
	EXPECT_TRUE(child< QLabel >("qlName")->text().isEmpty());
	settings.asio_class = QStringLiteral("{old}");
	page->save();
	EXPECT_EQ(settings.asio_class, QStringLiteral("{old}"));
}

TEST_F(ASIOConfigTest, DriverFailuresAreShownAndTheDriverReleased) {
	struct Case {
		const char *what;
		int device;
		bool initSucceeds;
		const char *button;
		const char *text;
	};
	// Device 1 has no registered class and fails at instantiation; device 0 instantiates, and init
	// fails only when initSucceeds is false. The error text reaches the box log with its angle
	// brackets escaped.
	const Case cases[] = {
	    {"query, no class", 1, true, "qpbQuery", "Failed to instantiate ASIO driver"},
	    {"configure, no class", 1, true, "qpbConfig", "Failed to instantiate ASIO driver"},
	    {"query, init fails", 0, false, "qpbQuery", "ASIO Initialization failed: card &lt;gone&gt;"},
	    {"configure, init fails", 0, false, "qpbConfig", "ASIO Initialization failed: card &lt;gone&gt;"},
	};
	makePage();
	for (const Case &c : cases) {
		QFile::remove(env.path(QStringLiteral("boxes.jsonl")));
		fake.state->initSucceeds = c.initSucceeds;
		fake.state->errorMessage = QStringLiteral("card <gone>");
		child< QComboBox >("qcbDevice")->setCurrentIndex(c.device);
		click(c.button);
		EXPECT_TRUE(boxes().contains(QString::fromUtf8(c.text))) << c.what << ": " << qPrintable(boxes());
		EXPECT_TRUE(boxes().contains(QStringLiteral("\"title\":\"Drenot\""))) << c.what;
		EXPECT_EQ(fake.state->liveObjects.load(), 0) << c.what;
	}
	fake.state->initSucceeds = true;
	child< QComboBox >("qcbDevice")->setCurrentIndex(0);
	click("qpbConfig");
	// With init succeeding, Configure must reach the driver's control panel call, which the fake
	// records.
	EXPECT_TRUE(fake.state->recorded().contains(QStringLiteral("controlPanel")));
}

TEST_F(ASIOConfigTest, RegistersAtItsPriority) {
	// The returned handle keeps the page registered under key 2002; releasing it removes that
	// entry, and the registry may then be absent altogether.
	std::shared_ptr< void > registration = ASIOConfig::registerPage();
	ASSERT_NE(ConfigRegistrar::registry(), nullptr);
	ASSERT_TRUE(ConfigRegistrar::registry()->contains(2002));
	std::unique_ptr< QWidget > made(ConfigRegistrar::registry()->value(2002)(settings));
	EXPECT_EQ(made->objectName(), QStringLiteral("ASIOConfig"));
	registration.reset();
	EXPECT_TRUE(!ConfigRegistrar::registry() || !ConfigRegistrar::registry()->contains(2002));
}

} // namespace
