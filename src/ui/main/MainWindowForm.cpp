/*
 * Builds the main window's widgets from a single table of action descriptions, and later sets or
 * resets every visible text of them. The actions are laid out in the kActions table, and each
 * entry points at the MainWindow member it fills. setupUi walks the table to create and configure
 * the actions, then builds the user tree, menus, docks and tool bar, attaches actions to them, and
 * ends by calling retranslateUi and connecting slots by name. retranslateUi walks the same table
 * again to apply translated texts, tool tips and shortcuts, so it can run only after setupUi has
 * filled every member. formActions reads the members back in table order.
 */
#include "ui/main/MainWindowForm.h"

#include "ui/main/UserView.h"

#include "branding/Branding.h"
#include "ui/log/ChatbarTextEdit.h"
#include "ui/widgets/SvgIcon.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAction>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeView>

namespace Ui {

namespace {

// Bit flags stored in ActionSpec::flags and combined with |, as in Checkable | NoIconInMenu. A
// value of 0 means the action is enabled, not checkable, and shows its icon in menus.
enum ActionFlag : unsigned {
	Checkable = 1u << 0,
	Disabled = 1u << 1,
	NoIconInMenu = 1u << 2,
};

/// One action of the form; the texts are translated with the window's context.
struct ActionSpec {
	// Pointer to the MainWindow member that receives the created action. setupUi writes through
	// it, and retranslateUi and formActions read through it.
	QAction *MainWindow::*member;
	// Becomes the action's object name. FORM_ACTION fills it with the member's own name, so
	// connectSlotsByName can match window slots named on_<member>_<signal>.
	const char *objectName;
	// Untranslated source texts. QT_TRANSLATE_NOOP only marks them for extraction; translated()
	// looks them up at retranslate time.
	const char *text;
	const char *toolTip;
	// May be null. retranslateUi then sets an empty What's This text, while a null toolTip leaves
	// the tool tip untouched.
	const char *whatsThis;
	// The table is filled by position, so these fields must stay in this order. A literal 0 placed
	// in the wrong slot would still compile here as a null pointer instead of failing.
	unsigned flags;
	const char *shortcut;
	// Icon paths for the unchecked and checked states. When iconOff is null the action gets no
	// icon, and iconOn is only read when iconOff is set.
	const char *iconOff;
	const char *iconOn;
	QAction::MenuRole role;
};

// Qt's default menu role, used by every entry that should not be moved into an application,
// preferences or about slot of the platform's menus.
constexpr QAction::MenuRole kNoRole = QAction::TextHeuristicRole;

// Expands to the first two initializers of an entry: the member pointer and the member name as a
// string. This keeps the object name identical to the member name.
#define FORM_ACTION(name) &MainWindow::name, #name

// The entry order here is the order in which actions are created, retranslated and returned by
// formActions. An entry also must exist for any member that other code reads after setupUi,
// because only the members listed here are ever assigned.
const ActionSpec kActions[] = {
    {FORM_ACTION(qaQuit), QT_TRANSLATE_NOOP("MainWindow", "&Quit Palvor"),
     QT_TRANSLATE_NOOP("MainWindow", "Closes the program"), QT_TRANSLATE_NOOP("MainWindow", "Exits the application."),
     0, "Ctrl+Q", nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaHide), QT_TRANSLATE_NOOP("MainWindow", "&Hide Palvor"),
     QT_TRANSLATE_NOOP("MainWindow", "Hides the main Palvor window."),
     QT_TRANSLATE_NOOP("MainWindow", "Hides the main Palvor window. Restore it from the tray icon or the tray menu."),
     0, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaServerConnect), QT_TRANSLATE_NOOP("MainWindow", "&Connect..."),
     QT_TRANSLATE_NOOP("MainWindow", "Open the server connection dialog"),
     QT_TRANSLATE_NOOP("MainWindow", "Shows a dialog of registered servers, and also allows quick-connect."), 0,
     nullptr, "skin:categories/applications-internet.svg", nullptr, kNoRole},
    {FORM_ACTION(qaServerDisconnect), QT_TRANSLATE_NOOP("MainWindow", "&Disconnect"),
     QT_TRANSLATE_NOOP("MainWindow", "Disconnect from server"),
     QT_TRANSLATE_NOOP("MainWindow", "Disconnects you from the server."), Disabled, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaServerBanList), QT_TRANSLATE_NOOP("MainWindow", "&Ban List"),
     QT_TRANSLATE_NOOP("MainWindow", "Edit ban list on server"),
     QT_TRANSLATE_NOOP("MainWindow", "This lets you edit the server-side IP ban list."), Disabled, nullptr, nullptr,
     nullptr, kNoRole},
    {FORM_ACTION(qaServerInformation), QT_TRANSLATE_NOOP("MainWindow", "&Information"),
     QT_TRANSLATE_NOOP("MainWindow", "Show information about the server connection"),
     QT_TRANSLATE_NOOP("MainWindow", "This will show extended information about the connection to the server."),
     Disabled, nullptr, "skin:Information_icon.svg", nullptr, kNoRole},
    {FORM_ACTION(qaUserKick), QT_TRANSLATE_NOOP("MainWindow", "&Kick..."),
     QT_TRANSLATE_NOOP("MainWindow", "Kick user (with reason)"),
     QT_TRANSLATE_NOOP("MainWindow", "Kick selected user off server. You'll be asked to specify a reason."), 0, nullptr,
     nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaUserMute), QT_TRANSLATE_NOOP("MainWindow", "&Mute"), QT_TRANSLATE_NOOP("MainWindow", "Mute user"),
     QT_TRANSLATE_NOOP("MainWindow", "Mute or unmute the user on the server. Unmuting a deafened user will also "
                                     "undeafen them."),
     Checkable, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaUserBan), QT_TRANSLATE_NOOP("MainWindow", "&Ban..."),
     QT_TRANSLATE_NOOP("MainWindow", "Kick and ban user (with reason)"),
     QT_TRANSLATE_NOOP("MainWindow", "Kick and ban selected user from server. You'll be asked to specify a reason."), 0,
     nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaUserDeaf), QT_TRANSLATE_NOOP("MainWindow", "&Deafen"),
     QT_TRANSLATE_NOOP("MainWindow", "Deafen user"),
     QT_TRANSLATE_NOOP("MainWindow", "Deafen or undeafen the user on the server. Deafening a user will also mute "
                                     "them."),
     Checkable, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaUserLocalIgnore), QT_TRANSLATE_NOOP("MainWindow", "Ig&nore Messages"),
     QT_TRANSLATE_NOOP("MainWindow", "Locally ignore user's text chat messages."),
     QT_TRANSLATE_NOOP("MainWindow", "Silently drops all text messages from the user."), Checkable, nullptr, nullptr,
     nullptr, kNoRole},
    {FORM_ACTION(qaUserLocalMute), QT_TRANSLATE_NOOP("MainWindow", "&Local Mute"),
     QT_TRANSLATE_NOOP("MainWindow", "Mute user locally"),
     QT_TRANSLATE_NOOP("MainWindow", "Mute or unmute the user locally. Use this on other users in the same room."),
     Checkable, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaUserTextMessage), QT_TRANSLATE_NOOP("MainWindow", "&Send Message..."),
     QT_TRANSLATE_NOOP("MainWindow", "Send a Text Message"),
     QT_TRANSLATE_NOOP("MainWindow", "Sends a text message to another user."), 0, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaUserLocalNickname), QT_TRANSLATE_NOOP("MainWindow", "Set Ni&ckname..."),
     QT_TRANSLATE_NOOP("MainWindow", "Set a local nickname"),
     QT_TRANSLATE_NOOP("MainWindow", "Sets a nickname for the user that only you see."), 0, nullptr, nullptr, nullptr,
     kNoRole},
    {FORM_ACTION(qaChannelAdd), QT_TRANSLATE_NOOP("MainWindow", "&Add..."),
     QT_TRANSLATE_NOOP("MainWindow", "Add new channel"),
     QT_TRANSLATE_NOOP("MainWindow", "This adds a new sub-channel to the currently selected channel."), 0, nullptr,
     nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaChannelRemove), QT_TRANSLATE_NOOP("MainWindow", "&Remove..."),
     QT_TRANSLATE_NOOP("MainWindow", "Remove channel"),
     QT_TRANSLATE_NOOP("MainWindow", "This removes a channel and all sub-channels."), 0, nullptr, nullptr, nullptr,
     kNoRole},
    {FORM_ACTION(qaChannelACL), QT_TRANSLATE_NOOP("MainWindow", "&Edit..."),
     QT_TRANSLATE_NOOP("MainWindow", "Edit Groups and ACL for channel"),
     QT_TRANSLATE_NOOP("MainWindow", "This opens the Group and ACL dialog for the channel, to control permissions."), 0,
     nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaChannelLink), QT_TRANSLATE_NOOP("MainWindow", "L&ink"),
     QT_TRANSLATE_NOOP("MainWindow", "Link your channel to another channel"),
     QT_TRANSLATE_NOOP("MainWindow", "This links your current channel to the selected channel, so users in both hear "
                                     "each other."),
     0, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaChannelUnlink), QT_TRANSLATE_NOOP("MainWindow", "&Unlink"),
     QT_TRANSLATE_NOOP("MainWindow", "Unlink your channel from another channel"),
     QT_TRANSLATE_NOOP("MainWindow", "This unlinks your current channel from the selected channel."), 0, nullptr,
     nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaChannelUnlinkAll), QT_TRANSLATE_NOOP("MainWindow", "U&nlink All"),
     QT_TRANSLATE_NOOP("MainWindow", "Unlinks your channel from all linked channels."),
     QT_TRANSLATE_NOOP("MainWindow", "This unlinks your current channel from all linked channels."), 0, nullptr,
     nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaAudioReset), QT_TRANSLATE_NOOP("MainWindow", "&Reset"),
     QT_TRANSLATE_NOOP("MainWindow", "Reset audio preprocessor"),
     QT_TRANSLATE_NOOP("MainWindow", "This will reset the audio preprocessor, including noise cancellation and "
                                     "voice activity detection."),
     0, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaAudioMute), QT_TRANSLATE_NOOP("MainWindow", "M&ute Self"), nullptr,
     QT_TRANSLATE_NOOP("MainWindow", "This will mute yourself. Others will not hear you."), Checkable | NoIconInMenu,
     nullptr, "skin:actions/audio-input-microphone.svg", "skin:actions/audio-input-microphone-muted.svg", kNoRole},
    {FORM_ACTION(qaAudioDeaf), QT_TRANSLATE_NOOP("MainWindow", "D&eafen Self"), nullptr,
     QT_TRANSLATE_NOOP("MainWindow", "This will deafen yourself: you hear no one and are muted as well."),
     Checkable | NoIconInMenu, nullptr, "skin:self_undeafened.svg", "skin:deafened_self.svg", kNoRole},
    {FORM_ACTION(qaAudioTTS), QT_TRANSLATE_NOOP("MainWindow", "&Text-To-Speech"),
     QT_TRANSLATE_NOOP("MainWindow", "Toggle Text-To-Speech"),
     QT_TRANSLATE_NOOP("MainWindow", "Enables or disables the text-to-speech engine."), Checkable, nullptr, nullptr,
     nullptr, kNoRole},
    {FORM_ACTION(qaAudioStats), QT_TRANSLATE_NOOP("MainWindow", "Audio &Statistics"),
     QT_TRANSLATE_NOOP("MainWindow", "Display audio statistics"),
     QT_TRANSLATE_NOOP("MainWindow", "Pops up a small dialog with information about your current audio input."), 0,
     nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaAudioUnlink), QT_TRANSLATE_NOOP("MainWindow", "&Unlink Plugins"),
     QT_TRANSLATE_NOOP("MainWindow", "Forcibly unlink plugin"),
     QT_TRANSLATE_NOOP("MainWindow", "This forces the current plugin to unlink, which is handy if it is reading "
                                     "completely wrong data."),
     0, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaConfigDialog), QT_TRANSLATE_NOOP("MainWindow", "&Settings"),
     QT_TRANSLATE_NOOP("MainWindow", "Configure Palvor"),
     QT_TRANSLATE_NOOP("MainWindow", "Allows you to change most settings for Palvor."), 0, nullptr,
     "skin:config_basic.png", nullptr, QAction::PreferencesRole},
    {FORM_ACTION(qaFilterToggle), QT_TRANSLATE_NOOP("MainWindow", "Channel &Filter"),
     QT_TRANSLATE_NOOP("MainWindow", "Toggle the channel filter (Alt+F)"),
     QT_TRANSLATE_NOOP("MainWindow", "Hides the channels the filter settings name from the tree."),
     Checkable | NoIconInMenu, "Alt+F", "skin:filter_off.svg", "skin:filter_on.svg", kNoRole},
    {FORM_ACTION(qaAudioWizard), QT_TRANSLATE_NOOP("MainWindow", "&Audio Wizard..."),
     QT_TRANSLATE_NOOP("MainWindow", "Start the audio configuration wizard"),
     QT_TRANSLATE_NOOP("MainWindow", "This will guide you through the process of configuring your audio hardware."), 0,
     nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaDeveloperConsole), QT_TRANSLATE_NOOP("MainWindow", "Developer &Console"),
     QT_TRANSLATE_NOOP("MainWindow", "Show the Developer Console"),
     QT_TRANSLATE_NOOP("MainWindow", "Shows the developer console, where the program's debug log is kept."), 0, nullptr,
     nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaPositionalAudioViewer), QT_TRANSLATE_NOOP("MainWindow", "Positional &Audio Viewer"),
     QT_TRANSLATE_NOOP("MainWindow", "Show the Positional Audio Viewer"),
     QT_TRANSLATE_NOOP("MainWindow", "Shows the positional data a plugin currently reports."), 0, nullptr, nullptr,
     nullptr, kNoRole},
    {FORM_ACTION(qaHelpWhatsThis), QT_TRANSLATE_NOOP("MainWindow", "&What's This?"),
     QT_TRANSLATE_NOOP("MainWindow", "Enter What's This? mode"),
     QT_TRANSLATE_NOOP("MainWindow", "Click this to enter \"What's This?\" mode; then click on any control to get "
                                     "help about it."),
     0, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaHelpAbout), QT_TRANSLATE_NOOP("MainWindow", "&About"),
     QT_TRANSLATE_NOOP("MainWindow", "Information about Palvor"),
     QT_TRANSLATE_NOOP("MainWindow", "Shows a small dialog with information and license for Palvor."), 0, nullptr,
     nullptr, nullptr, QAction::AboutRole},
    {FORM_ACTION(qaHelpAboutSpeex), QT_TRANSLATE_NOOP("MainWindow", "About &Speex..."),
     QT_TRANSLATE_NOOP("MainWindow", "Information about Speex"),
     QT_TRANSLATE_NOOP("MainWindow", "Shows a small dialog with information about Speex."), 0, nullptr, nullptr,
     nullptr, QAction::ApplicationSpecificRole},
    {FORM_ACTION(qaHelpAboutQt), QT_TRANSLATE_NOOP("MainWindow", "About &Qt"),
     QT_TRANSLATE_NOOP("MainWindow", "Information about Qt"),
     QT_TRANSLATE_NOOP("MainWindow", "Shows a small dialog with information about Qt."), 0, nullptr, nullptr, nullptr,
     QAction::AboutQtRole},
    {FORM_ACTION(qaHelpVersionCheck), QT_TRANSLATE_NOOP("MainWindow", "Check for &Updates"),
     QT_TRANSLATE_NOOP("MainWindow", "Check for new version of Palvor"),
     QT_TRANSLATE_NOOP("MainWindow", "Connects to the Palvor webpage to check if a new version is available."), 0,
     nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaChannelSendMessage), QT_TRANSLATE_NOOP("MainWindow", "&Send Message..."),
     QT_TRANSLATE_NOOP("MainWindow", "Send a Text Message"),
     QT_TRANSLATE_NOOP("MainWindow", "Sends a text message to a channel."), 0, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaChannelCopyURL), QT_TRANSLATE_NOOP("MainWindow", "&Copy URL"),
     QT_TRANSLATE_NOOP("MainWindow", "Copies a link to this channel to the clipboard."),
     QT_TRANSLATE_NOOP("MainWindow", "Copies a link to this channel to the clipboard."), 0, nullptr, nullptr, nullptr,
     kNoRole},
    {FORM_ACTION(qaConfigMinimal), QT_TRANSLATE_NOOP("MainWindow", "&Minimal View"),
     QT_TRANSLATE_NOOP("MainWindow", "Toggle minimal window modes"),
     QT_TRANSLATE_NOOP("MainWindow", "This will toggle minimal mode, where the log window and menu are hidden."),
     Checkable, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaConfigHideFrame), QT_TRANSLATE_NOOP("MainWindow", "Hide Frame"),
     QT_TRANSLATE_NOOP("MainWindow", "Toggle showing frame on minimal window"),
     QT_TRANSLATE_NOOP("MainWindow", "This will toggle whether the minimal window should have a frame for moving "
                                     "and resizing."),
     Checkable, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaConfigCert), QT_TRANSLATE_NOOP("MainWindow", "&Certificate Wizard..."),
     QT_TRANSLATE_NOOP("MainWindow", "Configure certificates for strong authentication"),
     QT_TRANSLATE_NOOP("MainWindow", "This starts the wizard for creating, importing and exporting certificates for "
                                     "authentication against servers."),
     0, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaUserRegister), QT_TRANSLATE_NOOP("MainWindow", "Re&gister..."),
     QT_TRANSLATE_NOOP("MainWindow", "Register user on server"),
     QT_TRANSLATE_NOOP("MainWindow", "This will permanently register the user on the server."), 0, nullptr, nullptr,
     nullptr, kNoRole},
    {FORM_ACTION(qaUserFriendAdd), QT_TRANSLATE_NOOP("MainWindow", "Add &Friend"),
     QT_TRANSLATE_NOOP("MainWindow", "Adds a user as your friend."),
     QT_TRANSLATE_NOOP("MainWindow", "This will add the user as a friend, so you can recognize him on this and other "
                                     "servers."),
     0, nullptr, "skin:emblems/emblem-favorite.svg", nullptr, kNoRole},
    {FORM_ACTION(qaUserFriendRemove), QT_TRANSLATE_NOOP("MainWindow", "&Remove Friend"),
     QT_TRANSLATE_NOOP("MainWindow", "Removes a user from your friends."),
     QT_TRANSLATE_NOOP("MainWindow", "This will remove a user from your friends list."), 0, nullptr, nullptr, nullptr,
     kNoRole},
    {FORM_ACTION(qaUserFriendUpdate), QT_TRANSLATE_NOOP("MainWindow", "&Update Friend"),
     QT_TRANSLATE_NOOP("MainWindow", "Update name of your friend."),
     QT_TRANSLATE_NOOP("MainWindow", "Your friend uses a different name than what is in your database. This will "
                                     "update the name."),
     0, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaServerUserList), QT_TRANSLATE_NOOP("MainWindow", "Registered &Users"),
     QT_TRANSLATE_NOOP("MainWindow", "Edit registered users list"),
     QT_TRANSLATE_NOOP("MainWindow", "This opens the editor for registered users, which allows you to change their "
                                     "name or unregister them."),
     0, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaServerTexture), QT_TRANSLATE_NOOP("MainWindow", "Change &Avatar..."),
     QT_TRANSLATE_NOOP("MainWindow", "Change your avatar image on this server"), nullptr, 0, nullptr, nullptr, nullptr,
     kNoRole},
    {FORM_ACTION(qaServerTokens), QT_TRANSLATE_NOOP("MainWindow", "&Access Tokens"),
     QT_TRANSLATE_NOOP("MainWindow", "Add or remove text-based access tokens"), nullptr, 0, nullptr, nullptr, nullptr,
     kNoRole},
    {FORM_ACTION(qaServerTextureRemove), QT_TRANSLATE_NOOP("MainWindow", "Remo&ve Avatar"),
     QT_TRANSLATE_NOOP("MainWindow", "Remove currently defined avatar image."), nullptr, 0, nullptr, nullptr, nullptr,
     kNoRole},
    {FORM_ACTION(qaUserCommentReset), QT_TRANSLATE_NOOP("MainWindow", "Reset Commen&t..."),
     QT_TRANSLATE_NOOP("MainWindow", "Reset the comment of the selected user."), nullptr, 0, nullptr, nullptr, nullptr,
     kNoRole},
    {FORM_ACTION(qaUserTextureReset), QT_TRANSLATE_NOOP("MainWindow", "Remo&ve Avatar..."),
     QT_TRANSLATE_NOOP("MainWindow", "Remove the avatar of the selected user."), nullptr, 0, nullptr, nullptr, nullptr,
     kNoRole},
    {FORM_ACTION(qaChannelJoin), QT_TRANSLATE_NOOP("MainWindow", "&Join"), nullptr, nullptr, 0, nullptr, nullptr,
     nullptr, kNoRole},
    {FORM_ACTION(qaChannelHide), QT_TRANSLATE_NOOP("MainWindow", "&Hide When Filtering"), nullptr, nullptr, Checkable,
     nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaChannelPin), QT_TRANSLATE_NOOP("MainWindow", "&Pin When Filtering"), nullptr, nullptr, Checkable,
     nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaUserCommentView), QT_TRANSLATE_NOOP("MainWindow", "Vie&w Comment"),
     QT_TRANSLATE_NOOP("MainWindow", "View comment in editor"), nullptr, 0, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaUserInformation), QT_TRANSLATE_NOOP("MainWindow", "&Information"),
     QT_TRANSLATE_NOOP("MainWindow", "Query server for connection information for user"), nullptr, 0, nullptr,
     "skin:Information_icon.svg", nullptr, kNoRole},
    {FORM_ACTION(qaSelfComment), QT_TRANSLATE_NOOP("MainWindow", "&Change Comment..."),
     QT_TRANSLATE_NOOP("MainWindow", "Change your own comment"), nullptr, 0, nullptr, "skin:self_comment.svg", nullptr,
     kNoRole},
    {FORM_ACTION(qaSelfRegister), QT_TRANSLATE_NOOP("MainWindow", "Re&gister..."),
     QT_TRANSLATE_NOOP("MainWindow", "Register yourself on the server"), nullptr, 0, nullptr, nullptr, nullptr,
     kNoRole},
    {FORM_ACTION(qaUserPrioritySpeaker), QT_TRANSLATE_NOOP("MainWindow", "&Priority Speaker"), nullptr, nullptr,
     Checkable, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaSelfPrioritySpeaker), QT_TRANSLATE_NOOP("MainWindow", "&Priority Speaker"), nullptr, nullptr,
     Checkable, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaRecording), QT_TRANSLATE_NOOP("MainWindow", "&Record..."), nullptr, nullptr, Disabled, nullptr,
     "skin:actions/media-record.svg", nullptr, kNoRole},
    {FORM_ACTION(qaShow), QT_TRANSLATE_NOOP("MainWindow", "Show"),
     QT_TRANSLATE_NOOP("MainWindow", "Shows the main Palvor window."), nullptr, 0, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaChannelListen), QT_TRANSLATE_NOOP("MainWindow", "&Listen To Channel"),
     QT_TRANSLATE_NOOP("MainWindow", "Listen to this channel without joining it"), nullptr, Checkable, nullptr, nullptr,
     nullptr, kNoRole},
    {FORM_ACTION(qaTalkingUIToggle), QT_TRANSLATE_NOOP("MainWindow", "Talking &UI"),
     QT_TRANSLATE_NOOP("MainWindow", "Toggles the visibility of the TalkingUI."), nullptr, Checkable, nullptr, nullptr,
     nullptr, kNoRole},
    {FORM_ACTION(qaUserJoin), QT_TRANSLATE_NOOP("MainWindow", "&Join User's Channel"),
     QT_TRANSLATE_NOOP("MainWindow", "Joins the channel of this user."), nullptr, 0, nullptr, nullptr, nullptr,
     kNoRole},
    {FORM_ACTION(qaUserMove), QT_TRANSLATE_NOOP("MainWindow", "M&ove To Own Channel"),
     QT_TRANSLATE_NOOP("MainWindow", "Moves this user to your current channel."), nullptr, 0, nullptr, nullptr, nullptr,
     kNoRole},
    {FORM_ACTION(qaUserLocalIgnoreTTS), QT_TRANSLATE_NOOP("MainWindow", "Disable Te&xt-To-Speech"),
     QT_TRANSLATE_NOOP("MainWindow", "Locally disable Text-To-Speech for this user's text chat messages."),
     QT_TRANSLATE_NOOP("MainWindow", "Silently disables Text-To-Speech for all text messages from the user."),
     Checkable, nullptr, nullptr, nullptr, kNoRole},
    {FORM_ACTION(qaSearch), QT_TRANSLATE_NOOP("MainWindow", "&Search..."),
     QT_TRANSLATE_NOOP("MainWindow", "Search for a user or channel (Ctrl+F)"), nullptr, 0, "Ctrl+F",
     "skin:magnifier.svg", nullptr, kNoRole},
};

