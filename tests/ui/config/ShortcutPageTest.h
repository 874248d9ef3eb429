#ifndef DRENOT_TESTS_UI_CONFIG_SHORTCUTPAGETEST_H_
#define DRENOT_TESTS_UI_CONFIG_SHORTCUTPAGETEST_H_

#include "ConfigPageTest.h"

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/ModelLifetime.h"
#include "platform/RawInput.h"
#include "settings/ChannelTarget.h"
#include "settings/InputTypes.h"
#include "settings/ShortcutTarget.h"
#include "shortcuts/GlobalShortcut.h"
#include "shortcuts/GlobalShortcutWin.h"
#include "storage/Database.h"
#include "ui/config/GlobalShortcutConfig.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

inline QVariant keyButton(quint16 scanCode) {
	return QVariant::fromValue(InputKeyboard(false, scanCode));
}

inline Shortcut binding(int index, QList< QVariant > buttons = {}, QVariant data = QVariant(), bool suppress = false) {
	Shortcut shortcut;
	shortcut.index = index;
	shortcut.buttons = std::move(buttons);
	shortcut.data = std::move(data);
	shortcut.suppress = suppress;
	return shortcut;
}

/// The Shortcuts page in a settings dialog over a running shortcut engine (fed through its raw-input
/// calls) whose bindings come from the live settings, as in the program. It has a few actions with
/// each kind of data, a server tree (Root, Lobby, Games) and a local database.
class ShortcutPageTest : public ConfigPageTest {
protected:
	void SetUp() override {
		ConfigPageTest::SetUp();
		registerInputMetaTypes();
		database = std::make_unique< Database >(QStringLiteral("shortcut-page"));
		GlobalShortcutEngine::setFactory([] {
			GlobalShortcutWin::Config config;
			config.services.bindings = [] {
				return g_globalState ? g_globalState->settings.shortcuts : QList< Shortcut >();
			};
			return new GlobalShortcutWin(config);
		});
		addAction(1, "Push-to-Talk");
		addAction(3, "Mute Self", 0);
		addAction(9, "toggle minimal");
		addAction(12, "Whisper/Shout", QVariant::fromValue(ShortcutTarget()));
		addAction(19, "Send Text Message", QString());
		addAction(23, "Listen to Channel", QVariant::fromValue(ChannelTarget(0)));

		root = Channel::add(0, QStringLiteral("Server"));
		lobby = Channel::add(1, QStringLiteral("Lobby"));
		games = Channel::add(2, QStringLiteral("Games"));
		root->addChannel(lobby);
		root->addChannel(games);

		services.database = [this] { return database.get(); };
		services.sessionId = [this] { return sessionId; };
		services.synchronizedServerDigest = [this] { return serverDigest; };
		registerPage(1200, [this](Settings &settings) -> ConfigWidget * {
			return new GlobalShortcutConfig(settings, services);
		});
	}
	void TearDown() override {
		dialog.reset();
		for (ClientUser *user : ClientUser::all()) {
			ClientUser::destroy(user);
		}
		Channel::destroy(root);
		ModelLifetime::deleteReleased();
		actions.clear();
		GlobalShortcutEngine::setFactory(nullptr);
		database.reset();
		ConfigPageTest::TearDown();
	}

	GlobalShortcut *addAction(int index, const char *name, QVariant data = QVariant()) {
		actions.push_back(std::make_unique< GlobalShortcut >(nullptr, index, QLatin1String(name), std::move(data)));
		GlobalShortcut *action = actions.back().get();
		QObject::connect(action, &GlobalShortcut::triggered, action, [this, index](bool down, const QVariant &) {
			fired << QStringLiteral("%1%2").arg(index).arg(down ? '+' : '-');
		});
		return action;
	}

	ClientUser *addUser(std::uint32_t session, const char *name, const char *hash) {
		ClientUser *user = ClientUser::add(session, nullptr);
		user->name = QLatin1String(name);
		user->hash = QLatin1String(hash);
		return user;
	}

	/// Opens the settings dialog on the Shortcuts page.
	void openPage() {
		openDialog();
		QApplication::setActiveWindow(dialog.get());
		EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get(), 2000));
		selectPage(QStringLiteral("Shortcuts"));
	}

	/// Clicks a check box on its indicator, as a user does.
	void toggle(const char *name) {
		QAbstractButton *box = control< QAbstractButton >(name);
		QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
	}

	/// Opens the editor of a cell as the user does with F2 on it.
	void editCell(int row, int column) {
		const QModelIndex cell = tree()->model()->index(row, column);
		tree()->setCurrentIndex(cell);
		QTest::keyClick(tree(), Qt::Key_F2);
	}

	/// The user moves on to no cell: the open editor gives its value to the cell and closes.
	void leaveCell() {
		tree()->setCurrentItem(nullptr);
		QCoreApplication::processEvents();
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	}

	QTreeWidget *tree() { return control< QTreeWidget >("qtwShortcuts"); }

	/// The text the tree shows in a cell.
	QString shown(int row, int column) {
		QTreeWidget *view = tree();
		auto *delegate = qobject_cast< QStyledItemDelegate * >(view->itemDelegate());
		return delegate->displayText(view->topLevelItem(row)->data(column, Qt::DisplayRole), QLocale());
	}

	QStringList shownColumn(int column) {
		QStringList texts;
		for (int row = 0; row < tree()->topLevelItemCount(); ++row) {
			texts << shown(row, column);
		}
		return texts;
	}

	/// Presses and releases a key as the input reader hands it to the engine.
	void key(quint16 scanCode, bool down) {
		RawKeyboard keyboard;
		keyboard.makeCode = scanCode;
		keyboard.flags = down ? RI_KEY_MAKE : RI_KEY_BREAK;
		static_cast< GlobalShortcutWin * >(GlobalShortcutEngine::engine)->handleKeyboard(keyboard);
	}

	bool waitFor(const std::function< bool() > &done, int milliseconds = 10000) {
		QElapsedTimer timer;
		timer.start();
		while (!done() && timer.elapsed() < milliseconds) {
			QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
		}
		return done();
	}

	std::unique_ptr< Database > database;
	std::vector< std::unique_ptr< GlobalShortcut > > actions;
	QStringList fired;
	Channel *root = nullptr;
	Channel *lobby = nullptr;
	Channel *games = nullptr;
	unsigned int sessionId = 0;
	QByteArray serverDigest;
	ShortcutServices services;
};

#endif
