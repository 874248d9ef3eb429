#ifndef DRENOT_MODEL_USERMODEL_H_
#define DRENOT_MODEL_USERMODEL_H_

#include "model/ModelItem.h"
#include "model/UserTreeIcons.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QModelIndex>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVarLengthArray>

#include <cstdint>
#include <memory>
#include <utility>

class Channel;
class ClientUser;
class GlobalState;
class QItemSelectionModel;
class QMimeData;
class UserTreeServices;

/// What the model asks of the view that shows it: the view's selection and whether a row is shown
/// expanded. The window that owns the view registers it (`UserModel::setViewState`); what the model
/// wants the view to do goes out as signals.
class UserTreeViewState {
public:
	virtual ~UserTreeViewState() = default;
	/// The view's selection model (its current index is the view's current index); may be null.
	virtual QItemSelectionModel *selectionModel() const = 0;
	virtual bool isExpanded(const QModelIndex &index) const = 0;
};

/// The item model of the user tree: the server's channels, inside each the users in it and the
/// listener entries of users who listen to it, in a fixed sibling order. Every change of the tree
/// goes through this class, which changes the channel and user objects and the rows together.
///
/// Sibling order: with `display_users_before_channels` (read once, at construction) listener
/// entries, then users, then channels; else channels first. Channels sort by `Channel::lessThan`,
/// users and listener entries among themselves by `User::lessThan`.
///
/// A row that changes only what it shows is announced as `dataChanged` with its column-0 index as
/// both corners; invalid corners stand for the whole tree. Moves, renames and re-positionings
/// replace the moved item by a copy (`moveItem`), keeping persistent indexes, selection and
/// expansion.
///
/// GUI thread only. The model holds no lock; the user and channel registries lock themselves.
class UserModel : public QAbstractItemModel {
	Q_OBJECT
	Q_DISABLE_COPY(UserModel)

public:
	/// state gives the settings, the local user's session, the database, the listener registry and
	/// the connection; it must outlive the model. The root channel (id 0) must exist.
	explicit UserModel(GlobalState &state, QObject *parent = nullptr);
	/// Removes everything below the root (`removeAll`).
	~UserModel() override;

	/// The view whose selection and expansion moves keep; null when there is none.
	void setViewState(UserTreeViewState *view) { m_view = view; }

	// Model framework. Each index carries its ModelItem; column 1 holds the row's flag icons.
	QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
	QModelIndex parent(const QModelIndex &index) const override;
	int rowCount(const QModelIndex &parent = QModelIndex()) const override;
	int columnCount(const QModelIndex &parent = QModelIndex()) const override;
	/// What a row shows for each role: texts, icons, fonts, tooltips and "What's This" tables;
	/// column 1 displays the row's flag icons as a list. A tooltip may ask the server for a missing
	/// comment, description or avatar.
	QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
	QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
	Qt::ItemFlags flags(const QModelIndex &index) const override;

	// Dragging users and channels within the tree. A drop changes nothing here: it asks the server,
	// whose answer moves the rows.
	QStringList mimeTypes() const override;
	Qt::DropActions supportedDropActions() const override;
	QMimeData *mimeData(const QModelIndexList &indexes) const override;
	bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
	                  const QModelIndex &parent) override;

	/// The window's questions, rich-text check, screen-reader texts and font; null for none.
	void setServices(UserTreeServices *services) { m_services = services; }
	const UserTreeIcons &icons() const { return m_icons; }

	// Lookups.
	QModelIndex index(const ClientUser *user, int column = 0) const;
	QModelIndex index(const Channel *channel, int column = 0) const;
	QModelIndex channelListenerIndex(const ClientUser *user, const Channel *channel) const;
	ClientUser *getUser(const QModelIndex &index) const;
	Channel *getChannel(const QModelIndex &index) const;
	ClientUser *getSelectedUser() const;
	Channel *getSelectedChannel() const;
	/// The n-th channel child (in display order) of the channel; null when there is none.
	Channel *getSubChannel(const Channel *channel, int n) const;

	/// Puts item at its sorted place under newParent (which may be oldParent) and returns the item
	/// that stands for it from now on: a copy, unless the place did not change.
	ModelItem *moveItem(ModelItem *oldParent, ModelItem *newParent, ModelItem *item);

	// Membership.
	ClientUser *addUser(std::uint32_t session, const QString &name);
	void removeUser(ClientUser *user);
	void moveUser(ClientUser *user, Channel *channel);
	void renameUser(ClientUser *user, const QString &name);
	/// Null (and nothing changed) when the id is taken or the parent has no row.
	Channel *addChannel(int id, Channel *parent, const QString &name);
	/// With keepOccupied, refuses (false) a channel that holds users or listeners.
	bool removeChannel(Channel *channel, bool keepOccupied = false);
	void moveChannel(Channel *channel, Channel *newParent);
	void renameChannel(Channel *channel, const QString &name);
	void repositionChannel(Channel *channel, std::int32_t position);
	void addChannelListener(ClientUser *user, Channel *channel);
	/// With a null channel, removes every listener entry of the user.
	void removeChannelListener(ClientUser *user, Channel *channel = nullptr);
	void removeChannelListener(ModelItem *item, ModelItem *parent = nullptr);
	/// Everything below the root goes; the root channel and its row stay.
	void removeAll();
	/// Expands the channel and every ancestor, the root first.
	void expandAll(Channel *channel);
	/// Collapses the channel and its ancestors, upwards, until one holds a user or listener.
	void collapseEmpty(Channel *channel);

	// Updates of what rows show.
	void setUserId(ClientUser *user, int userId);
	void setHash(ClientUser *user, const QString &hash);
	void setFriendName(ClientUser *user, const QString &name);
	void setComment(ClientUser *user, const QString &comment);
	void setCommentHash(ClientUser *user, const QByteArray &hash);
	void setComment(Channel *channel, const QString &description);
	void setCommentHash(Channel *channel, const QByteArray &hash);
	/// Marks the row's comment or description as seen, here and in the database.
	void seenComment(const QModelIndex &index);
	void linkChannels(Channel *channel, const QList< Channel * > &links);
	/// A null entry undoes every link of the channel.
	void unlinkChannels(Channel *channel, const QList< Channel * > &links);
	/// The row text of a user or listener row; parent is the channel of the row's parent.
	QString createDisplayString(const ClientUser *user, bool isListener, const Channel *parent) const;

	/// Channels linked with the local user's channel (it included), as last computed.
	QSet< Channel * > linkedChannels;
	/// Users by certificate hash.
	QMap< QString, ClientUser * > usersByHash;
	/// A comment request came from a click on the comment icon, not from hovering.
	bool commentRequestedByClick = false;
	/// 0 = none; a session = asked for a tooltip; its complement = asked for the comment view.
	std::uint32_t pendingCommentSession = 0;
	/// -1 = none; else the channel whose description was asked for a tooltip.
	int pendingDescriptionChannel = -1;

	ModelItem *rootItem() const { return m_root.get(); }
	const ModelItemRegistry &registry() const { return m_registry; }

