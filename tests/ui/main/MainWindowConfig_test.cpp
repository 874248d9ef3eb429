/*
 * Drives the settings dialog of a real test main window from the Configure menu and checks what
 * OK, Apply and Cancel leave behind in the live settings, the window, the settings file and the
 * message-box log. SetUp builds and shows the window, registers the general config pages with a
 * callback that toggles both dock title bars, and deletes the settings file. TearDown releases the
 * pages, then the window. Each test hands its dialog work to openSettings, which schedules that
 * work to run inside the modal loop the menu action starts.
 */
#include "MainWindowFixture.h"

#include "settings/Settings.h"
#include "shortcuts/GlobalShortcut.h"
#include "support/JsonLines.h"
#include "ui/config/ConfigDialog.h"
#include "ui/config/ConfigPages.h"
#include "ui/main/DockTitleBar.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// Opens the settings dialog through the Configure menu of a real window and works it while it runs
/// modally.
class MainWindowConfigTest : public MainWindowFixture {
protected:
	void SetUp() override {
		MainWindowFixture::SetUp();
		env.set("DRENOT_TEST_CREDENTIAL_STORE", "memory");
		// The tests read this JSON-lines log to learn which message boxes came up and which answer
		// each one got.
		env.set("DRENOT_TEST_MESSAGEBOX_LOG", env.path(QStringLiteral("boxes.jsonl")).toUtf8());
		window = std::make_unique< TestMainWindow >();
		// Cleared again in TearDown before the window is destroyed, so the state never points at a
		// deleted window.
		state->mainWindow = window.get();
		window->show();
		LookConfigServices services;
		// The pages call this when the layout is applied; it captures this, so the pages must not
		// outlive the fixture.
		services.setDockTitleBarsEnabled = [this](bool enabled) {
			window->logDockTitleBar->setEnabled(enabled);
			window->chatDockTitleBar->setEnabled(enabled);
		};
		pages = registerGeneralConfigPages(services);
		// Only what the dialog writes counts below.
		QFile::remove(state->settings.settingsLocation);
	}
	void TearDown() override {
		// Dropped first because the registered services reach into the window through the captured
		// fixture.
		pages.clear();
		state->mainWindow = nullptr;
		window.reset();
		MainWindowFixture::TearDown();
	}

	/// Chooses Configure > Settings and runs work on the dialog once it is shown; returns when the
	/// dialog has closed.
	void openSettings(const std::function< void(ConfigDialog &) > &work) {
		bool worked = false;
		// Posted before the action is triggered: trigger blocks in the dialog's modal loop, that
		// loop runs this timer, and by then the dialog is the active modal widget. The references
		// stay valid because openSettings does not return until the dialog has closed. A failed
		// ASSERT only leaves the lambda, so worked stays false and the check after trigger reports
		// it.
		QTimer::singleShot(0, window.get(), [&] {
			auto *dialog = qobject_cast< ConfigDialog * >(QApplication::activeModalWidget());
			ASSERT_NE(dialog, nullptr) << "the settings dialog runs modally";
			EXPECT_TRUE(state->inConfigDialog);
			worked = true;
			work(*dialog);
			// Work that did not close the dialog is ended with reject, so trigger returns and the
			// test cannot hang.
			if (dialog->isVisible()) {
				dialog->reject();
			}
		});
		QAction *settings = nullptr;
		// There is no break, so if two actions share the name, the last one is used.
		for (QAction *action : window->qmConfig->actions()) {
			if (action->objectName() == QLatin1String("qaConfigDialog")) {
				settings = action;
			}
		}
		ASSERT_NE(settings, nullptr) << "Configure > Settings";
		settings->trigger();
		EXPECT_TRUE(worked);
		EXPECT_FALSE(state->inConfigDialog);
	}

	static void selectPage(ConfigDialog &dialog, const QString &title) {
		QListWidget *list = dialog.findChild< QListWidget * >(QStringLiteral("qlwIcons"));
		// An unknown title gives a null item, which clears the current page instead of failing
		// here.
		list->setCurrentItem(list->findItems(title, Qt::MatchExactly).value(0));
	}
	static QPushButton *button(ConfigDialog &dialog, QDialogButtonBox::StandardButton which) {
		return dialog.findChild< QDialogButtonBox * >(QStringLiteral("dialogButtonBox"))->button(which);
	}
	template < typename T > static T *child(ConfigDialog &dialog, const char *name) {
		return dialog.findChild< T * >(QLatin1String(name));
	}
	QByteArray settingsFile() const {
		QFile file(state->settings.settingsLocation);
		// A missing file yields an empty array, which parses to an empty object, so every
		// saved-value check then reads false.
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
	}

