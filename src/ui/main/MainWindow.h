#ifndef DRENOT_UI_MAIN_MAINWINDOW_H_
#define DRENOT_UI_MAIN_MAINWINDOW_H_

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtNetwork/QAbstractSocket>
#include <QtWidgets/QMainWindow>

#include "ui/main/ModelPointers.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ACLEditor;
class BanEditor;
class QAction;
class QTextBrowser;
class QTimer;
class QTreeView;
class UserEdit;
class UserInformation;
class UserModel;
class UserTreeViewState;

namespace PalvorProto {
class ACL;
class BanList;
class ChannelRemove;
class ChannelState;
class ContextActionModify;
class CryptSetup;
class PermissionDenied;
class PermissionQuery;
class PluginDataTransmission;
class QueryUsers;
class Reject;
class ServerConfig;
class ServerSync;
class SuggestConfig;
class TextMessage;
class UserList;
class UserRemove;
class UserState;
class UserStats;
class Version;
} // namespace PalvorProto

/// The client's main window.
class MainWindow : public QMainWindow {
	Q_OBJECT
	Q_DISABLE_COPY(MainWindow)

public:
	explicit MainWindow(QWidget *parent = nullptr);
	~MainWindow() override;

	/// Opens a "palvor" URL (connects to that server) or a "file" URL naming a settings file, whose
	/// settings then replace the live ones.
	virtual void openUrl(const QUrl &url);

	/// Shows a text in the log; callable from any thread.
	void postMessageBox(const QString &text);

	/// Appends " | " and the command line's title extension to the title, when there is one.
	void updateWindowTitle();

	/// Replaces the current connection by a new handler that is not started yet: stops and destroys
	/// the old one first.
	void createServerHandler();

	/// Asks the server to move the own user into the channel that desiredChannel names.
	void moveToDesiredChannel();

	/// Parses one control message from the server and hands it to its handler; messages that do not
	/// parse are dropped without a word.
	void dispatchControlMessage(unsigned int type, const QByteArray &payload);

	// Handlers of the server's control messages.
	void msgVersion(const PalvorProto::Version &msg);
	void msgReject(const PalvorProto::Reject &msg);
	void msgServerSync(const PalvorProto::ServerSync &msg);
	void msgServerConfig(const PalvorProto::ServerConfig &msg);
	void msgSuggestConfig(const PalvorProto::SuggestConfig &msg);
	void msgChannelState(const PalvorProto::ChannelState &msg);
	void msgChannelRemove(const PalvorProto::ChannelRemove &msg);
	void msgUserState(const PalvorProto::UserState &msg);
	void msgUserRemove(const PalvorProto::UserRemove &msg);
	void msgCryptSetup(const PalvorProto::CryptSetup &msg);

	// Control-message handlers of users, channels, chat, refusals and administration, and what
	// they keep.
	void msgTextMessage(const PalvorProto::TextMessage &msg);
	void msgPermissionDenied(const PalvorProto::PermissionDenied &msg);
	void msgPermissionQuery(const PalvorProto::PermissionQuery &msg);
	void msgACL(const PalvorProto::ACL &msg);
	void msgQueryUsers(const PalvorProto::QueryUsers &msg);
	void msgBanList(const PalvorProto::BanList &msg);
	void msgUserList(const PalvorProto::UserList &msg);
	void msgContextActionModify(const PalvorProto::ContextActionModify &msg);
	void removeContextAction(const PalvorProto::ContextActionModify &msg);
	void msgUserStats(const PalvorProto::UserStats &msg);
	void msgPluginDataTransmission(const PalvorProto::PluginDataTransmission &msg);
	/// The channel of the user tree's current row; null when nothing is selected.
	Channel *selectedChannel() const;
	/// The open administration dialogs; null when closed.
	QPointer< ACLEditor > aclEditor;
	QPointer< BanEditor > banEditor;
	QPointer< UserEdit > userEdit;
	/// The server's context actions for the server, channel and user menus; owned by the window,
	/// one action may stand in several lists.
	QList< QAction * > serverContextActions;
	QList< QAction * > channelContextActions;
	QList< QAction * > userContextActions;
	/// The open user-information dialogs by session.
	QMap< unsigned int, UserInformation * > userInformations;

	/// The rejection type of the server's last Reject; 0 at the start of every attempt.
	std::atomic< int > lastRejectType{0};
	/// Whether an ended connection may be retried by the reconnect timer.
	bool retryServer = true;
	/// The channel path of the last "palvor" URL, fully decoded.
	QString desiredChannel;
	/// Whisper and shout targets registered on the server, and the least recently used id of 1 to 5.
	QHash< QString, int > voiceTargets;
	QMap< int, std::uint64_t > voiceTargetUse;
	int voiceTargetCounter = 0;
	QTimer *reconnectTimer = nullptr;

