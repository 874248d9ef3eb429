/*
 * Tests the settings dialog by registering page factories under priorities, opening the dialog and
 * clicking its buttons the way a user would. Most tests use a recording page bound to
 * restrict_to_tcp that appends "load", "save" or "accept" plus its name to the fixture's shared
 * call list, so a test can check which pages the dialog called and in what order. The other tests
 * cover the remaining behaviour: one registration per priority, Apply against OK against Cancel,
 * resetting attenuation, the page reset buttons, scrolling an oversized page, the tab chain, and
 * the ASIO page following its backend.
 */
#include "ConfigPageTest.h"

#include "audio/ASIOInput.h"
#include "audio/Audio.h"
#include "audio/WASAPISystem.h"
#include "ui/config/ASIOConfig.h"

#include "platform/FakeAsioDriver.h"
#include "support/JsonLines.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace {

/// A page over one setting (restrict_to_tcp) that records what the dialog asks of it.
class RecordingPage : public ConfigWidget {
public:
	// The calls list is held by reference, so it must outlive the page; the fixture's own list
	// does. The minimum size is reported only through minimumSizeHint, which lets a test make a
	// page larger than the dialog may grow.
	RecordingPage(Settings &settings, QString name, QStringList &calls, QSize minimum = QSize(80, 60))
	    : ConfigWidget(settings), m_name(std::move(name)), m_calls(calls) {
		setObjectName(m_name);
		box = new QCheckBox(m_name, this);
		// The fixture's box() helper finds this check box by the page name plus "Box", e.g.
		// "NetworkBox".
		box->setObjectName(m_name + QStringLiteral("Box"));
		auto *layout = new QVBoxLayout(this);
		layout->addWidget(box);
		m_minimum = minimum;
	}
	QSize minimumSizeHint() const override { return m_minimum; }
	QString title() const override { return m_name; }
	const QString &getName() const override { return m_name; }
	QIcon icon() const override { return QIcon(); }
	// The record may be the live settings or a default record, as with Restore Defaults, which
	// loads false here because a default record has restrict_to_tcp unset.
	void load(const Settings &record) override {
		m_calls << QStringLiteral("load ") + m_name;
		loadCheckBox(box, record.restrict_to_tcp);
	}
	// Writes only restrict_to_tcp into the live settings given at construction. Apply and OK
	// therefore leave untouched anything else changed on the live settings while the dialog is
	// open.
	void save() const override {
		m_calls << QStringLiteral("save ") + m_name;
		settings.restrict_to_tcp = box->isChecked();
	}
	void accept() const override { m_calls << QStringLiteral("accept ") + m_name; }

	QCheckBox *box = nullptr;

private:
	const QString m_name;
	// Refers to the fixture's calls member, which every recording page appends to.
	QStringList &m_calls;
	QSize m_minimum;
};

class ConfigDialogTest : public ConfigPageTest {
protected:
	// The lambda copies the name and minimum size, and reaches the calls list through this, so
	// each page the dialog creates records into the same list.
	void addRecordingPage(int priority, const QString &name, QSize minimum = QSize(80, 60)) {
		registerPage(priority, [this, name, minimum](Settings &settings) -> ConfigWidget * {
			return new RecordingPage(settings, name, calls, minimum);
		});
	}
	// Rows are read in list order, which is how the dialog orders pages by priority.
	QStringList listedTitles() {
		QStringList titles;
		QListWidget *list = control< QListWidget >("qlwIcons");
		for (int i = 0; i < list->count(); ++i) {
			titles << list->item(i)->text();
		}
		return titles;
	}
	// For example, the prefix "load" keeps "load First" and drops "save First".
	QStringList callsStartingWith(const QString &prefix) const {
		QStringList found;
		for (const QString &call : calls) {
			if (call.startsWith(prefix)) {
				found << call;
			}
		}
		return found;
	}
	QCheckBox *box(const char *page) { return control< QCheckBox >((QByteArray(page) + "Box").constData()); }
	// SetUp points settingsLocation at settings.json in the temporary home, so the file exists
	// only once something has saved the settings.
	bool settingsFileWritten() const { return QFile::exists(state->settings.settingsLocation); }

	QStringList calls;
};

