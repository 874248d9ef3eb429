// The main window's global shortcuts: their numbers, names and default data, and what each one does.

#include "ui/main/MainWindow.h"

#include "branding/Branding.h"
#include "model/Channel.h"
#include "model/ChannelListenerManager.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "settings/ChannelTarget.h"
#include "settings/GlobalState.h"
#include "settings/ShortcutTarget.h"
#include "shortcuts/GlobalShortcut.h"
#include "ui/main/TalkingUI.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAction>

#include <algorithm>

namespace {

// Translates in the GlobalShortcut context with "Global Shortcut" as disambiguation, then passes
// the result through the brand function.
QString shortcutTitle(const char *text) {
	return Drenot::brand(QCoreApplication::translate("GlobalShortcut", text, "Global Shortcut"));
}

// The object name is the part between on_ and the signal in the slot names below, as with
// "VolumeUp" and on_VolumeUp_triggered, so the two change together. The index is the shortcut's
// number and differs for each shortcut. Omitted data leaves an invalid QVariant.
GlobalShortcut *makeShortcut(MainWindow *window, int index, const char *objectName, const QString &title,
                             const QVariant &data = QVariant()) {
	auto *shortcut = new GlobalShortcut(window, index, title, data);
	shortcut->setObjectName(QString::fromLatin1(objectName));
	return shortcut;
}

// Unlike shortcutTitle, this translates without a disambiguation.
void setShortcutWhatsThis(GlobalShortcut *shortcut, const char *text) {
	shortcut->qsWhatsThis = Drenot::brand(QCoreApplication::translate("GlobalShortcut", text));
}

} // namespace

