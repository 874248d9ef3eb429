#ifndef DRENOT_UI_MAIN_MAINWINDOW_H_
#define DRENOT_UI_MAIN_MAINWINDOW_H_

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtGui/QIcon>
#include <QtNetwork/QAbstractSocket>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QSystemTrayIcon>

#include "settings/Settings.h"
#include "settings/ShortcutTarget.h"
#include "storage/ChannelFilterMode.h"
#include "ui/admin/UserLocalNicknameDialog.h"
#include "ui/log/RichTextServices.h"
#include "ui/main/ContextMenuBuilder.h"
#include "ui/main/MainWindowForm.h"
#include "ui/main/ModelPointers.h"
#include "ui/main/UserView.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QTextCursor>

#include <functional>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class PositionalAudioViewer;
class ACLEditor;
class BanEditor;
class ChatbarTextEdit;
class DockTitleBar;
class GlobalShortcut;
class MenuLabel;
class PTTButtonWidget;
class PVComboBox;
class RichTextEditor;
class QAction;
class QComboBox;
class QDialog;
class QMenu;
class QTextBrowser;
class ControlMessageQueue;
class QTimer;
class QTreeView;
class ServerHandler;
class Usage;
class UserEdit;
class Tokens;
class UserInformation;
class ListenerVolumeSlider;
class UserLocalVolumeSlider;
class UserLocalMemory;
class UserModel;
class UserTreeServices;
class UserTreeViewState;

namespace Search {
class SearchDialog;
}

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

class FixedServerHooks;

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

	// Control-message handlers of users, channels, chat, refusals and administration, and what
	// they keep.
	void msgTextMessage(const PalvorProto::TextMessage &msg);
	void msgPermissionDenied(const PalvorProto::PermissionDenied &msg);
	void msgPermissionQuery(const PalvorProto::PermissionQuery &msg);
	void msgACL(const PalvorProto::ACL &msg);
	void msgQueryUsers(const PalvorProto::QueryUsers &msg);
	void msgBanList(PalvorProto::BanList &&msg);
	void msgUserList(const PalvorProto::UserList &msg);
	void msgContextActionModify(const PalvorProto::ContextActionModify &msg);
	void removeContextAction(const PalvorProto::ContextActionModify &msg);
	void msgUserStats(const PalvorProto::UserStats &msg);
	void msgPluginDataTransmission(const PalvorProto::PluginDataTransmission &msg);
	/// The channel of the user tree's current row; null when nothing is selected.
	Channel *selectedChannel() const;
	/// The open administration dialogs; null when closed.
	QPointer< ACLEditor > aclEditor;
	/// The open positional audio viewer; deleted when it is closed.
	QPointer< PositionalAudioViewer > positionalAudioViewer;
	QPointer< BanEditor > banEditor;
	QPointer< UserEdit > userEdit;
	QPointer< Tokens > tokens;
	/// The server's context actions for the server, channel and user menus; owned by the window,
	/// one action may stand in several lists.
	QList< QAction * > serverContextActions;
	QList< QAction * > channelContextActions;
	QList< QAction * > userContextActions;
	/// The open local-nickname dialogs by session; the window deletes those left when it goes.
	NicknameDialogs nicknameDialogs;
	/// The open user-information dialogs by session.
	QMap< unsigned int, UserInformation * > userInformations;
	/// The search window, a child of this window; null until first used.
	Search::SearchDialog *searchDialog = nullptr;

	/// The rejection type of the server's last Reject; 0 at the start of every attempt.
	std::atomic< int > lastRejectType{0};
	/// Whether an ended connection may be retried by the reconnect timer.
	bool retryServer = true;
	/// The channel path of the last "palvor" URL, fully decoded.
	QString desiredChannel;
	QTimer *reconnectTimer = nullptr;
	/// The server's control messages waiting for their handlers.
	ControlMessageQueue *controlMessages = nullptr;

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
	/// GUI thread, delivered directly: the connection the window works with from now on, or null
	/// when it lets go of one (it then waits for every other holder to let go too).
	void connectionChanged(const std::shared_ptr< ServerHandler > &connection);
	void serverSynchronized();
	void userAddedChannelListener(ClientUser *user, Channel *channel);
	void userRemovedChannelListener(ClientUser *user, Channel *channel);
	/// A channel's state message was applied; enterChanged when it carried an enter flag.
	void channelStateChanged(Channel *channel, bool enterChanged);
	/// The server changed the own user's mute, deafen or suppression (the tray icon follows it).
	void ownServerMuteChanged();
	/// The cached permissions of the selected channel changed (the menus follow them).
	void selectedPermissionsChanged();
	void transmissionModeChanged(Settings::AudioTransmit mode);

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
	/// Sends the triggering context action for the current selection.
	void context_triggered();
	/// Forgets a user-information dialog that is being destroyed.
	void destroyUserInformation();

	// Transmit modes and the push-to-talk window, whisper/shout targets, log links and chat sending.
