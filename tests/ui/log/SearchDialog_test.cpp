// The search window against a user tree of its own, with the main window's side played by a fake.

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/ModelLifetime.h"
#include "model/UserModel.h"
#include "model/UserTreeIcons.h"
#include "support/LoggingStateTest.h"
#include "ui/log/SearchDialog.h"
#include "ui/log/SearchWindowHost.h"

#include <QtGui/QTextDocumentFragment>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// Stands for the main window's signal of a finished session start.
class SyncSource : public QObject {
	Q_OBJECT
signals:
	void serverSynchronized();
};

class TreeState : public UserTreeViewState {
public:
	explicit TreeState(QTreeView &view) : m_view(view) {}
	QItemSelectionModel *selectionModel() const override { return m_view.selectionModel(); }
	bool isExpanded(const QModelIndex &index) const override { return m_view.isExpanded(index); }

private:
	QTreeView &m_view;
};

/// What the search window asked of the main window.
struct HostRecord {
	QList< QPointer< ClientUser > > contextUsers;
	QList< QPointer< Channel > > contextChannels;
	QList< QPoint > menus;
};

class FakeHost : public SearchWindowHost {
public:
	FakeHost(SyncSource &sync, QAction &action, QTreeView &tree, UserModel &model, HostRecord &record)
	    : m_sync(sync), m_action(action), m_tree(tree), m_model(model), m_record(record) {}

	QObject *window() const override { return &m_sync; }
	QAction *searchAction() const override { return &m_action; }
	QAbstractItemView *userTree() const override { return &m_tree; }
	UserModel *userModel() const override { return &m_model; }
	void setContextUser(ClientUser *user) override { m_record.contextUsers << user; }
	void setContextChannel(Channel *channel) override { m_record.contextChannels << channel; }
	void openTreeContextMenu(const QPoint &globalPos) override { m_record.menus << globalPos; }

private:
	SyncSource &m_sync;
	QAction &m_action;
	QTreeView &m_tree;
	UserModel &m_model;
	HostRecord &m_record;
};

/// A server of channels Root > Lobby > Quiet corner, Root > Games, and users in them.
class SearchDialogTest : public LoggingStateTest {
protected:
	void SetUp() override {
		LoggingStateTest::SetUp();
		registerUserTreeIcons();
		root = Channel::add(0, QStringLiteral("Root"));
		model = std::make_unique< UserModel >(*state);
		tree.setModel(model.get());
		treeState = std::make_unique< TreeState >(tree);
		model->setViewState(treeState.get());
		lobby = model->addChannel(1, root, QStringLiteral("Lobby"));
		games = model->addChannel(2, root, QStringLiteral("Games"));
		corner = model->addChannel(3, lobby, QStringLiteral("Quiet corner"));
		addUser(1, "me", lobby);
		state->sessionId = 1;
		state->settings.channel_name_separator = QStringLiteral("/");
		dialog = std::make_unique< Search::SearchDialog >(
		    *state, std::make_unique< FakeHost >(sync, searchAction, tree, *model, record));
	}
	void TearDown() override {
		dialog.reset();
		model.reset();
		Channel::destroy(root);
		ModelLifetime::deleteReleased();
		LoggingStateTest::TearDown();
	}

	ClientUser *addUser(unsigned int session, const char *name, Channel *in) {
		ClientUser *user = model->addUser(session, QString::fromUtf8(name));
		model->moveUser(user, in);
		return user;
	}

	/// The rows as "name @ path", the name as the row shows it.
	QStringList rows() const {
		QStringList shown;
		for (const Search::SearchResultItem *row : dialog->results()) {
			const QString name =
			    QTextDocumentFragment::fromHtml(row->data(1, Qt::DisplayRole).toString()).toPlainText();
			const QString path =
			    QTextDocumentFragment::fromHtml(row->data(1, Search::SearchResultItem::HierarchyRole).toString())
			        .toPlainText();
			shown << QStringLiteral("%1 @ %2").arg(name, path);
		}
		return shown;
	}

	void type(const QString &text) {
		dialog->searchField->clear();
		QTest::keyClicks(dialog->searchField, text);
	}

	bool fieldIsRed() const { return dialog->searchField->styleSheet().contains(QLatin1String("#fc5555")); }

	QTreeView tree;
	std::unique_ptr< UserModel > model;
	std::unique_ptr< TreeState > treeState;
	SyncSource sync;
	QAction searchAction{nullptr};
	HostRecord record;
	Channel *root = nullptr;
	Channel *lobby = nullptr;
	Channel *games = nullptr;
	Channel *corner = nullptr;
	std::unique_ptr< Search::SearchDialog > dialog;
};