#undef FORM_ACTION

// Returns an empty QString for a null pointer, so optional texts clear the target property instead
// of crashing. Any other text is looked up in the "MainWindow" context, the same context the
// table's QT_TRANSLATE_NOOP marks use, and the result is passed through Drenot::brand.
QString translated(const char *text) {
	return text ? Drenot::brand(QCoreApplication::translate("MainWindow", text)) : QString();
}

// Builds an icon from one or two paths. The Off image is always added, and the On image, if given,
// is what a checked action displays. For example, qaAudioMute shows the microphone image when
// unchecked and the muted microphone image when checked.
QIcon loadIcon(const char *off, const char *on) {
	QIcon icon;
	// Chooses the loader by file extension. Paths ending in ".svg" go through
	// SvgIcon::addSvgPixmapsToIcon, and any other file, such as the .png used by qaConfigDialog,
	// is added directly.
	const auto add = [&icon](const char *path, QIcon::State state) {
		const QString file = QString::fromLatin1(path);
		if (file.endsWith(QLatin1String(".svg"))) {
			SvgIcon::addSvgPixmapsToIcon(icon, file, state);
		} else {
			// An empty QSize lets QIcon take the size from the file, and the image is registered
			// for the Normal mode only.
			icon.addFile(file, QSize(), QIcon::Normal, state);
		}
	};
	// off must not be null here. The only caller checks spec.iconOff before calling.
	add(off, QIcon::Off);
	if (on) {
		add(on, QIcon::On);
	}
	return icon;
}

