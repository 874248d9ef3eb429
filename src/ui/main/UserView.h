#ifndef DRENOT_UI_MAIN_USERVIEW_H_
#define DRENOT_UI_MAIN_USERVIEW_H_

#include <QtCore/QHash>
#include <QtGui/QColor>
#include <QtWidgets/QTreeView>

#include <functional>

class Channel;
class ClientUser;
class UserDelegate;
class UserModel;

/// The tree view of the user tree model. Paints rows with a `UserDelegate` whose flag icons it sizes
/// from its font; a click on a row's comment icon shows the comment; double-click, Return or Enter
/// on a channel asks the server to move the local user there and on a user asks for a message
/// dialog; links clicked in a "What's This" text open as outside links; rows that the channel
/// filter removes are hidden after every data change (one pass over the tree for all the changes
/// of one turn of the event loop). The model's requests to expand or collapse channel rows are
/// carried out together once the event loop turns, too.
///
/// GUI thread only.
class UserView : public QTreeView {
	Q_OBJECT
	Q_DISABLE_COPY(UserView)
	Q_PROPERTY(QColor channelColor READ channelColor WRITE setChannelColor)
	Q_PROPERTY(double channelFontScale READ channelFontScale WRITE setChannelFontScale)

public:
	explicit UserView(QWidget *parent = nullptr);

	/// Sizes the flag icons from the font's height and repaints.
	void adjustIcons();

	QColor channelColor() const { return m_channelColor; }
	void setChannelColor(const QColor &color);
	double channelFontScale() const { return m_channelFontScale; }
	void setChannelFontScale(double scale);

	UserDelegate *delegate() const { return m_delegate; }

	/// Whether the row is expanded, or will be once the pending requests are carried out.
	bool isExpandedOrPending(const QModelIndex &index) const;
	/// Carries out the pending expansion requests first, so that they come before the rows this
	/// expands to show the index.
	void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

	/// Width of one flag icon column; the delegate's `iconTotalDimension`.
	int flagTotalDimension = 0;

	/// Opens a link clicked in a "What's This" text; the default applies the rules for outside links.
	std::function< void(const QUrl &) > linkOpener;

signals:
	/// A user row was activated: the window opens a dialog to send the user a text message.
	void textMessageRequested(ClientUser *user);

public slots:
	void nodeActivated(const QModelIndex &index);
	/// Applies the channel filter to the row and its whole subtree.
	void updateChannel(const QModelIndex &index);
	/// Expands (or collapses) the channel row once the event loop turns; of several requests for one
	/// channel in the meantime the last one holds. A row that is not a channel's changes at once.
	void requestExpanded(const QModelIndex &index, bool expanded);
	void requestExpand(const QModelIndex &index) { requestExpanded(index, true); }
	void requestCollapse(const QModelIndex &index) { requestExpanded(index, false); }

protected:
	bool event(QEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;
	void keyPressEvent(QKeyEvent *event) override;
	void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
	                 const QVector< int > &roles = QVector< int >()) override;

private:
	UserModel *userModel() const;
	/// Applies the channel filter to every row.
	void applyFilterToTree();
	/// Applies the channel filter to the row and its whole subtree; returns whether it left a row
	/// of it hidden.
	bool applyFilterBelow(const QModelIndex &index);
	/// Carries out the pending expansion requests.
	void applyExpansionRequests();

	UserDelegate *m_delegate;
	QColor m_channelColor;
	double m_channelFontScale = 1.0;
	bool m_filterPassPending = false;
	/// Whether a row may be hidden by the channel filter: false after a pass over the whole tree
	/// left every row shown, until the filter hides one again.
	bool m_filterHidesRows = true;
	/// Channels whose rows are to be expanded (true) or collapsed. Keyed by channel, not by index:
	/// the rows may move meanwhile, and every persistent index a view holds costs each later change
	/// of the tree a look at it (a session start changes it thousands of times). The pointers are
	/// only looked up in the model, never followed: a channel may be gone when they are applied.
	QHash< const Channel *, bool > m_pendingExpansion;
};

#endif