	/// The push-to-talk shortcut: a press and a release.
	void on_PushToTalk_triggered(bool down, QVariant data = QVariant());

	/// Set when the desktop session ends: the window then quits without asking.
	bool forceQuit = false;
	/// Set when a changed setting needs a restart: quitting then asks for one.
	bool restartPending = false;

	QAction *qaServerConnect = nullptr;
	QAction *qaServerDisconnect = nullptr;
	QAction *qaRecording = nullptr;
	QAction *qaQuit = nullptr;
	/// Checkable self-mute and self-deafen; triggering applies the checked state.
	QAction *qaAudioMute = nullptr;
	QAction *qaAudioDeaf = nullptr;
	/// The visible message log.
	QTextBrowser *qteLog = nullptr;
	/// The user tree and its model (owned by the view, deleted before the root channel goes).
	QTreeView *qtvUsers = nullptr;
	UserModel *userModel = nullptr;

signals:
	void serverSynchronized();
	void userAddedChannelListener(ClientUser *user, Channel *channel);
	void userRemovedChannelListener(ClientUser *user, Channel *channel);
	/// A channel's state message was applied; enterChanged when it carried an enter flag.
	void channelStateChanged(Channel *channel, bool enterChanged);
	/// The server changed the own user's mute, deafen or suppression (the tray icon follows it).
	void ownServerMuteChanged();
	/// The cached permissions of the selected channel changed (the menus follow them).
	void selectedPermissionsChanged();

public slots:
	void on_qaServerConnect_triggered(bool autoConnect = false);
	void on_qaServerDisconnect_triggered();
	void serverConnected();
	void serverDisconnected(QAbstractSocket::SocketError err, QString reason);
	void resolverError(QAbstractSocket::SocketError err, QString reason);
	void on_Reconnect_timeout();
	void enableRecording(bool recording);
	void on_qaQuit_triggered();
	void on_qaAudioMute_triggered();
	void on_qaAudioDeaf_triggered();
	void pttReleased();
	/// Sends the triggering context action for the current selection.
	void context_triggered();
	/// Forgets a user-information dialog that is being destroyed.
	void destroyUserInformation();

protected:
	void closeEvent(QCloseEvent *event) override;
	void customEvent(QEvent *event) override;

private:
	void buildForm();
	/// Creates the user tree model on the tree view and wires the view's part of it.
	void buildUserTree();
	void mergeSettingsFile(const QString &path);
	void openServerUrl(const QUrl &url);
	/// Fills the new handler's connection fields and starts it.
	void startConnection(const QString &host, quint16 port, const QString &userName, const QString &password);
	/// Explains TLS verification errors and offers to pin the certificate; true when it reconnects.
	bool handleCertificateErrors(const QString &host, quint16 port);
	/// Asks for a new user name or password after a refusal; true when the user gave one.
	bool askAfterReject(int rejectType, QString &userName, QString &password, bool &matched);
	/// Whether closing should ask first, given the quit behaviour.
	bool askBeforeQuitting() const;

	// Parts of the user-state handler: the move, the listener entries, the flags and their lines.
	void applyUserMove(ClientUser *actor, ClientUser *self, ClientUser *user, Channel *channel);
	void applyListenerChanges(const PalvorProto::UserState &msg, ClientUser *self, ClientUser *user);
	void applyUserFlags(const PalvorProto::UserState &msg, ClientUser *actor, ClientUser *self, ClientUser *user);
	void logPrioritySpeaker(ClientUser *actor, ClientUser *self, ClientUser *user, bool wasSet);
	void logServerMute(const PalvorProto::UserState &msg, ClientUser *actor, ClientUser *self, ClientUser *user);
	/// The answer to the pod bay doors.
	void replyAsTheShipsComputer();
	/// Takes a destroyed user-information dialog out of the map.
	void forgetUserInformation(QObject *gone);
	/// Receiver of the user-information dialogs' destruction while the window's members live.
	std::unique_ptr< QObject > m_userInformationGuard;

	std::unique_ptr< UserTreeViewState > m_userTreeState;
};

/// The text that speech reads for a chat message when the settings leave out its scope or author;
/// null when they leave out neither.
QString textMessageSpeech(const QString &message, const QString &senderName, const QString &scope);

#endif