// Two registrars use priority 1300. The registry keeps a single entry that runs the later factory,
// and destroying either registrar removes that entry.
TEST_F(ConfigDialogTest, OneRegistrationPerPriorityAndTheRegistryGoesWithTheLast) {
	EXPECT_EQ(ConfigRegistrar::registry(), nullptr);
	auto first = std::make_unique< ConfigRegistrar >(1300, [](Settings &) -> ConfigWidget * { return nullptr; });
	auto second = std::make_unique< ConfigRegistrar >(1300, [this](Settings &settings) -> ConfigWidget * {
		return new RecordingPage(settings, QStringLiteral("Later"), calls);
	});
	ASSERT_NE(ConfigRegistrar::registry(), nullptr);
	ASSERT_EQ(ConfigRegistrar::registry()->size(), 1);
	openDialog();
	EXPECT_EQ(listedTitles(), QStringList({QStringLiteral("Later")})) << "the later factory replaces the earlier";
	// The dialog goes first, so no page it built outlives the registrations.
	dialog.reset();
	first.reset();
	EXPECT_EQ(ConfigRegistrar::registry(), nullptr) << "destroying either registration removes the entry";
	second.reset();
	EXPECT_EQ(ConfigRegistrar::registry(), nullptr);
}

// With no page registered, Apply still emits settingsAccepted once and starts audio again. The
// WASAPI backend is initialized so that audio can start, and it is stopped and torn down at the
// end.
TEST_F(ConfigDialogTest, WithoutPagesApplyStillRestartsAudioAndReports) {
	WASAPIInit backend;
	backend.initialize();
	ConfigDialog &shown = openDialog();
	EXPECT_EQ(control< QListWidget >("qlwIcons")->count(), 0);
	EXPECT_EQ(control< QStackedWidget >("qswPages")->count(), 0);
	QSignalSpy accepted(&shown, &ConfigDialog::settingsAccepted);
	click(dialogButton(QDialogButtonBox::Apply));
	EXPECT_EQ(accepted.count(), 1);
	EXPECT_TRUE(state->audioOutput != nullptr) << "audio is started again after the apply";
	EXPECT_TRUE(state->audioInput != nullptr);
	EXPECT_EQ(shown.windowTitle(), QStringLiteral("Drenot Configuration"));
	Audio::stop();
	backend.destroy();
}

// Pages are registered as 5900, 1000, 4000 and listed and loaded in ascending order. On Apply
// every page saves before any page is accepted.
TEST_F(ConfigDialogTest, PagesAreListedLoadedSavedAndAcceptedByPriority) {
	addRecordingPage(5900, QStringLiteral("Last"));
	addRecordingPage(1000, QStringLiteral("First"));
	addRecordingPage(4000, QStringLiteral("Middle"));
	openDialog();
	EXPECT_EQ(listedTitles(), QStringList({QStringLiteral("First"), QStringLiteral("Middle"), QStringLiteral("Last")}));
	EXPECT_EQ(callsStartingWith(QStringLiteral("load")),
	          QStringList({QStringLiteral("load First"), QStringLiteral("load Middle"), QStringLiteral("load Last")}));
	EXPECT_EQ(ConfigDialog::pageByName(QStringLiteral("Middle"))->title(), QStringLiteral("Middle"));
	calls.clear();
	click(dialogButton(QDialogButtonBox::Apply));
	EXPECT_EQ(calls, QStringList({QStringLiteral("save First"), QStringLiteral("save Middle"),
	                              QStringLiteral("save Last"), QStringLiteral("accept First"),
	                              QStringLiteral("accept Middle"), QStringLiteral("accept Last")}));
	dialog.reset();
	// pageByName finds pages only while their dialog exists.
	EXPECT_EQ(ConfigDialog::pageByName(QStringLiteral("Middle")), nullptr) << "the pages go with their dialog";
}

// The recording page saves only restrict_to_tcp, so mute, deaf, volume and transmit mode set on
// the live settings after opening survive Apply. Apply leaves the file alone; OK writes JSON with
// "network" and "audio" sections.
TEST_F(ConfigDialogTest, ApplyWritesOnlyWhatThePagesOwnOverChangesMadeMeanwhile) {
	addRecordingPage(1300, QStringLiteral("Network"));
	openDialog();
	box("Network")->click();
	// While the dialog is open the user mutes, deafens, changes the volume and the transmit mode.
	state->settings.mute = true;
	state->settings.deaf = true;
	state->settings.volume = 0.4f;
	state->settings.transmit_mode = Settings::AudioTransmit::PushToTalk;
	click(dialogButton(QDialogButtonBox::Apply));
	EXPECT_TRUE(state->settings.restrict_to_tcp);
	EXPECT_TRUE(state->settings.mute);
	EXPECT_TRUE(state->settings.deaf);
	EXPECT_FLOAT_EQ(state->settings.volume, 0.4f);
	EXPECT_EQ(state->settings.transmit_mode, Settings::AudioTransmit::PushToTalk);
	EXPECT_FALSE(settingsFileWritten()) << "Apply does not save";

	// Mute is cleared after the Apply, so OK must keep this newer value rather than any copy taken
	// earlier.
	state->settings.mute = false;
	click(dialogButton(QDialogButtonBox::Ok));
	EXPECT_EQ(dialog->result(), QDialog::Accepted);
	EXPECT_FALSE(state->settings.mute) << "OK too keeps what changed meanwhile";
	ASSERT_TRUE(settingsFileWritten()) << "OK saves";
	QFile file(state->settings.settingsLocation);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
	EXPECT_TRUE(saved.value(QStringLiteral("network")).toObject().value(QStringLiteral("restrict_to_tcp")).toBool());
	EXPECT_TRUE(saved.value(QStringLiteral("audio")).toObject().value(QStringLiteral("deaf")).toBool());
}

