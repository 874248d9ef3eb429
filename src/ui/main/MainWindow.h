#ifndef DRENOT_UI_MAIN_MAINWINDOW_H_
#define DRENOT_UI_MAIN_MAINWINDOW_H_

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtNetwork/QAbstractSocket>
#include <QtWidgets/QMainWindow>

#include "ui/main/ModelPointers.h"

#include <atomic>
#include <cstdint>
#include <memory>

class QAction;
class QDialog;
class QTextBrowser;
class QTimer;
class QTreeView;
class Usage;
class UserModel;
class UserTreeViewState;

namespace PalvorProto {
class ChannelRemove;
class ChannelState;
class CryptSetup;
class Reject;
class ServerConfig;
class ServerSync;
class SuggestConfig;
class UserRemove;
class UserState;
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

	std::unique_ptr< UserTreeViewState > m_userTreeState;

	// Connection lifecycle and links.
public:
	/// Starts an attempt to the built-in server as the stored user.
	void connectToFixedServer();
	/// The open access-control, ban-list, registered-users and token editors and the recorder
	/// dialog; null while closed. The connection's editors close when it ends.
	QDialog *aclEditor = nullptr;
	QDialog *banEditor = nullptr;
	QDialog *userEditor = nullptr;
	QDialog *tokensDialog = nullptr;
	QDialog *voiceRecorderDialog = nullptr;
	/// The server-defined context actions of the server, channel and user menus.
	QList< QAction * > serverActions;
	QList< QAction * > channelActions;
	QList< QAction * > userActions;
	/// The usage report, made once with the window.
	Usage *usage = nullptr;

public slots:
	/// Shows the certificate chain the current server presented; the argument is ignored.
	void viewCertificate(bool = false);

private:
	/// Runs a refresh slot of the window (menus, tray icon, permissions) by its signature, when the
	/// window has it.
	void runIfPresent(const char *signature);
	/// Refreshes the server, self, channel, user and configure menus.
	void refreshConnectionMenus();
	/// Enables or disables a form object of the window found by its object name.
	void setFormObjectEnabled(const char *objectName, bool enabled);
	/// Shows or hides a dock of the window found by its object name.
	void setDockVisible(const char *objectName, bool visible);
	/// Logs the start of an attempt to host (shown as a server span).
	void logConnecting(const QString &host);
	/// Whether the user agrees to leave the connected server for a link to another one.
	bool agreesToLeaveServer(const QString &currentHost, quint16 currentPort, const QString &host, quint16 port);
	/// A link while the build carries a built-in server: it can only steer within that server.
	void openFixedServerUrl(const QUrl &url);
	/// Selects the item of the channel in the user tree (no item: an invalid current index).
	void selectInTree(const Channel *channel);
	/// After an ending that was neither a certificate problem nor a failed handshake: asks again
	/// after a refusal, or arms the reconnect timer.
	void answerEnding(const QString &reason, const QString &host, quint16 port, QString userName, QString password);
	/// The reconnect timer's delay: 10 s, shortened only by the test time scale.
	static int reconnectDelay();
};

#endif
