// A binding made on the Shortcuts page of the settings dialog, opened from the Configure menu of a
// real window: saved to the settings file and pressed at once through the shortcut engine.

#include "MainWindowFixture.h"

#include "platform/RawInput.h"
#include "settings/InputTypes.h"
#include "shortcuts/GlobalShortcut.h"
#include "shortcuts/GlobalShortcutWin.h"
#include "ui/config/ConfigDialog.h"
#include "ui/config/ConfigPages.h"
#include "ui/config/ShortcutEditors.h"
#include "ui/widgets/GlobalShortcutButtons.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The scan code the user presses for the new binding, both while capturing and afterwards.
constexpr quint16 kF9 = 0x43;

class MainWindowShortcutPageTest : public MainWindowFixture {
protected:
	void SetUp() override {
		MainWindowFixture::SetUp();
		// Virtual audio devices and an in-memory credential store for the window and the settings
		// dialog.
		env.set("DRENOT_AUDIO_DEVICES", "virtual");
		env.set("DRENOT_TEST_CREDENTIAL_STORE", "memory");
		GlobalShortcutEngine::setFactory([] {
			GlobalShortcutWin::Config config;
			config.services.bindings = [] { return g_globalState->settings.shortcuts; };
			return new GlobalShortcutWin(config);
		});
		// The window is shown and set as the global main window before the config pages are
		// registered.
		window = std::make_unique< TestMainWindow >();
		state->mainWindow = window.get();
		window->show();
		// The general pages plus the shortcut page, whose database is read from the global state
		// each time it is asked for.
		pages = registerGeneralConfigPages(LookConfigServices());
		ShortcutServices services;
		services.database = [] { return g_globalState->database; };
		for (auto &registration : registerShortcutConfigPage(services)) {
			pages.push_back(std::move(registration));
		}
	}
	void TearDown() override {
		// Torn down in reverse order: the pages first, then the window is unset globally before it
		// is destroyed, then the engine factory is cleared.
		pages.clear();
		state->mainWindow = nullptr;
		window.reset();
		GlobalShortcutEngine::setFactory(nullptr);
		MainWindowFixture::TearDown();
	}

	void key(quint16 scanCode, bool down) {
		RawKeyboard keyboard;
		keyboard.makeCode = scanCode;
		keyboard.flags = down ? RI_KEY_MAKE : RI_KEY_BREAK;
		static_cast< GlobalShortcutWin * >(GlobalShortcutEngine::engine)->handleKeyboard(keyboard);
	}
	// Runs the event loop until done holds or the time runs out, then returns done's final value,
	// so a success on the last pass still counts.
	static bool waitFor(const std::function< bool() > &done, int milliseconds = 10000) {
		QElapsedTimer timer;
		timer.start();
		while (!done() && timer.elapsed() < milliseconds) {
			QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
		}
		return done();
	}
	/// Opens a cell's editor as the user does with F2 on it.
	static void editCell(QTreeWidget *tree, int row, int column) {
		tree->setCurrentIndex(tree->model()->index(row, column));
		QTest::keyClick(tree, Qt::Key_F2);
	}

	std::unique_ptr< TestMainWindow > window;
	ConfigPageRegistrations pages;
};

