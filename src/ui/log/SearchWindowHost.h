#ifndef DRENOT_UI_LOG_SEARCHWINDOWHOST_H_
#define DRENOT_UI_LOG_SEARCHWINDOWHOST_H_

class Channel;
class ClientUser;
class QAbstractItemView;
class QAction;
class QObject;
class QPoint;
class UserModel;

/// What the search window uses of the main window, which lives above this layer and registers it.
/// Every member is called on the GUI thread.
class SearchWindowHost {
public:
	virtual ~SearchWindowHost() = default;

	/// The main window; the search window follows its `serverSynchronized()` signal.
	virtual QObject *window() const = 0;
	/// The action that toggles the search window; its shortcut works in the search window too.
	virtual QAction *searchAction() const = 0;
	/// The main window's user tree and its model; the search window selects what it found there.
	virtual QAbstractItemView *userTree() const = 0;
	virtual UserModel *userModel() const = 0;
	/// The user and channel that the main window's actions act on; null clears them.
	virtual void setContextUser(ClientUser *user) = 0;
	virtual void setContextChannel(Channel *channel) = 0;
	/// Opens, queued, the tree's context menu for its current item at a position on the screen.
	virtual void openTreeContextMenu(const QPoint &globalPos) = 0;
};

#endif