public:
	/// Held whisper/shout targets with the number of presses holding each.
	QHash< ShortcutTarget, int > heldTargets;
	/// The voice-target id defined on the server for each resolved target list.
	QHash< QList< ShortcutTarget >, int > targetIds;
	/// The use stamp of every id of the pool (1 to 5 once synchronised; empty before).
	QMap< int, int > targetIdUse;
	int targetUseCounter = 0;
	/// Fills the pool with ids 1 to 5 (stamps 1 to 5, counter 100) and forgets every definition;
	/// run when the server synchronises the session.
	void resetTargetPool();
	/// Empties the pool, so that no id is allocated before the next synchronisation; run when a
	/// connection comes up.
	void clearTargetPool();
	/// A whisper target's channel id (0 or more, or a place relative to the own channel) as a
	/// channel; null while not synchronised or when there is no such channel.
	Channel *mapChannel(int id) const;
	/// Whether the "Join Channel" and "Link Channel" modifier shortcuts are held now; the shortcut
	/// set-up installs these tests. Unset counts as not held.
	std::function< bool() > joinModifierHeld;
	std::function< bool() > linkModifierHeld;

	/// Creates and shows the push-to-talk window when it is enabled and the mode is push-to-talk,
	/// else removes it; part of applying the view settings.
	void applyPttWindowSettings();
	QPointer< PTTButtonWidget > pttButtonWindow;

	/// The user, channel and tree position that the user and channel menus act on.
	QPointer< ClientUser > contextUser;
	QPointer< Channel > contextChannel;
	QPoint contextPosition;
	/// What a context menu or the chat bar acts on.
	struct MenuTarget {
		ClientUser *user = nullptr;
		Channel *channel = nullptr;
	};
	/// Resolves the target from the pending menu's position or the tree's current row, falling
	/// back to the remembered user and channel; stores and returns it. None while not connected.
	MenuTarget updateContextMenuTarget();
	/// Points at the image under the last log context menu.
	QTextCursor saveImageCursor;
	/// Handles "clientid" and "channelid" links (selects or opens the menu of a valid one); true
	/// for these schemes whatever the outcome.
	bool openContextMenuForLogLink(const QUrl &url, const QPoint &globalPos, bool focus);
	/// Lets the user choose a PNG, JPEG or GIF file; its bytes and image, both empty when nothing
	/// was loaded.
	QPair< QByteArray, QImage > openImageFile();
	/// Warns that a local setting of a user without certificate lasts only for this run.
	void logChangeNotPermanent(const QString &actionName, ClientUser *user) const;