// Creates a dock parented to the main window and names it. QMainWindow::saveState and restoreState
// identify dock widgets by object name, so each dock needs a distinct name.
QDockWidget *makeDock(QMainWindow *window, const char *name) {
	auto *dock = new QDockWidget(window);
	dock->setObjectName(QString::fromLatin1(name));
	return dock;
}

} // namespace

// Precondition: setupUi must have run. Until then, the members read through the table are not
// assigned by this code. The result follows kActions order and holds exactly one pointer per table
// entry.
QList< QAction * > MainWindow::formActions() const {
	QList< QAction * > actions;
	for (const ActionSpec &spec : kActions) {
		actions << this->*spec.member;
	}
	return actions;
}

// Order matters in this method. Actions must exist before the menus and tool bar reference them,
// every member must be assigned before retranslateUi dereferences it, and connectSlotsByName must
// run last so it finds every named child.
void MainWindow::setupUi(QMainWindow *window) {
	// Keeps a name the caller has already given the window, and only falls back to "MainWindow"
	// when the name is empty.
	if (window->objectName().isEmpty()) {
		window->setObjectName(QStringLiteral("MainWindow"));
	}
	window->resize(735, 435);
	// Nested docks let the log and chat docks share the left area in a split layout rather than
	// only as tabs.
	window->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);

	// Every action is parented to the window, which therefore owns and deletes them. The flags map
	// onto Qt properties: Checkable turns on checking, Disabled starts the action disabled, and
	// NoIconInMenu hides the icon in menus while tool bars still show it.
	for (const ActionSpec &spec : kActions) {
		auto *action = new QAction(window);
		action->setObjectName(QString::fromLatin1(spec.objectName));
		action->setCheckable((spec.flags & Checkable) != 0);
		action->setEnabled((spec.flags & Disabled) == 0);
		action->setIconVisibleInMenu((spec.flags & NoIconInMenu) == 0);
		// Roles other than kNoRole, such as PreferencesRole and AboutRole on the settings and
		// about entries, let Qt place those actions in the platform's standard menu positions.
		action->setMenuRole(spec.role);
		if (spec.iconOff) {
			action->setIcon(loadIcon(spec.iconOff, spec.iconOn));
		}
		// Writes the new action into the member named by the entry, which is the only place these
		// members are assigned.
		this->*spec.member = action;
	}

	qtvUsers = new UserView(window);
	qtvUsers->setObjectName(QStringLiteral("qtvUsers"));
	// With a custom context menu policy, the view emits customContextMenuRequested instead of
	// showing a default menu, so the window code must build that menu itself.
	qtvUsers->setContextMenuPolicy(Qt::CustomContextMenu);
	qtvUsers->setDragEnabled(true);
	// The tree accepts drops of its own items, and a plain drag defaults to moving them rather
	// than copying.
	qtvUsers->setDragDropMode(QAbstractItemView::DragDrop);
	qtvUsers->setDefaultDropAction(Qt::MoveAction);
	qtvUsers->setDropIndicatorShown(true);
	qtvUsers->setHeaderHidden(true);
	window->setCentralWidget(qtvUsers);

	menubar = new QMenuBar(window);
	menubar->setObjectName(QStringLiteral("menubar"));
	// This geometry is only a starting value, because setMenuBar lets the main window lay out the
	// bar at its own width.
	menubar->setGeometry(QRect(0, 0, 735, 32));
	// The menus get no titles here; retranslateUi sets them. They appear in the bar only once
	// their menuAction is added further down. This code adds no actions to qmServer.
	qmServer = new QMenu(menubar);
	qmServer->setObjectName(QStringLiteral("qmServer"));
	qmSelf = new QMenu(menubar);
	qmSelf->setObjectName(QStringLiteral("qmSelf"));
	qmConfig = new QMenu(menubar);
	qmConfig->setObjectName(QStringLiteral("qmConfig"));
	qmHelp = new QMenu(menubar);
	qmHelp->setObjectName(QStringLiteral("qmHelp"));
	window->setMenuBar(menubar);

	qdwLog = makeDock(window, "qdwLog");
	qdwLog->setMinimumSize(250, 121);
	// The log dock can be closed and moved but not floated, because DockWidgetFloatable is left
	// out.
	qdwLog->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
	qteLog = new LogTextBrowser(qdwLog);
	qteLog->setObjectName(QStringLiteral("qteLog"));
	qteLog->setContextMenuPolicy(Qt::CustomContextMenu);
	// Clicking a link in the log does not make the browser follow the link, so link handling is
	// left to code that listens for the click.
	qteLog->setOpenLinks(false);
	qdwLog->setWidget(qteLog);
	window->addDockWidget(Qt::LeftDockWidgetArea, qdwLog);

	qdwChat = makeDock(window, "qdwChat");
	qdwChat->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
	qteChat = new ChatbarTextEdit(qdwChat);
	qteChat->setObjectName(QStringLiteral("qteChat"));
	// The chat bar widens with the dock but keeps its height near its size hint.
	qteChat->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
	qdwChat->setWidget(qteChat);
	// Added to the same left area after the log dock, so Qt places it next to the log in that
	// area.
	window->addDockWidget(Qt::LeftDockWidgetArea, qdwChat);

	qtIconToolbar = new QToolBar(window);
	qtIconToolbar->setObjectName(QStringLiteral("qtIconToolbar"));
	window->addToolBar(Qt::TopToolBarArea, qtIconToolbar);

	qdwMinimalViewNote = makeDock(window, "qdwMinimalViewNote");
	// No features means the note can be neither closed, moved nor floated by the user.
	qdwMinimalViewNote->setFeatures(QDockWidget::NoDockWidgetFeatures);
	qdwMinimalViewNote->setAllowedAreas(Qt::AllDockWidgetAreas);
	// Created without a parent. setWidget below reparents it into the dock, which then owns it.
	dockWidgetContents = new QWidget();
	dockWidgetContents->setObjectName(QStringLiteral("dockWidgetContents"));
	horizontalLayout = new QHBoxLayout(dockWidgetContents);
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	// Keeps the style's left and right margins and zeroes only the top and bottom ones, so the
	// note takes little vertical space.
	QMargins margins = horizontalLayout->contentsMargins();
	margins.setTop(0);
	margins.setBottom(0);
	horizontalLayout->setContentsMargins(margins);
	label = new QLabel(dockWidgetContents);
	label->setObjectName(QStringLiteral("label"));
	label->setWordWrap(true);
	horizontalLayout->addWidget(label);
	qdwMinimalViewNote->setWidget(dockWidgetContents);
	window->addDockWidget(Qt::TopDockWidgetArea, qdwMinimalViewNote);

	// The menus appear in the bar in the order their menuAction is added here.
	menubar->addAction(qmServer->menuAction());
	menubar->addAction(qmSelf->menuAction());
	menubar->addAction(qmConfig->menuAction());
	menubar->addAction(qmHelp->menuAction());
	// The same QAction objects are also added to the tool bar below. Their checked and enabled
	// state is therefore shared, so toggling mute in the menu updates the tool bar button as well.
	qmSelf->addAction(qaAudioMute);
	qmSelf->addAction(qaAudioDeaf);
	qmSelf->addAction(qaSelfPrioritySpeaker);
	qmSelf->addSeparator();
	qmSelf->addAction(qaRecording);
	qmSelf->addSeparator();
	qmSelf->addAction(qaSelfComment);
	qmSelf->addAction(qaServerTexture);
	qmSelf->addAction(qaServerTextureRemove);
	qmSelf->addSeparator();
	qmSelf->addAction(qaSelfRegister);
	qmSelf->addAction(qaAudioStats);
	qmConfig->addAction(qaConfigDialog);
	qmHelp->addAction(qaHelpWhatsThis);
	qmHelp->addSeparator();
	qmHelp->addAction(qaHelpAbout);
	qmHelp->addAction(qaHelpAboutQt);
	qmHelp->addSeparator();
	qmHelp->addAction(qaHelpVersionCheck);
	// The tool bar shows icons. qaAudioMute, qaAudioDeaf and qaFilterToggle carry both Off and On
	// images, so their buttons change picture as they are toggled.
	qtIconToolbar->addAction(qaServerConnect);
	qtIconToolbar->addAction(qaServerInformation);
	qtIconToolbar->addSeparator();
	qtIconToolbar->addAction(qaAudioMute);
	qtIconToolbar->addAction(qaAudioDeaf);
	qtIconToolbar->addAction(qaRecording);
	qtIconToolbar->addSeparator();
	qtIconToolbar->addAction(qaSelfComment);
	qtIconToolbar->addSeparator();
	qtIconToolbar->addAction(qaConfigDialog);
	qtIconToolbar->addSeparator();
	qtIconToolbar->addAction(qaFilterToggle);
	qtIconToolbar->addSeparator();
	qtIconToolbar->addAction(qaSearch);

	// Fills in all texts now that every member exists.
	retranslateUi(window);
	// Connects slots on the window whose names follow on_<objectName>_<signal> to the matching
	// children. This is why the object names set above must equal the member names.
	QMetaObject::connectSlotsByName(window);
}