TEST(SearchResultTest, RankingByTable) {
	using Search::SearchResult;
	using Search::SearchType;
	struct Case {
		SearchResult first;
		SearchResult second;
	};
	const Case cases[] = {
	    // The longer match first, whatever comes after.
	    {{0, 3, SearchType::Channel, "zzz", "z"}, {0, 1, SearchType::User, "aaa", "a"}},
	    // Then the earlier match.
	    {{0, 2, SearchType::Channel, "zz", "z"}, {1, 2, SearchType::User, "azz", "a"}},
	    // Then the name in code-unit order: upper case before lower case, not by locale.
	    {{0, 1, SearchType::Channel, "Zed", "z"}, {0, 1, SearchType::User, "ada", "a"}},
	    {{0, 1, SearchType::Channel, "Zed", "z"}, {0, 1, SearchType::User, QStringLiteral("Çağrı"), "a"}},
	    // Then the path.
	    {{0, 1, SearchType::Channel, "ada", "Root/A"}, {0, 1, SearchType::User, "ada", "Root/B"}},
	    // Finally users before channels.
	    {{0, 1, SearchType::User, "ada", "Root"}, {0, 1, SearchType::Channel, "ada", "Root"}},
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(c.first < c.second) << c.first.fullText.toStdString() << " / " << c.second.fullText.toStdString();
		EXPECT_FALSE(c.second < c.first) << c.first.fullText.toStdString() << " / " << c.second.fullText.toStdString();
		EXPECT_FALSE(c.first < c.first);
	}
}

TEST_F(SearchDialogTest, ResultsAreRankedAsOneTypes) {
	addUser(2, "Xbob", games);
	addUser(3, "bobby", corner);
	addUser(4, "BOB", games);
	model->addChannel(5, games, QStringLiteral("bob"));
	type(QStringLiteral("bob"));
	// Equal match lengths: position 0 first, then by name (upper case first); the channel "bob"
	// follows the user at its place; paths from the root down, a channel's without itself.
	EXPECT_EQ(rows(), (QStringList{"BOB @ Root/Games", "bob @ Root/Games", "bobby @ Root/Lobby/Quiet corner",
	                               "Xbob @ Root/Games"}));
	// The match is the part in bold.
	EXPECT_EQ(dialog->results().at(3)->data(1, Qt::DisplayRole).toString(), QStringLiteral("X<b>bob</b>"));
	// Users carry the talk icon, channels none.
	EXPECT_FALSE(qvariant_cast< QIcon >(dialog->results().at(0)->data(0, Qt::DecorationRole)).isNull());
	EXPECT_TRUE(dialog->results().at(1)->data(0, Qt::DecorationRole).isNull());

	// Users Xbob, bobby and BOB; channels Root, Lobby, Quiet corner and bob.
	type(QStringLiteral("o"));
	EXPECT_EQ(rows().size(), 7) << rows().join('\n').toStdString();
	type(QString());
	EXPECT_TRUE(rows().isEmpty());
}

TEST_F(SearchDialogTest, OptionsChangeWhatIsFound) {
	addUser(2, "Anna", games);
	addUser(3, "hannah", games);
	addUser(4, "Bob", lobby);
	model->addChannel(5, games, QStringLiteral("Annex"));

	struct Case {
		const char *term;
		bool regex;
		bool caseSensitive;
		bool users;
		bool channels;
		QStringList names;
	};
	const Case cases[] = {
	    {"ann", false, false, true, true, {"Anna", "Annex", "hannah"}},
	    {"ann", false, true, true, true, {"hannah"}},
	    {"Ann", false, true, true, false, {"Anna"}},
	    {"Ann", false, false, false, true, {"Annex"}},
	    // A longer match of one name before a shorter one of another, whatever the names.
	    {"an+a|b", true, false, true, false, {"Anna", "hannah", "Bob"}},
	    {"^[a-c]", true, true, true, true, {}},
	    {"^[A-C]", true, true, true, true, {"Anna", "Annex", "Bob"}},
	    // A pattern that matches only the empty string finds nothing.
	    {"x*", true, false, true, true, {}},
	    {"h?ann", true, false, true, false, {"hannah", "Anna"}},
	    // Without the option the pattern is plain text.
	    {"an+a", false, false, true, true, {}},
	};
	for (const Case &c : cases) {
		const auto tick = [](QCheckBox *box, bool on) {
			if (box->isChecked() != on) {
				box->click();
			}
		};
		tick(dialog->regexOption, c.regex);
		tick(dialog->caseSensitiveOption, c.caseSensitive);
		tick(dialog->userOption, c.users);
		tick(dialog->channelOption, c.channels);
		type(QString::fromUtf8(c.term));
		QStringList names;
		for (const QString &row : rows()) {
			names << row.section(QStringLiteral(" @ "), 0, 0);
		}
		EXPECT_EQ(names, c.names) << c.term;
	}
	// The options are the settings', which keep the last case's choices.
	EXPECT_FALSE(state->settings.regex);
	EXPECT_FALSE(state->settings.case_sensitive);
	EXPECT_TRUE(state->settings.search_for_users);
	EXPECT_TRUE(state->settings.search_for_channels);
	dialog->searchOptionBox->setVisible(false);
	dialog->toggleOptions->click();
	EXPECT_TRUE(dialog->searchOptionBox->isVisibleTo(dialog.get()));
	EXPECT_TRUE(state->settings.display_search_options);
	dialog->toggleOptions->click();
	EXPECT_FALSE(dialog->searchOptionBox->isVisibleTo(dialog.get()));
	EXPECT_FALSE(state->settings.display_search_options);
}