public slots:
	void setTransmissionMode(Settings::AudioTransmit mode);
	/// Self-mute (or self-deafen) as a click on the action applies it: the action takes the value
	/// and is triggered, also when it held that value already.
	void setAudioMute(bool mute);
	void setAudioDeaf(bool deaf);
	void updateTransmitModeComboBox(Settings::AudioTransmit mode);
	void qcbTransmitMode_activated(int index);
	void on_PushToMute_triggered(bool down, QVariant data);
	void on_gsCycleTransmitMode_triggered(bool down, QVariant data);
	void on_gsTransmitModePushToTalk_triggered(bool down, QVariant data);
	void on_gsTransmitModeContinuous_triggered(bool down, QVariant data);
	void on_gsTransmitModeVAD_triggered(bool down, QVariant data);

	void on_gsWhisper_triggered(bool down, QVariant data);
	void addTarget(ShortcutTarget *target);
	void removeTarget(ShortcutTarget *target);
	void updateTarget();
	void whisperReleased(QVariant data);

	void on_qteLog_customContextMenuRequested(const QPoint &pos);
	void on_qteLog_anchorClicked(const QUrl &url);
	void on_qteLog_highlighted(const QUrl &url);
	void saveImageAs();
	QString getImagePath(QString filename = QString());
	void updateImagePath(QString filepath);

	/// Enables what the server's permissions allow for the current target: the user and channel
	/// actions and the chat bar.
	void updateMenuPermissions();
	/// The own user's talking, mute, priority-speaker or recording state changed.
	void userStateChanged();
	/// A dialog for a text message to the user; sends it when accepted and the user is still there.
	void openTextMessageDialog(ClientUser *user);
	/// Shows the comment of the context user read-only, asking the server for it first when only
	/// its hash is known.
	void on_qaUserCommentView_triggered();
	/// Edits the own comment and sends it, asking the server for it first when only its hash is
	/// known.
	void on_qaSelfComment_triggered();
	/// Shows the tooltip of a row whose comment or description has just arrived: at the row's
	/// bottom-right corner when atRow, else at the mouse.
	void showFetchedComment(const QModelIndex &index, bool atRow);
	/// A comment asked for its view has arrived: the own comment opens in the editor, another
	/// user's in the view.
	void openCommentView(uint session);

	void sendChatbarText(QString text, bool plain = false);
	void sendChatbarMessage(QString message);
	void on_qteChat_ctrlSpacePressed();
	void on_qteChat_tabPressed();
	void on_qteChat_backtabPressed();
	void on_gsSendTextMessage_triggered(bool down, QVariant data);
	void on_gsSendClipboardTextMessage_triggered(bool down, QVariant data);

private:
	/// A channel's cached permissions; while none are known, asks the server and assumes the root's
	/// for the root, every permission for others, until the answer arrives.
	std::uint32_t knownPermissions(Channel *channel);
	/// The user's comment from the user or the local cache; when only its hash is known, asks the
	/// server for it (the model reopens the view when it arrives) and returns nothing.
	std::optional< QString > commentOrRequest(const ClientUser &user);
	/// Gives an editor the window's image and document services and the server's limits.
	void prepareEditor(RichTextEditor &editor);
	RichTextServices richTextServices();
	/// The server's limits for sent texts, as the connection last reported them.
	static ServerTextLimits serverTextLimits();
	/// Hands the server's current limits to the chat bar.
	void applyServerTextLimits();
	/// Sends a text message to a user and logs it as sent.
	void sendUserMessage(ServerHandler &handler, ClientUser *user, const QString &message);
	/// Opens an ordinary link from the log by the rule for links from others.
	void openLogLink(const QUrl &url);
	/// Logs an own message to the channel as sent.
	void logChannelMessage(Channel *channel, const QString &message);
	// End of transmit, whisper, link and chat members.