// Can run again after setupUi, for example on a language change. It rereads every table entry, so
// the entries must still point at live actions.
void MainWindow::retranslateUi(QMainWindow *window) {
	window->setWindowTitle(translated(QT_TRANSLATE_NOOP("MainWindow", "Palvor")));
	for (const ActionSpec &spec : kActions) {
		QAction *action = this->*spec.member;
		// spec.text is non-null in every entry. The toolTip is set only when one is given, so an
		// entry without one keeps Qt's default tool tip, which is derived from the action text.
		action->setText(translated(spec.text));
		if (spec.toolTip) {
			action->setToolTip(translated(spec.toolTip));
		}
		// Always set, so an entry without a What's This text gets an empty one through
		// translated().
		action->setWhatsThis(translated(spec.whatsThis));
		if (spec.shortcut) {
			// Shortcuts are parsed from the portable text form such as "Ctrl+Q". They are not
			// translated, but they are reapplied on each call.
			action->setShortcut(QKeySequence(QString::fromLatin1(spec.shortcut)));
		}
	}
	// The log and chat widgets get accessible names and What's This help in addition to the
	// per-action texts.
	qteLog->setAccessibleName(translated(QT_TRANSLATE_NOOP("MainWindow", "Activity log")));
	qteLog->setWhatsThis(translated(
	    QT_TRANSLATE_NOOP("MainWindow", "This shows all recent activity. Connecting to servers, errors and information "
	                                    "messages all show up here.<br />To configure exactly which messages show up "
	                                    "here, use the <b>Settings</b> command from the menu.")));
	qteChat->setAccessibleName(translated(QT_TRANSLATE_NOOP("MainWindow", "Enter chat message")));
	qteChat->setWhatsThis(translated(QT_TRANSLATE_NOOP(
	    "MainWindow", "This is the chatbar<br />If you enter text here and then press enter the text will be sent to "
	                  "the user or channel that was selected. If nothing is selected the message will be sent to your "
	                  "current channel.")));
	qdwLog->setWindowTitle(translated(QT_TRANSLATE_NOOP("MainWindow", "Log")));
	// Explicitly clears any tool tip on the chat dock.
	qdwChat->setToolTip(QString());
	qdwChat->setWindowTitle(translated(QT_TRANSLATE_NOOP("MainWindow", "Chatbar")));
	qtIconToolbar->setWindowTitle(translated(QT_TRANSLATE_NOOP("MainWindow", "Icon Toolbar")));
	// This text is shown in the note dock that setupUi places in the top area.
	label->setText(translated(QT_TRANSLATE_NOOP("MainWindow",
	                                            "You are currently in minimal view but not connected to a server. Use "
	                                            "the context menu to connect to a server or disable minimal view.")));
	// The ampersands mark the menus' keyboard mnemonics in the menu bar.
	qmServer->setTitle(translated(QT_TRANSLATE_NOOP("MainWindow", "S&erver")));
	qmSelf->setTitle(translated(QT_TRANSLATE_NOOP("MainWindow", "&Self")));
	qmConfig->setTitle(translated(QT_TRANSLATE_NOOP("MainWindow", "C&onfigure")));
	qmHelp->setTitle(translated(QT_TRANSLATE_NOOP("MainWindow", "&Help")));
}

} // namespace Ui