// The first round cancels an unapplied change, so no save is recorded. The second round applies
// true, toggles back and cancels: the applied value stays and nothing is written to disk.
TEST_F(ConfigDialogTest, CancelChangesNothingButAnEarlierApplyStays) {
	addRecordingPage(1300, QStringLiteral("Network"));
	openDialog();
	box("Network")->click();
	click(dialogButton(QDialogButtonBox::Cancel));
	EXPECT_FALSE(state->settings.restrict_to_tcp);
	EXPECT_EQ(callsStartingWith(QStringLiteral("save")), QStringList());

	openDialog();
	box("Network")->click();
	click(dialogButton(QDialogButtonBox::Apply));
	box("Network")->click();
	click(dialogButton(QDialogButtonBox::Cancel));
	EXPECT_EQ(dialog->result(), QDialog::Rejected);
	EXPECT_TRUE(state->settings.restrict_to_tcp);
	EXPECT_FALSE(settingsFileWritten());
}

// Runs once with the setting off and once with it on. attenuateOthers ends equal to the setting
// (true becomes false only in the first run), and the push-to-talk count is reset to 0 both times.
TEST_F(ConfigDialogTest, AttenuationIsClearedOnlyWhenItsSettingIsOff) {
	for (const bool attenuate : {false, true}) {
		state->settings.attenuate_external_applications_on_talk = attenuate;
		state->attenuateOthers = true;
		state->pushToTalkCount = 3;
		openDialog();
		click(dialogButton(QDialogButtonBox::Apply));
		EXPECT_EQ(state->attenuateOthers, attenuate);
		EXPECT_EQ(state->pushToTalkCount, 0);
		dialog.reset();
	}
}

// The live value is true. Restore Defaults on page Two unchecks only its own box, and Reset
// reloads the live true. Nothing is written to the live settings until Apply.
TEST_F(ConfigDialogTest, PageButtonsReloadTheCurrentPageOnly) {
	addRecordingPage(1000, QStringLiteral("One"));
	addRecordingPage(2000, QStringLiteral("Two"));
	state->settings.restrict_to_tcp = true;
	openDialog();
	selectPage(QStringLiteral("Two"));
	click(pageButton(QDialogButtonBox::RestoreDefaults));
	EXPECT_FALSE(box("Two")->isChecked()) << "the default";
	EXPECT_TRUE(box("One")->isChecked()) << "other pages keep their values";
	EXPECT_TRUE(state->settings.restrict_to_tcp) << "nothing is live before Apply";
	click(pageButton(QDialogButtonBox::Reset));
	EXPECT_TRUE(box("Two")->isChecked()) << "the live value again";

	QPushButton *all = control< QPushButton >("restoreAllButton");
	EXPECT_EQ(all->text(), QStringLiteral("Defaults (All)"));
	// DRENOT_TEST_MESSAGEBOX gives the answer to the confirmation box. With "no" both boxes keep
	// true; with "yes" both take the default false. Each box shown is logged to boxes.jsonl, so
	// two lines are expected.
	env.set("DRENOT_TEST_MESSAGEBOX", "no");
	click(all);
	EXPECT_TRUE(box("One")->isChecked());
	EXPECT_TRUE(box("Two")->isChecked());
	env.set("DRENOT_TEST_MESSAGEBOX", "yes");
	click(all);
	EXPECT_FALSE(box("One")->isChecked());
	EXPECT_FALSE(box("Two")->isChecked());
	const QList< QJsonObject > boxes = readJsonLines(env.path(QStringLiteral("boxes.jsonl")));
	ASSERT_EQ(boxes.size(), 2);
	EXPECT_EQ(boxes[0].value(QStringLiteral("text")).toString(), QStringLiteral("Reset all settings?"));
	EXPECT_EQ(boxes[0].value(QStringLiteral("defaultButton")).toString(), QStringLiteral("no"));
	EXPECT_EQ(boxes[1].value(QStringLiteral("answer")).toString(), QStringLiteral("yes"));
}