public slots:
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
	void on_qmServer_aboutToShow();
	void on_qmSelf_aboutToShow();
	void on_qmConfig_aboutToShow();
	void on_qaAudioTTS_triggered();

	void on_gsMuteSelf_down(QVariant data);
	void on_gsDeafSelf_down(QVariant data);
	void on_gsListenChannel_triggered(bool down, QVariant data);
	void on_VolumeUp_triggered(bool down, QVariant data);
	void on_VolumeDown_triggered(bool down, QVariant data);
	void on_gsToggleMainWindowVisibility_triggered(bool down, QVariant data);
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

	/// Shows the search window when hidden and hides it when shown; makes it on first use.
	void toggleSearchDialogVisibility();
	void on_qaSearch_triggered();

	// ---- The user, channel and listener menus of the tree, and the Server, Self and Configure
	// menus' actions ----
	/// A right click in the tree: the menu of the row under the point.
	void on_qtvUsers_customContextMenuRequested(const QPoint &pos);
	/// The menu of the row under pos (fromPosition true) or of the tree's current row (false: the
	/// talking and search windows); pos in the tree's viewport. Named apart from the right-click
	/// slot, which the form connects by name and which has the tree's signal's one argument.
	void showTreeContextMenu(const QPoint &pos, bool fromPosition);
	void qmUser_aboutToShow();
	void qmChannel_aboutToShow();
	void qmListener_aboutToShow();

	void on_qaUserMute_triggered();
	void on_qaUserDeaf_triggered();
	void on_qaUserPrioritySpeaker_triggered();
	void on_qaUserLocalMute_triggered();
	void on_qaUserLocalIgnore_triggered();
	void on_qaUserLocalIgnoreTTS_triggered();
	void on_qaUserLocalNickname_triggered();
	void on_qaUserTextMessage_triggered();
	void on_qaUserRegister_triggered();
	void on_qaUserInformation_triggered();
	void on_qaUserFriendAdd_triggered();
	void on_qaUserFriendUpdate_triggered();
	void on_qaUserFriendRemove_triggered();
	void on_qaUserKick_triggered();
	void on_qaUserBan_triggered();
	void on_qaUserCommentReset_triggered();
	void on_qaUserTextureReset_triggered();
	void on_qaUserJoin_triggered();
	void on_qaUserMove_triggered();

	void on_qaChannelJoin_triggered();
	void on_qaChannelListen_triggered();
	void on_qaChannelAdd_triggered();
	void on_qaChannelRemove_triggered();
	void on_qaChannelACL_triggered();
	void on_qaChannelLink_triggered();
	void on_qaChannelUnlink_triggered();
	void on_qaChannelUnlinkAll_triggered();
	void on_qaChannelSendMessage_triggered();
	void on_qaChannelHide_triggered();
	void on_qaChannelPin_triggered();
	void on_qaChannelCopyURL_triggered();
	void on_qaFilterToggle_triggered();

	void on_qaServerInformation_triggered();
	void on_qaServerTokens_triggered();
	void on_qaServerUserList_triggered();
	void on_qaServerBanList_triggered();
	void on_qaSelfPrioritySpeaker_triggered();
	void on_qaServerTexture_triggered();
	void on_qaServerTextureRemove_triggered();
	void on_qaSelfRegister_triggered();
	void on_qaAudioStats_triggered();
	void on_qaConfigDialog_triggered();
	void on_qaAudioWizard_triggered();
	void on_qaConfigCert_triggered();
	void on_qaHelpVersionCheck_triggered();
	void on_qaHelpWhatsThis_triggered();
	void on_qaAudioReset_triggered();
	/// Makes the linked positional plugin let go of its game.
	void on_qaAudioUnlink_triggered();
	/// Raises the positional audio viewer, or opens one.
	void on_qaPositionalAudioViewer_triggered();

public:
	/// The user and channel the open menu acts on while they are still on the server; null else.
	ClientUser *getContextMenuUser() const;
	Channel *getContextMenuChannel() const;
	/// What the menus are built from for a target (asks the server for unknown permissions).
	ContextMenuFacts menuFacts(const MenuTarget &target);

private:
	/// The user of a session when it is still the user remembered before a dialog; null when the
	/// user left (or a newcomer took the session over) meanwhile.
	static ClientUser *stillThere(unsigned int session, const QPointer< ClientUser > &remembered);
	/// A local flag of the context user switched to the action's check state, remembered by the
	/// user's certificate hash when it has one.
	void applyLocalFlag(QAction *action, const QString &settingName,
	                    bool (UserLocalMemory::*set)(ClientUser *, bool) const);
	/// Asks for a reason and kicks or bans the context user.
	void kickOrBan(bool ban);
	/// Asks the question (its %1 the context user's escaped name) and, on Yes, runs reset for the
	/// user's session while it still belongs to the same user.
	void resetContextUserAfterQuestion(const QString &question,
	                                   const std::function< void(ServerHandler &, unsigned int) > &reset);
	/// Asks Yes or No with the product's title; true for Yes.
	bool askYesNo(const QString &title, const QString &text);
	/// The registration question for a user and, on Yes, the request.
	void registerAfterQuestion(ClientUser *user);
	/// Adds or renames the context user as a friend.
	void storeFriend();
	/// Sets the context channel's filter mode from a checked action.
	void setContextChannelFilter(QAction *action, ChannelFilterMode mode);
	/// Closes the open access editor.
	void closeAclEditor();
	/// Sends the own mute and deafen state and updates the tool tips and the tray icon.
	void announceSelfMuteDeaf();