TEST_F(SearchDialogTest, ABadExpressionTurnsTheFieldRedUntilTheTextChanges) {
	addUser(2, "a(b", games);
	dialog->regexOption->click();
	ASSERT_TRUE(state->settings.regex);
	type(QStringLiteral("a("));
	EXPECT_TRUE(fieldIsRed());
	EXPECT_TRUE(rows().isEmpty());
	// Unticking runs the plain search, but the field stays red.
	dialog->regexOption->click();
	EXPECT_EQ(rows(), QStringList{"a(b @ Root/Games"});
	EXPECT_TRUE(fieldIsRed());
	QTest::keyClick(dialog->searchField, Qt::Key_B);
	EXPECT_FALSE(fieldIsRed());
	EXPECT_EQ(rows(), QStringList{"a(b @ Root/Games"});
}

TEST_F(SearchDialogTest, KeysInTheFieldMoveThroughTheResultsAndEscapeCloses) {
	addUser(2, "ada", games);
	addUser(3, "adam", games);
	addUser(4, "adalet", lobby);
	dialog->show();
	ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
	type(QStringLiteral("ada"));
	ASSERT_EQ(dialog->results().size(), 3);
	const auto current = [&] {
		return dialog->results().indexOf(
		    static_cast< Search::SearchResultItem * >(dialog->searchResultTree->currentItem()));
	};
	QTest::keyClick(dialog->searchField, Qt::Key_Down);
	QApplication::processEvents();
	const int first = current();
	EXPECT_GE(first, 0);
	QTest::keyClick(dialog->searchField, Qt::Key_Down);
	QApplication::processEvents();
	EXPECT_EQ(current(), first + 1);
	// Each selected row becomes the main tree's current item.
	EXPECT_EQ(model->getSelectedUser(), ClientUser::get(dialog->results().at(current())->id()));
	QTest::keyClick(dialog->searchField, Qt::Key_Up);
	QTest::keyClick(dialog->searchField, Qt::Key_Up);
	QApplication::processEvents();
	// Up on the first row is swallowed: nothing moves and nothing comes back.
	QTest::keyClick(dialog->searchField, Qt::Key_Up);
	QApplication::processEvents();
	EXPECT_EQ(current(), 0);
	EXPECT_TRUE(dialog->searchField->hasFocus());
	// Other keys are the field's.
	EXPECT_EQ(dialog->searchField->text(), QStringLiteral("ada"));

	QTest::keyClick(dialog->searchField, Qt::Key_Escape);
	EXPECT_FALSE(dialog->isVisible());
	// Closed by the program, not minimised: field and list are empty.
	EXPECT_TRUE(dialog->searchField->text().isEmpty());
	EXPECT_TRUE(dialog->results().isEmpty());
}

TEST_F(SearchDialogTest, ReturnActivatesTheFirstRowAndCloses) {
	ClientUser *ada = addUser(2, "ada", games);
	dialog->show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
	type(QStringLiteral("ad"));
	ASSERT_EQ(dialog->searchResultTree->currentItem(), nullptr);
	QTest::keyClick(dialog->searchField, Qt::Key_Return);
	EXPECT_FALSE(dialog->isVisible());
	// The found user was the main window's context user while the action ran, then cleared.
	ASSERT_EQ(record.contextUsers.size(), 2);
	EXPECT_EQ(record.contextUsers.at(0), ada);
	EXPECT_EQ(record.contextUsers.at(1), nullptr);

	// A channel likewise.
	dialog->show();
	type(QStringLiteral("Gam"));
	QTest::keyClick(dialog->searchField, Qt::Key_Return);
	ASSERT_EQ(record.contextChannels.size(), 2);
	EXPECT_EQ(record.contextChannels.at(0), games);

	// A result whose user left meanwhile changes nothing, and the window still closes.
	dialog->show();
	type(QStringLiteral("ad"));
	dialog->searchResultTree->setCurrentItem(dialog->results().at(0));
	ASSERT_EQ(model->getSelectedUser(), ada);
	tree.setCurrentIndex(model->index(games));
	model->removeUser(ada);
	QTest::keyClick(dialog->searchField, Qt::Key_Return);
	EXPECT_FALSE(dialog->isVisible());
	EXPECT_EQ(record.contextUsers.size(), 2);
	EXPECT_EQ(record.contextChannels.size(), 2);
}

