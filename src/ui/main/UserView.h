#ifndef DRENOT_UI_MAIN_USERVIEW_H_
#define DRENOT_UI_MAIN_USERVIEW_H_

#include <QtGui/QColor>
#include <QtWidgets/QTreeView>

#include <functional>

class ClientUser;
class UserDelegate;
class UserModel;

/// The tree view of the user tree model. Paints rows with a `UserDelegate` whose flag icons it sizes
/// from its font; a click on a row's comment icon shows the comment; double-click, Return or Enter
/// on a channel asks the server to move the local user there and on a user asks for a message
/// dialog; links clicked in a "What's This" text open as outside links; rows that the channel
/// filter removes are hidden after every data change (one pass over the tree for all the changes
/// of one turn of the event loop).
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

	UserDelegate *m_delegate;
	QColor m_channelColor;
	double m_channelFontScale = 1.0;
	bool m_filterPassPending = false;
};

#endif