TEST_F(MainWindowShortcutPageTest, ABindingMadeOnThePageIsSavedAndPressedAtOnce) {
	bool worked = false;
	// settings->trigger below opens the dialog modally and blocks, so this timer fires inside the
	// dialog's loop. An ASSERT in here only leaves the lambda, which is why worked tells the test
	// whether the lambda ran.
	QTimer::singleShot(0, window.get(), [&] {
		auto *dialog = qobject_cast< ConfigDialog * >(QApplication::activeModalWidget());
		ASSERT_NE(dialog, nullptr);
		worked = true;
		QListWidget *list = dialog->findChild< QListWidget * >(QStringLiteral("qlwIcons"));
		// Switches to the Shortcuts page through its entry in the icon list.
		list->setCurrentItem(list->findItems(QStringLiteral("Shortcuts"), Qt::MatchExactly).value(0));
		auto *tree = dialog->findChild< QTreeWidget * >(QStringLiteral("qtwShortcuts"));
		ASSERT_NE(tree, nullptr);
		QTest::mouseClick(dialog->findChild< QPushButton * >(QStringLiteral("qpbAdd")), Qt::LeftButton);
		ASSERT_EQ(tree->topLevelItemCount(), 1);

		editCell(tree, 0, 0);
		auto *chooser = tree->viewport()->findChild< ShortcutActionWidget * >();
		ASSERT_NE(chooser, nullptr);
		chooser->comboBox()->setCurrentIndex(chooser->comboBox()->findText(QStringLiteral("Push-to-Talk")));
		// Tab leaves the editor, which commits the chosen action.
		QTest::keyClick(chooser, Qt::Key_Tab);

		// The buttons are captured from the engine while the user holds them.
		editCell(tree, 0, 2);
		auto *buttons = tree->viewport()->findChild< GlobalShortcutButtons * >();
		ASSERT_NE(buttons, nullptr);
		QTest::mouseClick(buttons->findChild< QPushButton * >(QStringLiteral("addButton")), Qt::LeftButton);
		// A short pause so the capture is running before the key arrives.
		QTest::qWait(150);
		// F9 goes through the engine, which hands the held key to the button editor.
		key(kF9, true);
		key(kF9, false);
		ASSERT_TRUE(waitFor([&] {
			// Either a listed button or a row in the editor's tree counts as a capture.
			return !buttons->buttons().isEmpty() || buttons->findChild< QTreeWidget * >()->topLevelItemCount() > 0;
		}));
		buttons->findChild< QDialogButtonBox * >(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
		// The row's third column must then hold exactly one button.
		ASSERT_TRUE(waitFor([&] { return tree->topLevelItem(0)->data(2, Qt::DisplayRole).toList().size() == 1; }));

		QTest::mouseClick(
		    dialog->findChild< QDialogButtonBox * >(QStringLiteral("dialogButtonBox"))->button(QDialogButtonBox::Ok),
		    Qt::LeftButton);
	});
	QAction *settings = window->findChild< QAction * >(QStringLiteral("qaConfigDialog"));
	ASSERT_NE(settings, nullptr) << "Configure > Settings";
	ASSERT_TRUE(window->qmConfig->actions().contains(settings));
	// Returns only after the dialog has closed.
	settings->trigger();
	ASSERT_TRUE(worked);

	ASSERT_EQ(state->settings.shortcuts.size(), 1);
	// Push-to-Talk is stored as index 1.
	EXPECT_EQ(state->settings.shortcuts.first().index, 1);
	EXPECT_EQ(state->settings.shortcuts.first().buttons, QVariantList{QVariant::fromValue(InputKeyboard(false, kF9))});
	QFile file(state->settings.settingsLocation);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	// The settings file keeps the bindings under shortcuts.defined.
	const QJsonArray defined = QJsonDocument::fromJson(file.readAll())
	                               .object()
	                               .value(QStringLiteral("shortcuts"))
	                               .toObject()
	                               .value(QStringLiteral("defined"))
	                               .toArray();
	ASSERT_EQ(defined.size(), 1);
	EXPECT_EQ(defined.first().toObject().value(QStringLiteral("index")).toInt(), 1);

	const int pressesBefore = state->pushToTalkCount;
	key(kF9, true);
	// The new binding works at once: holding F9 raises the push-to-talk count, and releasing it
	// brings the count back.
	EXPECT_TRUE(waitFor([&] { return state->pushToTalkCount > pressesBefore; })) << "push-to-talk is held";
	key(kF9, false);
	EXPECT_TRUE(waitFor([&] { return state->pushToTalkCount == pressesBefore; })) << "and released";
}

} // namespace
