#ifndef DRENOT_UI_LOG_SEARCHDIALOG_H_
#define DRENOT_UI_LOG_SEARCHDIALOG_H_

#include "settings/SearchActions.h"
#include "ui/log/SearchDialogForm.h"
#include "ui/widgets/WidgetStyleWrapper.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class Channel;
class GlobalState;
class SearchWindowHost;
class QTextDocument;

namespace Search {

/// What a result is.
enum class SearchType { User = 0, Channel = 1 };

/// One match of a search.
struct SearchResult {
	/// Where in the name the match begins, and its length, in UTF-16 code units.
	int begin = 0;
	int length = 0;
	SearchType type = SearchType::User;
	/// The user's or channel's name as it was searched.
	QString fullText;
	/// The channel path (`channelHierarchyText`): of the user's channel, or of a channel's parents.
	QString channelHierarchy;

	/// The longer match first, then the earlier one, then by name and by path (UTF-16 code units),
	/// users before channels.
	bool operator<(const SearchResult &other) const;
};

/// The names of the channel (when includeSelf) and its ancestors, from the root down, joined by
/// separator; empty for the root without itself. GUI thread.
QString channelHierarchyText(const Channel &channel, bool includeSelf, const QString &separator);

/// A search term as the options read it: a plain text or a regular expression, with or without
/// regard to case.
class SearchTerm {
public:
	SearchTerm(const QString &term, bool regularExpression, bool caseSensitive);
	/// False for a regular expression that does not compile.
	bool isValid() const;
	/// The first match in name as (start, length); none when there is no match or it is empty.
	std::optional< std::pair< int, int > > match(const QString &name) const;

private:
	QString m_term;
	bool m_regularExpression;
	Qt::CaseSensitivity m_case;
	QRegularExpression m_expression;
};

/// A row of the result list: the result and the session or channel id it stands for. Column 1
/// shows the name with the match in bold and the path below it, both escaped.
class SearchResultItem : public QTreeWidgetItem {
public:
	SearchResultItem(const SearchResult &result, unsigned int id);

	const SearchResult &result() const { return m_result; }
	unsigned int id() const { return m_id; }

	/// The role of column 1 that holds the path, as rich text.
	static constexpr int HierarchyRole = Qt::UserRole + 1;

private:
	SearchResult m_result;
	unsigned int m_id;
};

/// The result list: rows are re-laid out when the width changes (their heights depend on it), and
/// Up and Down land on column 1, whose text screen readers speak.
class SearchDialogTree : public QTreeWidget {
	Q_OBJECT
public:
	using QTreeWidget::QTreeWidget;

protected:
	void resizeEvent(QResizeEvent *event) override;
	QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};

/// Draws a result as two rich-text lines, the name and, smaller and wrapped, its path.
class SearchDialogItemDelegate : public QStyledItemDelegate {
	Q_OBJECT
public:
	using QStyledItemDelegate::QStyledItemDelegate;

	void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
	QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
	void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
	/// Prepares the name document and the path document for the option's rectangle and loads the
	/// row's texts into them.
	static void setupDocuments(QTextDocument &name, QTextDocument &hierarchy, const QStyleOptionViewItem &option,
	                           const QModelIndex &index);
};

/// The window that finds users and channels of the connected server by name as one types, ranks the
/// matches, selects the chosen one in the main window's user tree and joins it on activation.
/// GUI thread only.
class SearchDialog : public QWidget, public Ui::SearchDialog, public SearchActions {
	Q_OBJECT
	Q_DISABLE_COPY(SearchDialog)

public:
	/// state gives the settings (the options are stored there), the session and the connection, and
	/// must outlive the window; host is the main window's side, null when there is none.
	SearchDialog(GlobalState &state, std::unique_ptr< SearchWindowHost > host, QWidget *parent = nullptr);
	~SearchDialog() override;

	/// The top-level result rows, in order.
	QList< SearchResultItem * > results() const;

public slots:
	void search(const QString &term);
	void searchAgain();
	void clearSearchResults();
	void on_searchField_textChanged(const QString &text);
	void on_searchField_returnPressed();
	void on_toggleOptions_clicked();
	void on_userOption_clicked(bool checked);
	void on_channelOption_clicked(bool checked);
	void on_caseSensitiveOption_clicked(bool checked);
	void on_regexOption_clicked(bool checked);
	void on_searchResultTree_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
	void on_searchResultTree_itemActivated(QTreeWidgetItem *item, int column);
	/// A connection finished its start: the last search runs again.
	void on_serverConnectionSynchronized();
	void on_serverDisconnected();
	/// The user left: its row goes.
	void on_clientDisconnected(unsigned int session);
	/// The channel was removed: its row goes.
	void on_channelRemoved(unsigned int channelId);

protected:
	void keyPressEvent(QKeyEvent *event) override;
	void contextMenuEvent(QContextMenuEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	void connectForm();
	void followConnection();
	void removeFirstResult(SearchType type, unsigned int id);

	GlobalState &m_state;
	std::unique_ptr< SearchWindowHost > m_host;
	WidgetStyleWrapper m_searchFieldStyle;
	std::unique_ptr< SearchDialogItemDelegate > m_delegate;
};

} // namespace Search

#endif