TEST_F(SearchDialogTest, RowsGoWithTheirUserOrChannelAndWithTheConnection) {
	addUser(2, "ada", games);
	addUser(3, "adam", games);
	model->addChannel(6, games, QStringLiteral("ada's room"));
	type(QStringLiteral("ada"));
	ASSERT_EQ(rows().size(), 3);
	// The main window tells the window once the model has let them go.
	model->removeUser(ClientUser::get(2));
	dialog->on_clientDisconnected(2);
	EXPECT_EQ(rows(), (QStringList{"ada's room @ Root/Games", "adam @ Root/Games"}));
	ASSERT_TRUE(model->removeChannel(Channel::get(6)));
	dialog->on_channelRemoved(6);
	EXPECT_EQ(rows(), QStringList{"adam @ Root/Games"});
	// An id that is there as the other kind stays.
	dialog->on_channelRemoved(3);
	EXPECT_EQ(rows().size(), 1);

	dialog->on_serverDisconnected();
	EXPECT_TRUE(rows().isEmpty());
	// Without a session nothing is found; once a session is synchronised the last search runs again.
	state->sessionId = 0;
	dialog->searchAgain();
	EXPECT_TRUE(rows().isEmpty());
	state->sessionId = 1;
	emit sync.serverSynchronized();
	EXPECT_EQ(rows(), QStringList{"adam @ Root/Games"});
}

TEST_F(SearchDialogTest, OutsideNamesAreShownAsText) {
	const QString names[] = {QStringLiteral("<img src=\"/dev/zero\">"), QStringLiteral("<b>x")};
	addUser(2, names[0].toUtf8().constData(), games);
	addUser(3, names[1].toUtf8().constData(), games);
	Channel *hostile = model->addChannel(7, games, QStringLiteral("<img src=\"file:///etc/hostname\">"));
	addUser(4, "inside", hostile);
	dialog->show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
	type(QStringLiteral("<"));
	const QStringList shown = rows();
	EXPECT_TRUE(shown.contains(names[0] + " @ Root/Games")) << shown.join('\n').toStdString();
	EXPECT_TRUE(shown.contains(names[1] + " @ Root/Games")) << shown.join('\n').toStdString();
	type(QStringLiteral("inside"));
	EXPECT_EQ(rows(), QStringList{"inside @ Root/Games/<img src=\"file:///etc/hostname\">"});
	for (const Search::SearchResultItem *row : dialog->results()) {
		EXPECT_FALSE(row->data(1, Qt::DisplayRole).toString().contains(QLatin1String("<img")));
		EXPECT_FALSE(row->data(1, Search::SearchResultItem::HierarchyRole).toString().contains(QLatin1String("<img")));
	}
	// Painting the rows loads nothing either (the documents refuse every resource).
	EXPECT_FALSE(dialog->searchResultTree->viewport()->grab().isNull());
}

TEST_F(SearchDialogTest, ARightClickOpensTheTreeMenuForTheFoundEntry) {
	ClientUser *ada = addUser(2, "ada", games);
	dialog->show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
	type(QStringLiteral("ada"));
	QWidget *viewport = dialog->searchResultTree->viewport();
	const QRect row = dialog->searchResultTree->visualItemRect(dialog->results().at(0));
	// No current row yet: a menu on empty space opens nothing.
	QContextMenuEvent nowhere(QContextMenuEvent::Mouse, QPoint(5, viewport->height() - 2),
	                          viewport->mapToGlobal(QPoint(5, viewport->height() - 2)));
	QApplication::sendEvent(viewport, &nowhere);
	EXPECT_TRUE(record.menus.isEmpty());

	QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, row.center());
	QContextMenuEvent menu(QContextMenuEvent::Mouse, row.center(), viewport->mapToGlobal(row.center()));
	QApplication::sendEvent(viewport, &menu);
	ASSERT_EQ(record.menus.size(), 1);
	EXPECT_EQ(record.menus.at(0), viewport->mapToGlobal(row.center()));
	EXPECT_EQ(model->getSelectedUser(), ada);
}

} // namespace

#include "SearchDialog_test.moc"
