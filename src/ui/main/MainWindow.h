#ifndef DRENOT_UI_MAIN_MAINWINDOW_H_
#define DRENOT_UI_MAIN_MAINWINDOW_H_

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtGui/QIcon>
#include <QtNetwork/QAbstractSocket>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QSystemTrayIcon>

#include "settings/Settings.h"
#include "ui/main/MainWindowForm.h"
#include "ui/main/ModelPointers.h"

#include <atomic>
#include <cstdint>
#include <memory>

class DockTitleBar;
class GlobalShortcut;
class MenuLabel;
class PVComboBox;
class QAction;
class QMenu;
class QTimer;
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
class MainWindow : public QMainWindow, public Ui::MainWindow {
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

	/// The user tree's model (owned by the view, deleted before the root channel goes).
	UserModel *userModel = nullptr;

	// ---- Window form, actions, global shortcuts, tray, layouts and window state ----

	/// Closing quits without the quit question (set by the quit action and by a restart answer).
	bool suppressQuitQuestion = false;
	/// Quitting leaves the event loop with the restart code.
	bool restartOnQuit = false;

	QSystemTrayIcon *trayIcon = nullptr;
	QMenu *trayMenu = nullptr;
	QMenu *qmUser = nullptr;
	QMenu *qmChannel = nullptr;
	QMenu *qmListener = nullptr;
	QMenu *developerMenu = nullptr;
	QAction *noActionAvailable = nullptr;
	DockTitleBar *logDockTitleBar = nullptr;
	DockTitleBar *chatDockTitleBar = nullptr;
	PVComboBox *qcbTransmitMode = nullptr;
	QAction *transmitModeAction = nullptr;
	QAction *transmitModeSeparator = nullptr;
	/// The label above the volume sliders of the user and listener menus (deleted later, not at once).
	MenuLabel *localVolumeLabel = nullptr;
	/// The push-to-talk button window while the settings want one.
	QPointer< QWidget > pttButtonWindow;

	QIcon appIcon;
	QIcon iconPushToMute, iconMutedSelf, iconMutedServer, iconDeafenedSelf, iconDeafenedServer, iconMutedSuppressed;
	QIcon iconTalkingOn, iconTalkingWhisper, iconTalkingAlt, iconTalkingOff;

	/// The window's global shortcuts (their numbers are in createActions).
	GlobalShortcut *gsPushToTalk = nullptr, *gsResetAudio = nullptr, *gsMuteSelf = nullptr, *gsDeafSelf = nullptr;
	GlobalShortcut *gsUnlinkPlugin = nullptr, *gsPushToMute = nullptr, *gsJoinChannel = nullptr;
	GlobalShortcut *gsListenChannel = nullptr, *gsMinimal = nullptr, *gsVolumeUp = nullptr, *gsVolumeDown = nullptr;
	GlobalShortcut *gsWhisper = nullptr, *gsLinkChannel = nullptr, *gsCycleTransmitMode = nullptr;
	GlobalShortcut *gsToggleMainWindowVisibility = nullptr, *gsTransmitModePushToTalk = nullptr;
	GlobalShortcut *gsTransmitModeContinuous = nullptr, *gsTransmitModeVAD = nullptr, *gsSendTextMessage = nullptr;
	GlobalShortcut *gsSendClipboardTextMessage = nullptr, *gsToggleTalkingUI = nullptr, *gsToggleSearch = nullptr;
	GlobalShortcut *gsServerConnect = nullptr, *gsServerDisconnect = nullptr, *gsServerInformation = nullptr;
	GlobalShortcut *gsServerTokens = nullptr, *gsServerUserList = nullptr, *gsServerBanList = nullptr;
	GlobalShortcut *gsSelfPrioritySpeaker = nullptr, *gsRecording = nullptr, *gsSelfComment = nullptr;
	GlobalShortcut *gsServerTexture = nullptr, *gsServerTextureRemove = nullptr, *gsSelfRegister = nullptr;
	GlobalShortcut *gsAudioStats = nullptr, *gsConfigDialog = nullptr, *gsAudioWizard = nullptr;
	GlobalShortcut *gsConfigCert = nullptr, *gsAudioTTS = nullptr, *gsHelpAbout = nullptr;
	GlobalShortcut *gsHelpAboutQt = nullptr, *gsHelpVersionCheck = nullptr;