// Creates every global shortcut with its number, object name, title and default data, plus the
// tray icon. The tray icon is shown only at the end, once all shortcuts exist. Each object is
// parented to the window.
void MainWindow::createActions() {
	gsPushToTalk = makeShortcut(this, 1, "PushToTalk", shortcutTitle("Push-to-Talk"));
	gsPushToTalk->qsToolTip = tr("Push and hold this button to send voice.");
	gsPushToTalk->qsWhatsThis = tr("This configures the push-to-talk button, and as long as you hold this button "
	                               "down, you will transmit voice.");
	gsResetAudio = makeShortcut(this, 2, "ResetAudio", shortcutTitle("Reset Audio Processor"));
	// Default data 0 makes the shortcut toggle. applySelfToggle reads a positive value as "turn
	// on" and a negative one as "turn off".
	gsMuteSelf = makeShortcut(this, 3, "gsMuteSelf", shortcutTitle("Mute Self"), 0);
	gsMuteSelf->qsToolTip = tr("Set self-mute status.");
	gsMuteSelf->qsWhatsThis =
	    tr("This will set or toggle your muted status. If you turn this off, you will also disable self-deafen.");
	gsDeafSelf = makeShortcut(this, 4, "gsDeafSelf", shortcutTitle("Deafen Self"), 0);
	gsDeafSelf->qsToolTip = tr("Set self-deafen status.");
	gsDeafSelf->qsWhatsThis =
	    tr("This will set or toggle your deafened status. If you turn this on, you will also enable self-mute.");
	gsUnlinkPlugin = makeShortcut(this, 5, "UnlinkPlugin", shortcutTitle("Unlink Plugin"));
	gsPushToMute = makeShortcut(this, 6, "PushToMute", shortcutTitle("Push-to-Mute"));
	gsJoinChannel = makeShortcut(this, 7, "MetaChannel", shortcutTitle("Join Channel"));
	gsJoinChannel->qsToolTip = tr("Use in conjunction with Whisper to.");
	// The default data is ChannelTarget(0). on_gsListenChannel_triggered looks up the channel from
	// its channel field.
	gsListenChannel = makeShortcut(this, 23, "gsListenChannel", shortcutTitle("Listen to Channel"),
	                               QVariant::fromValue(ChannelTarget(0)));
	gsListenChannel->qsToolTip = tr("Toggles listening to the given channel.");
	gsMinimal = makeShortcut(this, 9, "ToggleMinimal", shortcutTitle("Toggle Minimal"));
	gsVolumeUp = makeShortcut(this, 10, "VolumeUp", shortcutTitle("Volume Up (+10%)"));
	gsVolumeDown = makeShortcut(this, 11, "VolumeDown", shortcutTitle("Volume Down (-10%)"));

	trayIcon = new QSystemTrayIcon(appIcon, this);
	trayIcon->setObjectName(QStringLiteral("Icon"));
	trayIcon->setToolTip(Drenot::brand(tr("Palvor -- %1").arg(Drenot::displayVersion())));

	// The title is translated without the disambiguation that shortcutTitle adds, and the default
	// data is an empty ShortcutTarget.
	gsWhisper = makeShortcut(this, 12, "gsWhisper",
	                         Drenot::brand(QCoreApplication::translate("GlobalShortcut", "Whisper/Shout")),
	                         QVariant::fromValue(ShortcutTarget()));
	gsLinkChannel = makeShortcut(this, 13, "MetaLink", shortcutTitle("Link Channel"));
	gsLinkChannel->qsToolTip = tr("Use in conjunction with Whisper to.");
	// The whisper handler reads these modifiers while they are held.
	joinModifierHeld = [this] { return gsJoinChannel->isHeld(); };
	linkModifierHeld = [this] { return gsLinkChannel->isHeld(); };
	gsCycleTransmitMode = makeShortcut(this, 14, "gsCycleTransmitMode", shortcutTitle("Cycle Transmit Mode"));
	gsToggleMainWindowVisibility =
	    makeShortcut(this, 15, "gsToggleMainWindowVisibility", shortcutTitle("Hide/show main window"));
	gsTransmitModePushToTalk =
	    makeShortcut(this, 16, "gsTransmitModePushToTalk", shortcutTitle("Set Transmit Mode to Push-To-Talk"));
	gsTransmitModeContinuous =
	    makeShortcut(this, 17, "gsTransmitModeContinuous", shortcutTitle("Set Transmit Mode to Continuous"));
	gsTransmitModeVAD = makeShortcut(this, 18, "gsTransmitModeVAD", shortcutTitle("Set Transmit Mode to VAD"));
	gsSendTextMessage = makeShortcut(this, 19, "gsSendTextMessage", shortcutTitle("Send Text Message"), QString());
	gsSendClipboardTextMessage =
	    makeShortcut(this, 20, "gsSendClipboardTextMessage", shortcutTitle("Send Clipboard Text Message"));
	setShortcutWhatsThis(gsSendClipboardTextMessage,
	                     "This will send your Clipboard content to the channel you are currently in.");
	// This title uses the disambiguation "Global shortcut" in lower case, which is a different
	// translation key from shortcutTitle's.
	gsToggleTalkingUI = makeShortcut(
	    this, 21, "gsToggleTalkingUI",
	    Drenot::brand(QCoreApplication::translate("GlobalShortcut", "Toggle TalkingUI", "Global shortcut")));
	setShortcutWhatsThis(gsToggleTalkingUI, "Toggles the visibility of the TalkingUI.");
	gsToggleSearch = makeShortcut(this, 22, "gsToggleSearch", shortcutTitle("Toggle search dialog"));
	setShortcutWhatsThis(gsToggleSearch,
	                     "This will open or close the search dialog depending on whether it is currently "
	                     "opened already");

	// Each entry names the member that receives the shortcut, with its number, object name, title
	// and What's This text. QT_TRANSLATE_NOOP only marks strings for extraction and leaves them
	// untranslated, so the loop translates them at run time.
	const struct {
		GlobalShortcut *MainWindow::*member;
		int index;
		const char *objectName;
		const char *title;
		const char *whatsThis;
	} forwarding[] = {
	    {&MainWindow::gsServerConnect, 24, "gsServerConnect",
	     QT_TRANSLATE_NOOP("GlobalShortcut", "Connect to a server"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will open the server connection dialog")},
	    {&MainWindow::gsServerDisconnect, 25, "gsServerDisconnect",
	     QT_TRANSLATE_NOOP("GlobalShortcut", "Disconnect from server"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will disconnect you from the server")},
	    {&MainWindow::gsServerInformation, 26, "gsServerInformation",
	     QT_TRANSLATE_NOOP("GlobalShortcut", "Open server information"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will show information about the server connection")},
	    {&MainWindow::gsServerTokens, 27, "gsServerTokens", QT_TRANSLATE_NOOP("GlobalShortcut", "Open server tokens"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will open the server tokens dialog")},
	    {&MainWindow::gsServerUserList, 28, "gsServerUserList",
	     QT_TRANSLATE_NOOP("GlobalShortcut", "Open server user list"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will open the server user list dialog")},
	    {&MainWindow::gsServerBanList, 29, "gsServerBanList",
	     QT_TRANSLATE_NOOP("GlobalShortcut", "Open server ban list"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will open the server ban list dialog")},
	    {&MainWindow::gsSelfPrioritySpeaker, 30, "gsSelfPrioritySpeaker",
	     QT_TRANSLATE_NOOP("GlobalShortcut", "Toggle priority speaker"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will enable/disable the priority speaker")},
	    {&MainWindow::gsRecording, 31, "gsRecording", QT_TRANSLATE_NOOP("GlobalShortcut", "Open recording dialog"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will open the recording dialog")},
	    {&MainWindow::gsSelfComment, 32, "gsSelfComment", QT_TRANSLATE_NOOP("GlobalShortcut", "Change comment"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will open the change comment dialog")},
	    {&MainWindow::gsServerTexture, 33, "gsServerTexture", QT_TRANSLATE_NOOP("GlobalShortcut", "Change avatar"),
	     QT_TRANSLATE_NOOP("GlobalShortcut",
	                       "This will open your file explorer to change your avatar image on this server")},
	    {&MainWindow::gsServerTextureRemove, 34, "gsServerTextureRemove",
	     QT_TRANSLATE_NOOP("GlobalShortcut", "Remove avatar"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will reset your avatar on the server")},
	    {&MainWindow::gsSelfRegister, 35, "gsSelfRegister",
	     QT_TRANSLATE_NOOP("GlobalShortcut", "Register on the server"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will register you on the server")},
	    {&MainWindow::gsAudioStats, 36, "gsAudioStats", QT_TRANSLATE_NOOP("GlobalShortcut", "Audio statistics"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will open the audio statistics dialog")},
	    {&MainWindow::gsConfigDialog, 37, "gsConfigDialog", QT_TRANSLATE_NOOP("GlobalShortcut", "Open settings"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will open the settings dialog")},
	    {&MainWindow::gsAudioWizard, 38, "gsAudioWizard", QT_TRANSLATE_NOOP("GlobalShortcut", "Start audio wizard"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will open the audio wizard dialog")},
	    {&MainWindow::gsConfigCert, 39, "gsConfigCert", QT_TRANSLATE_NOOP("GlobalShortcut", "Start certificate wizard"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will open the certificate wizard dialog")},
	    {&MainWindow::gsAudioTTS, 40, "gsAudioTTS", QT_TRANSLATE_NOOP("GlobalShortcut", "Toggle text to speech"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will enable/disable the text to speech")},
	    {&MainWindow::gsHelpAbout, 41, "gsHelpAbout", QT_TRANSLATE_NOOP("GlobalShortcut", "Open about dialog"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will open the about dialog")},
	    {&MainWindow::gsHelpAboutQt, 42, "gsHelpAboutQt", QT_TRANSLATE_NOOP("GlobalShortcut", "Open about Qt dialog"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will open the about Qt dialog")},
	    {&MainWindow::gsHelpVersionCheck, 43, "gsHelpVersionCheck",
	     QT_TRANSLATE_NOOP("GlobalShortcut", "Check for update"),
	     QT_TRANSLATE_NOOP("GlobalShortcut", "This will check if palvor is up to date")},
	};
	// Titles go through shortcutTitle, with its disambiguation and branding. What's This texts are
	// translated without either.
	for (const auto &entry : forwarding) {
		GlobalShortcut *shortcut = makeShortcut(this, entry.index, entry.objectName, shortcutTitle(entry.title));
		shortcut->qsWhatsThis = QCoreApplication::translate("GlobalShortcut", entry.whatsThis);
		// The pointer to member stores the new shortcut in the field the entry names.
		this->*entry.member = shortcut;
	}

	trayIcon->show();
}

// Flips the action and runs its handler only when the data asks for a change. 0 always toggles, a
// positive value only turns an unchecked action on, and a negative one only turns a checked action
// off. Example: data 1 with mute already checked does nothing, while data -1 with it checked
// unchecks it and then calls the handler.
void MainWindow::applySelfToggle(QAction *action, const QVariant &data, void (MainWindow::*handler)()) {
	const int wanted = data.toInt();
	const bool on = action->isChecked();
	if (wanted == 0 || (wanted > 0 && !on) || (wanted < 0 && on)) {
		action->setChecked(!on);
		(this->*handler)();
	}
}

void MainWindow::on_gsMuteSelf_down(QVariant data) {
	applySelfToggle(qaAudioMute, data, &MainWindow::on_qaAudioMute_triggered);
}

void MainWindow::on_gsDeafSelf_down(QVariant data) {
	applySelfToggle(qaAudioDeaf, data, &MainWindow::on_qaAudioDeaf_triggered);
}

// Acts only on a press, and only with a connection, a listener manager and an existing channel. It
// asks the server to start or stop listening, based on whether the manager lists the own session
// as listening.
void MainWindow::on_gsListenChannel_triggered(bool down, QVariant data) {
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	Channel *channel = Channel::get(data.value< ChannelTarget >().channel);
	if (!down || !channel || !handler || !g_globalState->channelListenerManager) {
		return;
	}
	// The server calls take the id as unsigned, while isListening takes it as stored.
	const auto id = static_cast< unsigned int >(channel->id);
	if (g_globalState->channelListenerManager->isListening(g_globalState->sessionId, channel->id)) {
		handler->stopListeningToChannel(id);
	} else {
		handler->startListeningToChannel(id);
	}
}

void MainWindow::on_VolumeUp_triggered(bool down, QVariant) {
	if (down) {
		Settings &settings = g_globalState->settings;
		// Steps by 0.1 within 0 to 2. Example: 1.95 becomes 2.0, not 2.05, and 0.05 going down
		// becomes 0.
		settings.volume = std::min(settings.volume + 0.1f, 2.0f);
		g_globalState->publishSettings();
	}
}

void MainWindow::on_VolumeDown_triggered(bool down, QVariant) {
	if (down) {
		Settings &settings = g_globalState->settings;
		settings.volume = std::max(settings.volume - 0.1f, 0.0f);
		g_globalState->publishSettings();
	}
}

void MainWindow::on_gsToggleMainWindowVisibility_triggered(bool down, QVariant) {
	if (down) {
		// Acts on the press only, so holding the shortcut flips the window once.
		setVisible(!isVisible());
	}
}

void MainWindow::on_gsToggleTalkingUI_triggered(bool down, QVariant) {
	if (down) {
		// trigger() runs the action's triggered slot, so the shortcut behaves like the Configure
		// menu entry and updates the stored setting.
		qaTalkingUIToggle->trigger();
	}
}

void MainWindow::on_gsToggleSearch_triggered(bool down, QVariant) {
	if (down) {
		toggleSearchDialogVisibility();
	}
}

// The stored display_talkingui follows what isVisible reports after the flip. Before the talking
// UI exists, this logs an error and does nothing.
void MainWindow::on_qaTalkingUIToggle_triggered() {
	QWidget *talkingUI = g_globalState ? g_globalState->talkingUI : nullptr;
	if (!talkingUI) {
		qCritical("MainWindow: Attempting to show Talking UI before it has been created!");
		return;
	}
	talkingUI->setVisible(!talkingUI->isVisible());
	g_globalState->settings.display_talkingui = talkingUI->isVisible();
}

// The forwarding shortcuts run the action's own handler on a press.
#define FORWARD_ON_PRESS(shortcut, call)                                                                               \
	void MainWindow::on_##shortcut##_triggered(bool down, QVariant) {                                                  \
		if (down) {                                                                                                    \
			call;                                                                                                      \
		}                                                                                                              \
	}

// Connect forwards false to its handler. Text to speech flips the setting directly rather than
// through qaAudioTTS, so its menu check catches up only when the Configure menu next opens.
FORWARD_ON_PRESS(gsServerConnect, on_qaServerConnect_triggered(false))
FORWARD_ON_PRESS(gsServerDisconnect, on_qaServerDisconnect_triggered())
FORWARD_ON_PRESS(gsServerInformation, on_qaServerInformation_triggered())
FORWARD_ON_PRESS(gsServerTokens, on_qaServerTokens_triggered())
FORWARD_ON_PRESS(gsServerUserList, on_qaServerUserList_triggered())
FORWARD_ON_PRESS(gsServerBanList, on_qaServerBanList_triggered())
FORWARD_ON_PRESS(gsSelfPrioritySpeaker, on_qaSelfPrioritySpeaker_triggered())
FORWARD_ON_PRESS(gsRecording, on_qaRecording_triggered())
FORWARD_ON_PRESS(gsSelfComment, on_qaSelfComment_triggered())
FORWARD_ON_PRESS(gsServerTexture, on_qaServerTexture_triggered())
FORWARD_ON_PRESS(gsServerTextureRemove, on_qaServerTextureRemove_triggered())
FORWARD_ON_PRESS(gsSelfRegister, on_qaSelfRegister_triggered())
FORWARD_ON_PRESS(gsAudioStats, on_qaAudioStats_triggered())
FORWARD_ON_PRESS(gsConfigDialog, on_qaConfigDialog_triggered())
FORWARD_ON_PRESS(gsAudioWizard, on_qaAudioWizard_triggered())
FORWARD_ON_PRESS(gsConfigCert, on_qaConfigCert_triggered())
FORWARD_ON_PRESS(gsAudioTTS, g_globalState->settings.enable_tts = !g_globalState->settings.enable_tts)
FORWARD_ON_PRESS(gsHelpAbout, on_qaHelpAbout_triggered())
FORWARD_ON_PRESS(gsHelpAboutQt, on_qaHelpAboutQt_triggered())
FORWARD_ON_PRESS(gsHelpVersionCheck, on_qaHelpVersionCheck_triggered())

#undef FORWARD_ON_PRESS