	std::unique_ptr< TestMainWindow > window;
	ConfigPageRegistrations pages;
};

TEST_F(MainWindowConfigTest, OKKeepsAMuteMadeMeanwhileAndSavesTheFile) {
	ASSERT_FALSE(state->settings.mute);
	openSettings([this](ConfigDialog &dialog) {
		// Three pages come from registerGeneralConfigPages in SetUp.
		EXPECT_EQ(dialog.findChild< QListWidget * >(QStringLiteral("qlwIcons"))->count(), 3);
		selectPage(dialog, QStringLiteral("Network"));
		QCheckBox *tcp = child< QCheckBox >(dialog, "qcbTcpMode");
		// The click lands 6 pixels from the left edge at half the height, so it hits the left end
		// of the check box.
		QTest::mouseClick(tcp, Qt::LeftButton, Qt::NoModifier, QPoint(6, tcp->height() / 2));
		// The mute shortcut is pressed while the dialog is open.
		GlobalShortcutEngine::engine->shortcut(3)->fire(true, QVariant(0));
		// The mute is made after the dialog has loaded its copy of the settings; OK must not undo
		// it.
		ASSERT_TRUE(state->settings.mute);
		QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
	});
	EXPECT_TRUE(state->settings.restrict_to_tcp);
	EXPECT_TRUE(state->settings.mute) << "the mute stays";
	EXPECT_TRUE(window->qaAudioMute->isChecked());
	const QJsonObject saved = QJsonDocument::fromJson(settingsFile()).object();
	EXPECT_TRUE(saved.value(QStringLiteral("network")).toObject().value(QStringLiteral("restrict_to_tcp")).toBool());
	EXPECT_TRUE(saved.value(QStringLiteral("audio")).toObject().value(QStringLiteral("mute")).toBool());
	// An empty log shows that the TCP change alone asked for no restart.
	EXPECT_TRUE(readJsonLines(env.path(QStringLiteral("boxes.jsonl"))).isEmpty()) << "no restart question";
}

TEST_F(MainWindowConfigTest, ApplyChangesTheWindowWithoutSavingAndCancelKeepsIt) {
	openSettings([this](ConfigDialog &dialog) {
		selectPage(dialog, QStringLiteral("User Interface"));
		child< QAbstractButton >(dialog, "qrbLCustom")->click();
		QTest::mouseClick(button(dialog, QDialogButtonBox::Apply), Qt::LeftButton);
		// Apply has already pushed the layout through the title-bar callback while the dialog is
		// still open.
		EXPECT_TRUE(window->logDockTitleBar->isEnabled()) << "the custom layout unlocks the dock title bars";
		child< QAbstractButton >(dialog, "qrbLClassic")->click();
		QTest::mouseClick(button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
	});
	// Cancel throws away the later Classic choice but not what Apply had already set.
	EXPECT_EQ(state->settings.window_layout, Settings::WindowLayout::Custom);
	EXPECT_FALSE(QFile::exists(state->settings.settingsLocation)) << "neither Apply nor Cancel saves";
}

TEST_F(MainWindowConfigTest, ARestartOnlyChangeAsksToRestartAfterOK) {
	openSettings([](ConfigDialog &dialog) {
		selectPage(dialog, QStringLiteral("User Interface"));
		child< QAbstractButton >(dialog, "qcbUsersTop")->click();
		QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
	});
	const QList< QJsonObject > boxes = readJsonLines(env.path(QStringLiteral("boxes.jsonl")));
	// Exactly one box: the restart question, asked after OK.
	ASSERT_EQ(boxes.size(), 1);
	EXPECT_EQ(boxes[0].value(QStringLiteral("title")).toString(), QStringLiteral("Restart Drenot?"));
	EXPECT_EQ(boxes[0].value(QStringLiteral("text")).toString(),
	          QStringLiteral("Some settings will only apply after a restart of Drenot. Restart Drenot now?"));
	// The log records the No answer, and the two checks below confirm that it neither closes the
	// window nor marks a restart.
	EXPECT_EQ(boxes[0].value(QStringLiteral("answer")).toString(), QStringLiteral("no"));
	EXPECT_TRUE(window->isVisible()) << "answering No keeps the window";
	EXPECT_FALSE(window->restartOnQuit);
}

} // namespace