	/// The version under which the dock state is stored; a state of another version is not restored.
	static constexpr int kStateVersion = 335383;

	/// "Palvor", or "Palvor - Minimal View" in the minimal view, then " | " and the command line's
	/// title extension when there is one.
	void updateWindowTitle();
	/// The self-mute and self-deafen tool tips for the current state.
	void updateAudioActionTexts();
	/// Arranges docks, tool bar, frame, menus and minimal view from the settings.
	void applyViewSettings(bool toggledMinimalView);
	/// Restores the geometry and dock state of a view behind the settings latch.
	void restoreWindowState(bool minimalView);
	/// Stores the geometry and dock state of a view (not while the latch is set).
	void storeWindowState(bool minimalView);
	/// Whether the window stays on top in the given view.
	static bool wantsStayOnTop(Settings::AlwaysOnTop rule, bool minimalView);

	/// The answer to the quit question, and whether "Remember this setting" was ticked.
	enum class QuitAnswer { Close, Minimize, Cancel };
	struct QuitChoice {
		QuitAnswer answer = QuitAnswer::Cancel;
		bool remember = false;
	};

signals:
	void serverSynchronized();
	void userAddedChannelListener(ClientUser *user, Channel *channel);
	void userRemovedChannelListener(ClientUser *user, Channel *channel);
	void transmissionModeChanged(Settings::AudioTransmit mode);
	void channelStateChanged(Channel *channel, bool added);

public slots:
	void on_qaServerConnect_triggered(bool autoConnect = false);
	void on_qaServerDisconnect_triggered();
	void serverConnected();
	void serverDisconnected(QAbstractSocket::SocketError err, QString reason);
	void resolverError(QAbstractSocket::SocketError err, QString reason);
	void on_Reconnect_timeout();
	void enableRecording(bool recording);
	void on_qaAudioMute_triggered();
	void on_qaAudioDeaf_triggered();
	/// The push-to-talk shortcut: a press and a release.
	void on_PushToTalk_triggered(bool down, QVariant data = QVariant());
	void pttReleased();

	// ---- Window form, actions, global shortcuts, tray, layouts and window state ----
	void on_qaQuit_triggered();
	void on_qaHide_triggered();
	void showRaiseWindow();
	void on_Icon_activated(QSystemTrayIcon::ActivationReason reason);
	void trayAboutToShow();
	void updateTrayIcon();
	/// Moves the focus along log, chat bar and user tree.
	void cycleFocus();
	void on_qaConfigMinimal_triggered();
	void on_qaConfigHideFrame_triggered();
	void on_qaTalkingUIToggle_triggered();
	void on_qaHelpAbout_triggered();
	void on_qaHelpAboutQt_triggered();
	void on_qaDeveloperConsole_triggered();
	void updateTransmitModeComboBox(Settings::AudioTransmit mode);
	void on_qmServer_aboutToShow();
	void on_qmSelf_aboutToShow();
	void on_qmConfig_aboutToShow();