// A page asking for 1200x900 is put in a QScrollArea at stack index 0, while the small page is
// added directly. Restore Defaults still reaches the wrapped page, and the dialog stays within
// 1366x660.
TEST_F(ConfigDialogTest, APageTooLargeForTheScreenScrollsAndStillResets) {
	addRecordingPage(1000, QStringLiteral("Huge"), QSize(1200, 900));
	addRecordingPage(2000, QStringLiteral("Small"));
	state->settings.restrict_to_tcp = true;
	openDialog();
	QStackedWidget *stack = control< QStackedWidget >("qswPages");
	auto *scroll = qobject_cast< QScrollArea * >(stack->widget(0));
	ASSERT_NE(scroll, nullptr);
	EXPECT_EQ(scroll->widget()->objectName(), QStringLiteral("Huge"));
	EXPECT_EQ(qobject_cast< QScrollArea * >(stack->widget(1)), nullptr);
	click(pageButton(QDialogButtonBox::RestoreDefaults));
	EXPECT_FALSE(box("Huge")->isChecked());
	EXPECT_LE(dialog->width(), 1366);
	EXPECT_LE(dialog->height(), 660);
}

TEST_F(ConfigDialogTest, KeyboardSelectionChangesThePageAndTheTabChain) {
	addRecordingPage(1000, QStringLiteral("One"));
	addRecordingPage(2000, QStringLiteral("Two"));
	openDialog();
	// The dialog is made the active window so QApplication::focusWidget reports focus inside it.
	QApplication::setActiveWindow(dialog.get());
	QListWidget *list = control< QListWidget >("qlwIcons");
	ASSERT_EQ(QApplication::focusWidget(), list) << "the category list has the focus at first";
	// Presses Tab on a widget and returns whichever widget then has the focus.
	auto tabFrom = [](QWidget *from) {
		QTest::keyClick(from, Qt::Key_Tab);
		return QApplication::focusWidget();
	};
	// The chain runs from the list to the current page's controls, then Reset, Restore Defaults,
	// the restore-all button, Apply, Cancel, OK and back to the list. Moving to page Two with
	// Key_Down moves the chain onto Two's box.
	EXPECT_EQ(tabFrom(list), box("One"));
	list->setFocus();
	QTest::keyClick(list, Qt::Key_Down);
	EXPECT_EQ(control< QStackedWidget >("qswPages")->currentWidget()->objectName(), QStringLiteral("Two"));
	EXPECT_EQ(tabFrom(list), box("Two"));
	EXPECT_EQ(tabFrom(box("Two")), pageButton(QDialogButtonBox::Reset));
	EXPECT_EQ(tabFrom(pageButton(QDialogButtonBox::Reset)), pageButton(QDialogButtonBox::RestoreDefaults));
	QWidget *all = tabFrom(pageButton(QDialogButtonBox::RestoreDefaults));
	EXPECT_EQ(all, control< QPushButton >("restoreAllButton"));
	EXPECT_EQ(tabFrom(all), dialogButton(QDialogButtonBox::Apply));
	EXPECT_EQ(tabFrom(dialogButton(QDialogButtonBox::Apply)), dialogButton(QDialogButtonBox::Cancel));
	EXPECT_EQ(tabFrom(dialogButton(QDialogButtonBox::Cancel)), dialogButton(QDialogButtonBox::Ok));
	EXPECT_EQ(tabFrom(dialogButton(QDialogButtonBox::Ok)), list);
}

// DRENOT_TEST_MACHINE_SETTINGS points to an INI file holding one ASIO driver entry. Its CLSID is
// the upper-case form of the class the fake driver registers. With a driver found, the ASIO page
// is listed between the priorities 1300 and 4000 and disappears once the backend is destroyed.
TEST_F(ConfigDialogTest, TheAsioPageAppearsWhenItsBackendFindsADriver) {
	const QString fakeClass = QStringLiteral("{0b5e6f7a-1c2d-4e3f-8a9b-0c1d2e3f4a5b}");
	env.set("DRENOT_TEST_MACHINE_SETTINGS", env.path(QStringLiteral("machine.ini")).toUtf8());
	{
		QSettings ini(env.path(QStringLiteral("machine.ini")), QSettings::IniFormat);
		ini.setValue(QStringLiteral("Software/ASIO/Fake Card/CLSID"), fakeClass.toUpper());
	}
	FakeAsioDriverClass fake{fakeClass};
	addRecordingPage(1300, QStringLiteral("Network"));
	addRecordingPage(4000, QStringLiteral("Messages"));
	ASIOInit init(&ASIOConfig::registerPage);
	init.initialize();
	ASSERT_TRUE(init.registered());
	openDialog();
	EXPECT_EQ(listedTitles(),
	          QStringList({QStringLiteral("Network"), QStringLiteral("ASIO"), QStringLiteral("Messages")}));
	// The dialog is destroyed before the backend, so no ASIO page is alive when its registration
	// goes.
	dialog.reset();
	init.destroy();
	openDialog();
	EXPECT_EQ(listedTitles(), QStringList({QStringLiteral("Network"), QStringLiteral("Messages")}));
}

} // namespace