public slots:
	/// The tree's current row changed: the chat bar's placeholder names the new target, and the
	/// permissions follow it.
	void qtvUserCurrentChanged(const QModelIndex &current, const QModelIndex &previous);

public:
	/// A channel's state was applied: the chat bar follows when it is the current row's channel,
	/// and the whole tree is refreshed when its enter restrictions changed. Not a slot: a slot of
	/// this name would be matched by name against an object that does not exist; it is connected
	/// explicitly.
	void on_channelStateChanged(Channel *channel, bool refreshTree);
	/// The capture side played the mute cue: asks once whether it shall stay enabled. Connected
	/// explicitly to `AudioInput::doMuteCue` (not a slot, for the reason above).
	void on_muteCuePopup_triggered();

protected:
	/// The menu of the docks and tool bars: only in the custom layout while it is not locked.
	QMenu *createPopupMenu() override;
	void customEvent(QEvent *event) override;
	void keyPressEvent(QKeyEvent *event) override;
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;
	void changeEvent(QEvent *event) override;
	/// A resize by the window system (the user, the window manager) keeps the log dock's share of
	/// the window, so that the tree does not take all the room a larger window gains.
	void resizeEvent(QResizeEvent *event) override;

	/// Asks whether to close or minimise; tests answer it themselves.
	virtual QuitChoice askQuitQuestion();

private:
	/// Creates the user tree model on the tree view and wires the view's part of it.
	void buildUserTree();
	void mergeSettingsFile(const QString &path);
	void openServerUrl(const QUrl &url);
	/// Cuts a connection that did not end in time off from the window and from the session that
	/// follows.
	void cutOff(ServerHandler &handler);
	/// Whether the slot runs for a report of a handler other than the current one.
	bool reportedByReplacedHandler() const;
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
	/// The log dock's share of the window's height (or width, docked at a side) that resizes by the
	/// window system keep, and the size the last of them gave the dock; 0 and -1 until the first.
	double m_logDockShare = 0;
	int m_logDockExtent = -1;

	// User tree presentation and the local volume slider of the user menu.
public:
	UserLocalVolumeSlider *userLocalVolumeSlider = nullptr;
	/// The local volume slider of the listener menu; its channel is set when the menu opens.
	ListenerVolumeSlider *listenerVolumeSlider = nullptr;

private:
	std::unique_ptr< UserTreeServices > m_userTreeServices;

	// Connection lifecycle and links.
public:
	/// Starts an attempt to the built-in server as the stored user; first runs the welcome dialog
	/// when the stored name cannot be used or push-to-talk has no key yet (no attempt when the
	/// dialog is cancelled).
	void connectToFixedServer();
	/// The product layer's answers for the built-in server (not owned; may be null).
	void setFixedServerHooks(FixedServerHooks *hooks) { fixedServerHooks = hooks; }
	/// The open token editor and recorder dialog; null while closed. The connection's editors close
	/// when it ends.
	QDialog *tokensDialog = nullptr;
	QDialog *voiceRecorderDialog = nullptr;
	/// The usage report, made once with the window.
	Usage *usage = nullptr;

public slots:
	/// Shows the certificate chain the current server presented; the argument is ignored.
	void viewCertificate(bool = false);
	/// Opens the recorder dialog, or brings the open one to the front.
	void on_qaRecording_triggered();
	/// Deletes the finished recorder dialog later and forgets it.
	void voiceRecorderDialog_finished(int result);

private:
	/// Refreshes the server, self, channel, user and configure menus.
	void refreshConnectionMenus();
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
	/// Whether connecting to the built-in server needs the welcome dialog first.
	bool fixedServerNeedsWelcome() const;
	FixedServerHooks *fixedServerHooks = nullptr;
};

/// The text that speech reads for a chat message when the settings leave out its scope or author;
/// null when they leave out neither.
QString textMessageSpeech(const QString &message, const QString &senderName, const QString &scope);

#endif