	void on_gsMuteSelf_down(QVariant data);
	void on_gsDeafSelf_down(QVariant data);
	void on_PushToMute_triggered(bool down, QVariant data);
	void on_gsListenChannel_triggered(bool down, QVariant data);
	void on_VolumeUp_triggered(bool down, QVariant data);
	void on_VolumeDown_triggered(bool down, QVariant data);
	void on_gsCycleTransmitMode_triggered(bool down, QVariant data);
	void on_gsToggleMainWindowVisibility_triggered(bool down, QVariant data);
	void on_gsTransmitModePushToTalk_triggered(bool down, QVariant data);
	void on_gsTransmitModeContinuous_triggered(bool down, QVariant data);
	void on_gsTransmitModeVAD_triggered(bool down, QVariant data);
	void on_gsSendClipboardTextMessage_triggered(bool down, QVariant data);
	void on_gsToggleTalkingUI_triggered(bool down, QVariant data);
	void on_gsToggleSearch_triggered(bool down, QVariant data);
	void on_gsServerConnect_triggered(bool down, QVariant data);
	void on_gsServerDisconnect_triggered(bool down, QVariant data);
	void on_gsServerInformation_triggered(bool down, QVariant data);
	void on_gsServerTokens_triggered(bool down, QVariant data);
	void on_gsServerUserList_triggered(bool down, QVariant data);
	void on_gsServerBanList_triggered(bool down, QVariant data);
	void on_gsSelfPrioritySpeaker_triggered(bool down, QVariant data);
	void on_gsRecording_triggered(bool down, QVariant data);
	void on_gsSelfComment_triggered(bool down, QVariant data);
	void on_gsServerTexture_triggered(bool down, QVariant data);
	void on_gsServerTextureRemove_triggered(bool down, QVariant data);
	void on_gsSelfRegister_triggered(bool down, QVariant data);
	void on_gsAudioStats_triggered(bool down, QVariant data);
	void on_gsConfigDialog_triggered(bool down, QVariant data);
	void on_gsAudioWizard_triggered(bool down, QVariant data);
	void on_gsConfigCert_triggered(bool down, QVariant data);
	void on_gsAudioTTS_triggered(bool down, QVariant data);
	void on_gsHelpAbout_triggered(bool down, QVariant data);
	void on_gsHelpAboutQt_triggered(bool down, QVariant data);
	void on_gsHelpVersionCheck_triggered(bool down, QVariant data);

	// ---- Placeholders: slots of the connection, transmit, whisper, chat, menu and search features;
	// their owners replace these empty bodies (MainWindowPlaceholders.cpp). ----
	void setTransmissionMode(Settings::AudioTransmit mode);
	void qcbTransmitMode_activated(int index);
	void on_gsWhisper_triggered(bool down, QVariant data);
	void on_gsSendTextMessage_triggered(bool down, QVariant data);
	void sendChatbarText(QString text, bool plainText = false);
	void sendChatbarMessage(QString html);
	void toggleSearchDialogVisibility();
	void on_qaServerInformation_triggered();
	void on_qaServerTokens_triggered();
	void on_qaServerUserList_triggered();
	void on_qaServerBanList_triggered();
	void on_qaSelfPrioritySpeaker_triggered();
	void on_qaRecording_triggered();
	void on_qaSelfComment_triggered();
	void on_qaServerTexture_triggered();
	void on_qaServerTextureRemove_triggered();
	void on_qaSelfRegister_triggered();
	void on_qaAudioStats_triggered();
	void on_qaConfigDialog_triggered();
	void on_qaAudioWizard_triggered();
	void on_qaConfigCert_triggered();
	void on_qaHelpVersionCheck_triggered();
	void on_qaFilterToggle_triggered();
	void qmUser_aboutToShow();
	void qmChannel_aboutToShow();
	void qmListener_aboutToShow();
	void qtvUserCurrentChanged(const QModelIndex &current, const QModelIndex &previous);

public:
	/// Placeholder as above. Not a slot: a slot of this name would be matched by name against an
	/// object that does not exist; it is connected explicitly.
	void on_channelStateChanged(Channel *channel, bool added);

protected:
	void customEvent(QEvent *event) override;
	void keyPressEvent(QKeyEvent *event) override;
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;
	void changeEvent(QEvent *event) override;

	/// Asks whether to close or minimise; tests answer it themselves.
	virtual QuitChoice askQuitQuestion();

private:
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

	// ---- Window form, actions, global shortcuts, tray, layouts and window state ----
	/// Creates the global shortcuts and the tray icon.
	void createActions();
	/// Wires the form and applies the settings to it.
	void setupGui();
	void loadIcons();
	void installAccessibilityFactory();
	/// Enables the dock title bars only in the unlocked custom layout.
	void updateDockTitleBars();
	/// Installs the log dock's title bar as event filter on every widget inside the dock.
	void watchLogDock(QWidget *widget);
	void placeOnFirstStart();
	/// Leaves the window: stores state and positions and ends the event loop.
	void quitWindow(QCloseEvent *event);
	void applySelfToggle(QAction *action, const QVariant &data, void (MainWindow::*handler)());

	std::unique_ptr< UserTreeViewState > m_userTreeState;
};

#endif