signals:
	void userAdded(uint session);
	void userRemoved(uint session);
	void channelAdded(uint id);
	void channelRemoved(uint id);
	void channelRenamed(uint id);

	// For the view and the windows around it.
	void expandRequested(const QModelIndex &index);
	void collapseRequested(const QModelIndex &index);
	/// Scroll so that the row is visible.
	void scrollToRequested(const QModelIndex &index);
	/// A comment or description asked for a tooltip arrived: show the row's tooltip, at the
	/// bottom-right corner of the row when atRow, else at the mouse.
	void toolTipRequested(const QModelIndex &index, bool atRow);
	/// A comment asked for the comment view arrived (emitted after the current message): open it.
	void commentViewRequested(uint session);
	/// What the LCD shows of the tree changed.
	void userViewChanged();

public slots:
	/// The sender, when it is a user, changed its talking, mute, priority, recording, volume or
	/// nickname state. The model's own users reach `refreshUser` through
	/// `ModelNotifier::userStateChanged` instead, one connection for all of them.
	void userStateChanged();
	void on_channelListenerLocalVolumeAdjustmentChanged(uint channelId, float newFactor, float oldFactor);
	void ensureSelfVisible();
	void recheckLinks();
	void updateOverlay();
	void forceVisualUpdate(Channel *channel);
	void forceVisualUpdate();

private:
	QModelIndex indexOf(const ModelItem *item, int column = 0) const;
	void refresh(const QModelIndex &index);
	void refresh(const ModelItem *item) { refresh(indexOf(item)); }
	/// Refreshes the row of a user of this tree and the LCD; nothing for any other user.
	void refreshUser(const ClientUser *user);
	/// Adds delta to the item's count and to every ancestor's.
	static void addToCount(ModelItem *item, int delta);
	/// 0 = no comment, 1 = not seen, 2 = seen.
	static int commentState(const QString &text, const QByteArray &hash, const ModelItem *item);
	bool seenInDatabase(const ModelItem *item, const QByteArray &hash) const;
	void storeBlob(const QByteArray &hash, const QString &text) const;
	/// Pairs of an old item's index and its copy's, in the order in which they are announced.
	using IndexMoves = QVarLengthArray< std::pair< QModelIndex, QModelIndex >, 4 >;
	/// Copies the subtree below old to below copy and adds the index pairs of its items to moves.
	void cloneChildren(ModelItem *old, ModelItem *copy, IndexMoves &moves);
	bool isLocal(const ClientUser *user) const;
	/// Takes an emptied channel out of its parent's rows and destroys it; nothing for the root.
	void detachChannel(Channel *channel);

	GlobalState &m_state;
	ModelItemRegistry m_registry;
	std::unique_ptr< ModelItem > m_root;
	UserTreeViewState *m_view = nullptr;

	// Presentation and drag and drop.
	QVariant userData(const ModelItem *item, const QModelIndex &index, int role) const;
	QVariant channelData(const ModelItem *item, const QModelIndex &index, int role) const;
	QVariantList userFlagIcons(const ModelItem *item) const;
	QVariantList channelFlagIcons(const ModelItem *item) const;
	QVariant toolTip(const ModelItem *item, const QModelIndex &index) const;
	QString avatarHtml(ClientUser *user) const;
	QVariant whatsThis(const ModelItem *item, int column) const;
	void sendBlobRequest(const char *field, std::uint32_t id) const;
	bool dropChannel(int draggedId, Channel *target, int row, int column, const QModelIndex &parent);
	UserTreeServices *m_services = nullptr;
	UserTreeIcons m_icons;
};

#endif
