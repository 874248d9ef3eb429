/*
 * Sets up the main window: state icons, the control-message queue, the root channel, context menus
 * and actions, the designer UI, the user tree with its model, and the tray icon, all tied together
 * by signals. customEvent sorts events posted from elsewhere: message boxes go to the log, URLs to
 * openUrl, and server messages into the control-message queue, which passes them to
 * dispatchControlMessage in time slices. Most handlers read and write the shared g_globalState,
 * whose settings the audio mute and deafen actions keep in step with their check marks before
 * publishing them.
 */
#include "ui/main/MainWindow.h"

#include "audio/AudioInput.h"
#include "branding/Branding.h"
#include "core/ExitCodes.h"
#include "core/PostedEvents.h"
#include "core/Timer.h"
#include "model/Channel.h"
#include "model/ChannelListenerManager.h"
#include "model/UserModel.h"
#include "model/UserTreeIcons.h"
#include "net/ServerHandler.h"
#include "net/ServerHandlerMessageEvent.h"
#include "platform/MessageBox.h"
#include "plugins/PluginManager.h"
#include "settings/DefaultServer.h"
#include "settings/GlobalState.h"
#include "shortcuts/GlobalShortcut.h"
#include "ui/connect/ConnectDialog.h"
#include "ui/log/ChatbarTextEdit.h"
#include "ui/log/Log.h"
#include "ui/log/LogDocument.h"
#include "ui/main/ControlMessageQueue.h"
#include "ui/main/DockTitleBar.h"
#include "ui/main/MenuLabel.h"
#include "ui/main/PTTButtonWidget.h"
#include "ui/main/UserTreeWindowServices.h"
#include "ui/main/UserView.h"
#include "ui/widgets/ListenerVolumeSlider.h"
#include "ui/widgets/ModalDialog.h"
#include "ui/widgets/PVComboBox.h"
#include "ui/widgets/SemanticSlider.h"
#include "ui/widgets/SvgIcon.h"
#include "ui/widgets/UserLocalVolumeSlider.h"
#include "web/UsageReport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

/// What the user tree model asks of the tree view.
class TreeViewState : public UserTreeViewState {
public:
	explicit TreeViewState(UserView *view) : m_view(view) {}
	QItemSelectionModel *selectionModel() const override { return m_view->selectionModel(); }
	bool isExpanded(const QModelIndex &index) const override { return m_view->isExpandedOrPending(index); }

private:
	// Not owned; the destructor deletes the model that uses this state before it deletes the view.
	UserView *m_view;
};

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
	// The tree's icons also serve the window's own state icons.
	registerUserTreeIcons();
	loadIcons();
	QApplication::setWindowIcon(appIcon);
	setWindowIcon(appIcon);

	// Server messages are not handled directly from customEvent but go through this queue to
	// dispatchControlMessage.
	controlMessages = new ControlMessageQueue(
	    [this](unsigned int type, const QByteArray &payload) { dispatchControlMessage(type, payload); }, this);
	// Created without a parent; the destructor releases it with deleteLater.
	localVolumeLabel = new MenuLabel(tr("Local Volume Adjustment:"), nullptr);
	listenerVolumeSlider = new ListenerVolumeSlider(this);

	// The root channel exists for the window's whole life; the server's channels hang below it.
	Channel::add(0, tr("Root"));

	// Configured here but not started; it fires once, 10 s after it is started.
	reconnectTimer = new QTimer(this);
	reconnectTimer->setObjectName(QStringLiteral("Reconnect"));
	reconnectTimer->setInterval(10000);
	reconnectTimer->setSingleShot(true);

	qmUser = new QMenu(tr("&User"), this);
	qmChannel = new QMenu(tr("&Channel"), this);
	qmListener = new QMenu(tr("&Listener"), this);
	developerMenu = new QMenu(tr("&Developer"), this);
	noActionAvailable = new QAction(tr("No action available..."), this);
	noActionAvailable->setEnabled(false);

	createActions();
	setupUi(this);
	qaHelpVersionCheck->setVisible(false);
	// setupGui works on the widgets and actions set up before it, so it runs after createActions
	// and setupUi.
	setupGui();

	// The menus are rebuilt on each opening, so they always reflect the facts at that moment.
	connect(qmUser, &QMenu::aboutToShow, this, &MainWindow::qmUser_aboutToShow);
	connect(qmChannel, &QMenu::aboutToShow, this, &MainWindow::qmChannel_aboutToShow);
	connect(qmListener, &QMenu::aboutToShow, this, &MainWindow::qmListener_aboutToShow);
	connect(qteChat, &ChatbarTextEdit::entered, this, [this](const QString &text) { sendChatbarText(text); });
	connect(qteChat, &ChatbarTextEdit::ctrlEnterPressed, this,
	        [this](const QString &text) { sendChatbarText(text, true); });
	connect(qteChat, &ChatbarTextEdit::pastedImage, this, &MainWindow::sendChatbarMessage);
	connect(trayIcon, &QSystemTrayIcon::messageClicked, this, &MainWindow::showRaiseWindow);
	connect(qaShow, &QAction::triggered, this, &MainWindow::showRaiseWindow);
	connect(this, &MainWindow::transmissionModeChanged, this, &MainWindow::updateTransmitModeComboBox);

	// Every shortcut of every action works in the whole window, also while the menus and the tool
	// bar are hidden.
	for (QAction *action : findChildren< QAction * >()) {
		addAction(action);
	}

	// Sets the menus' initial state before any permission change has been signalled.
	refreshConnectionMenus();

	developerMenu->addAction(qaDeveloperConsole);
	developerMenu->addAction(qaPositionalAudioViewer);

	if (g_globalState) {
		const Settings &settings = g_globalState->settings;
		const bool onTop = wantsStayOnTop(settings.always_on_top, settings.minimal_view);
		// Changing window flags hides a shown window in Qt, so the flag is set only when it
		// differs and the window is shown again.
		if (onTop != windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
			setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
			show();
		}
	}
	connect(this, &MainWindow::channelStateChanged, this, &MainWindow::on_channelStateChanged);
	// The tray icon shows the server's mute of the own user; the menus' enabled actions follow the
	// permissions of the selected channel.
	connect(this, &MainWindow::ownServerMuteChanged, this, &MainWindow::updateTrayIcon);
	connect(this, &MainWindow::selectedPermissionsChanged, this, &MainWindow::refreshConnectionMenus);
	connect(this, &MainWindow::selectedPermissionsChanged, this, &MainWindow::updateMenuPermissions);

	usage = new Usage(this);
	installAccessibilityFactory();
#ifdef DRENOT_DEVELOPMENT_BUILD
	// Development builds only: a non-empty variable turns restartOnQuit on.
	restartOnQuit = !qEnvironmentVariableIsEmpty("DRENOT_TEST_RESTART_PENDING");
#endif
}

MainWindow::~MainWindow() {
	// std::exchange empties the member first, so while the dialogs are being deleted the member no
	// longer lists them.
	const NicknameDialogs nicknames = std::exchange(nicknameDialogs, {});
	qDeleteAll(nicknames);
	delete pttButtonWindow;
	delete qdwLog->titleBarWidget();
	// The model empties the tree below the root, which must still exist then.
	delete userModel;
	userModel = nullptr;
	delete qtvUsers;
	qtvUsers = nullptr;
	// The root channel is destroyed last, after the model and the view that show it.
	Channel::destroy(Channel::get(0));
	localVolumeLabel->deleteLater();
}

// Each entry pairs a member icon with its skin SVG, and every icon gets its pixmaps from that
// file.
void MainWindow::loadIcons() {
	const struct {
		QIcon *icon;
		const char *path;
	} icons[] = {
	    {&iconPushToMute, "skin:muted_pushtomute.svg"},
	    {&iconMutedSelf, "skin:muted_self.svg"},
	    {&iconMutedServer, "skin:muted_server.svg"},
	    {&iconDeafenedSelf, "skin:deafened_self.svg"},
	    {&iconDeafenedServer, "skin:deafened_server.svg"},
	    {&iconMutedSuppressed, "skin:muted_suppressed.svg"},
	    {&iconTalkingOn, "skin:talking_on.svg"},
	    {&iconTalkingWhisper, "skin:talking_whisper.svg"},
	    {&iconTalkingAlt, "skin:talking_alt.svg"},
	    {&iconTalkingOff, "skin:talking_off.svg"},
	    {&appIcon, "skin:palvor.svg"},
	};
	for (const auto &entry : icons) {
		SvgIcon::addSvgPixmapsToIcon(*entry.icon, QString::fromLatin1(entry.path));
	}
}

void MainWindow::installAccessibilityFactory() {
	// A static flag, so the factory is installed once per process however many windows are built.
	static bool installed = false;
	if (!installed) {
		QAccessible::installFactory(&AccessibleSlider::factory);
		installed = true;
	}
}

void MainWindow::setupGui() {
	updateWindowTitle();
	setCentralWidget(qtvUsers);
	setAcceptDrops(true);

	// The log trims the view itself, by whole messages (`Log::setMaximumLength`): the document's own
	// block limit would cut through the message frames.
	auto *document = new LogDocument(qteLog);
	document->setDefaultStyleSheet(qApp->styleSheet());
	qteLog->setDocument(document);

	buildUserTree();

	if (g_globalState) {
		const Settings &settings = g_globalState->settings;
		qaAudioMute->setChecked(settings.mute);
		qaAudioDeaf->setChecked(settings.deaf);
		qaAudioTTS->setChecked(settings.enable_tts);
		qaFilterToggle->setChecked(settings.filter_active);
		qaConfigMinimal->setChecked(settings.minimal_view);
		qaConfigHideFrame->setChecked(settings.hide_frame);
	}
	updateAudioActionTexts();
	// Called once here so the filter takes on the restored setting before the user touches it.
	on_qaFilterToggle_triggered();
	qaHelpWhatsThis->setShortcuts(QKeySequence::keyBindings(QKeySequence::WhatsThis));

	// Global shortcuts trigger the actions, so they take the same path as a menu click.
	connect(gsResetAudio, &GlobalShortcut::down, qaAudioReset, &QAction::trigger);
	connect(gsUnlinkPlugin, &GlobalShortcut::down, qaAudioUnlink, &QAction::trigger);
	connect(gsMinimal, &GlobalShortcut::down, qaConfigMinimal, &QAction::trigger);

	// The log bar watches every child of the log dock (watchLogDock), while the chat bar watches
	// only the chat dock itself.
	logDockTitleBar = new DockTitleBar();
	qdwLog->setTitleBarWidget(logDockTitleBar);
	watchLogDock(qdwLog);
	chatDockTitleBar = new DockTitleBar();
	qdwChat->setTitleBarWidget(chatDockTitleBar);
	qdwChat->installEventFilter(chatDockTitleBar);
	updateDockTitleBars();
	// An empty widget takes the place of this dock's default title bar.
	qdwMinimalViewNote->setTitleBarWidget(new QWidget(qdwMinimalViewNote));

	// The chat bar starts disabled, with a placeholder, until a connection exists.
	qteChat->setPlaceholder(tr("<center>Not connected</center>"), true);
	qteChat->setEnabled(false);
	qteChat->setServices(richTextServices());
	applyServerTextLimits();

	// Without a global state no model is set, the view has no selection model, and the connection
	// is skipped.
	if (qtvUsers->selectionModel()) {
		connect(qtvUsers->selectionModel(), &QItemSelectionModel::currentChanged, this,
		        &MainWindow::qtvUserCurrentChanged);
	}

	qcbTransmitMode = new PVComboBox(qtIconToolbar);
	qcbTransmitMode->setObjectName(QStringLiteral("qcbTransmitMode"));
	qcbTransmitMode->addItem(tr("Continuous"));
	qcbTransmitMode->addItem(tr("Voice Activity"));
	qcbTransmitMode->addItem(tr("Push-to-Talk"));
	transmitModeSeparator = qtIconToolbar->insertSeparator(qaConfigDialog);
	transmitModeAction = qtIconToolbar->insertWidget(transmitModeSeparator, qcbTransmitMode);
	connect(qcbTransmitMode, qOverload< int >(&QComboBox::activated), this, &MainWindow::qcbTransmitMode_activated);
	if (g_globalState) {
		updateTransmitModeComboBox(g_globalState->settings.transmit_mode);
	}

	// Only when the saved geometry and the saved state are both empty is this a first start, which
	// places the window afresh.
	const bool firstStart = g_globalState && g_globalState->settings.window_geometry.isEmpty() &&
	                        g_globalState->settings.window_state.isEmpty();
	applyViewSettings(false);
	if (g_globalState) {
		restoreWindowState(g_globalState->settings.minimal_view);
	}
	applyViewSettings(false);
	if (firstStart) {
		placeOnFirstStart();
	}

	trayMenu = new QMenu(this);
	connect(trayMenu, &QMenu::aboutToShow, this, &MainWindow::trayAboutToShow);
	// Filled once now so the menu has content before it is first shown, and again each time it is
	// about to show.
	trayAboutToShow();
	trayIcon->setContextMenu(trayMenu);
	updateTrayIcon();
}

void MainWindow::watchLogDock(QWidget *widget) {
	// Mouse tracking is needed so MouseMove reaches the filter without a button held; the bar
	// itself is left out.
	for (QWidget *child : widget->findChildren< QWidget * >()) {
		if (child == logDockTitleBar) {
			continue;
		}
		child->installEventFilter(logDockTitleBar);
		child->setMouseTracking(true);
	}
}

void MainWindow::updateDockTitleBars() {
	// Bars are enabled only in the custom layout while it is unlocked; a disabled bar ignores
	// every event.
	const bool enabled = g_globalState && g_globalState->settings.window_layout == Settings::WindowLayout::Custom &&
	                     !g_globalState->settings.lock_layout;
	logDockTitleBar->setEnabled(enabled);
	chatDockTitleBar->setEnabled(enabled);
}

void MainWindow::buildUserTree() {
	// Without a global state no model, slider or tree state is built.
	if (!g_globalState) {
		return;
	}
	userModel = new UserModel(*g_globalState, qtvUsers);
	// The plugins hear of the session start and of every user and channel the tree gains or loses.
	if (PluginManager *plugins = g_globalState->pluginManager) {
		connect(this, &MainWindow::serverSynchronized, plugins, &PluginManager::on_serverSynchronized);
		connect(userModel, &UserModel::userAdded, plugins, &PluginManager::on_userAdded);
		connect(userModel, &UserModel::userRemoved, plugins, &PluginManager::on_userRemoved);
		connect(userModel, &UserModel::channelAdded, plugins, &PluginManager::on_channelAdded);
		connect(userModel, &UserModel::channelRemoved, plugins, &PluginManager::on_channelRemoved);
		connect(userModel, &UserModel::channelRenamed, plugins, &PluginManager::on_channelRenamed);
	}
	// The window owns the services and the view state; the model only holds pointers to them.
	m_userTreeServices = std::make_unique< UserTreeWindowServices >(this);
	userModel->setServices(m_userTreeServices.get());
	qtvUsers->setModel(userModel);
	userLocalVolumeSlider = new UserLocalVolumeSlider(this, g_globalState->database);
	connect(userLocalVolumeSlider->volumeSlider, &QSlider::sliderReleased, userLocalVolumeSlider,
	        &UserLocalVolumeSlider::on_VolumeSlider_sliderReleased);
	connect(userLocalVolumeSlider, &UserLocalVolumeSlider::changeNotPermanent, this,
	        &MainWindow::logChangeNotPermanent);
	m_userTreeState = std::make_unique< TreeViewState >(qtvUsers);
	userModel->setViewState(m_userTreeState.get());
	// The root row shows only while connected.
	qtvUsers->setRowHidden(0, QModelIndex(), true);

	UserView *view = qtvUsers;
	connect(userModel, &UserModel::expandRequested, view, &UserView::requestExpand);
	connect(userModel, &UserModel::collapseRequested, view, &UserView::requestCollapse);
	connect(userModel, &UserModel::scrollToRequested, view,
	        [view](const QModelIndex &index) { view->scrollTo(index, QAbstractItemView::EnsureVisible); });
	// What the model and the view ask of the window.
	connect(userModel, &UserModel::toolTipRequested, this, &MainWindow::showFetchedComment);
	connect(userModel, &UserModel::commentViewRequested, this, &MainWindow::openCommentView);
	connect(qtvUsers, &UserView::textMessageRequested, this, &MainWindow::openTextMessageDialog);
	connect(this, &MainWindow::userAddedChannelListener, userModel, &UserModel::addChannelListener);
	connect(this, &MainWindow::userRemovedChannelListener, userModel,
	        qOverload< ClientUser *, Channel * >(&UserModel::removeChannelListener));
	if (g_globalState->channelListenerManager) {
		connect(g_globalState->channelListenerManager.get(), &ChannelListenerManager::localVolumeAdjustmentsChanged,
		        userModel, &UserModel::on_channelListenerLocalVolumeAdjustmentChanged);
	}
}

void MainWindow::updateWindowTitle() {
	const bool minimal = g_globalState && g_globalState->settings.minimal_view;
	QString title = Drenot::brand(minimal ? tr("Palvor - Minimal View") : tr("Palvor"));
	if (g_globalState && !g_globalState->windowTitlePostfix.isEmpty()) {
		title += QStringLiteral(" | %1").arg(g_globalState->windowTitlePostfix);
	}
	setWindowTitle(title);
}

void MainWindow::updateAudioActionTexts() {
	const bool mute = g_globalState && g_globalState->settings.mute;
	const bool deaf = g_globalState && g_globalState->settings.deaf;
	qaAudioMute->setToolTip(mute ? tr("Unmute yourself") : tr("Mute yourself"));
	qaAudioDeaf->setToolTip(deaf ? tr("Undeafen yourself") : tr("Deafen yourself"));
}

void MainWindow::openUrl(const QUrl &url) {
	// The password is removed and the text is escaped before the URL reaches the log.
	Log::log(Log::Information, tr("Opening URL %1").arg(url.toString(QUrl::RemovePassword).toHtmlEscaped()));
	// File URLs are merged as settings even in builds with a built-in server; those builds hand
	// every other URL to the built-in server whatever its scheme, and other builds accept only the
	// palvor scheme.
	if (url.scheme() == QLatin1String("file")) {
		mergeSettingsFile(url.toLocalFile());
	} else if (Drenot::hasFixedServer()) {
		openFixedServerUrl(url);
	} else if (url.scheme() != QLatin1String("palvor")) {
		Log::log(Log::Warning, tr("URL scheme is not 'palvor'"));
	} else {
		openServerUrl(url);
	}
}

void MainWindow::mergeSettingsFile(const QString &path) {
	QFile file(path);
	// The open only checks that the file can be read; load reads the path itself, so the file is
	// closed again.
	if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
		Log::log(Log::Warning, tr("File does not exist"));
		return;
	}
	file.close();

	try {
		// Applied over a copy of the live settings, so that keys the file does not mention, the
		// identity and the run-time state keep their values. The load raises every error of the
		// file, one too large or too deeply nested included, and the live settings stay as they
		// are. From then on the settings belong to the opened file, which the next save backs up.
		Settings merged = g_globalState->settings;
		merged.backupCreatedThisRun = false;
		merged.load(path);
		g_globalState->settings = std::move(merged);
		Log::log(Log::Warning, tr("Settings merged from file."));
	} catch (const std::exception &) {
		Log::log(Log::Warning, tr("Invalid settings file encountered."));
	}
}

void MainWindow::postMessageBox(const QString &text) {
	// Posted rather than handled at once; customEvent later writes the text to the log as
	// information.
	QCoreApplication::postEvent(this, new MessageBoxEvent(text));
}

void MainWindow::customEvent(QEvent *event) {
	if (event->type() == MessageBoxEvent::kType) {
		Log::log(Log::Information, static_cast< MessageBoxEvent * >(event)->text);
	} else if (event->type() == OpenURLEvent::kType) {
		openUrl(static_cast< OpenURLEvent * >(event)->url);
	} else if (event->type() == ServerHandlerMessageEvent::EventType) {
		const auto *message = static_cast< ServerHandlerMessageEvent * >(event);
		// A flood of server messages is handled in slices by the queue instead of in this event.
		controlMessages->enqueue(static_cast< unsigned int >(message->type), message->qbaMsg);
	} else {
		QMainWindow::customEvent(event);
	}
}

void MainWindow::on_qaServerConnect_triggered(bool autoConnect) {
	qDebug("MainWindow: connect requested (auto-connect %s)", autoConnect ? "on" : "off");
	if (Drenot::hasFixedServer()) {
		// The built-in server is joined without a preset channel.
		desiredChannel.clear();
		connectToFixedServer();
		return;
	}
	auto browser = std::make_unique< ConnectDialog >(this, autoConnect);
	// The choice is used only when the dialog was accepted with a host, a user name and a port
	// other than 0. The values are copied out and the dialog is destroyed before the server
	// handler is created.
	if (runModalDialog(*browser) == QDialog::Accepted && !browser->chosenHost.isEmpty() &&
	    !browser->chosenUserName.isEmpty() && browser->chosenPort != 0) {
		const QString host = browser->chosenHost;
		const quint16 port = browser->chosenPort;
		const QString userName = browser->chosenUserName;
		const QString password = browser->chosenPassword;
		browser.reset();
		createServerHandler();
		startConnection(host, port, userName, password);
	}
}

namespace {

/// A self mute or deafen choice restarts the capture side's idle period.
void restartIdleTimer() {
	if (const AudioInputPtr input = g_globalState->audioInput) {
		// Does nothing while there is no audio input.
		input->idleTimerStart = monotonicMicroseconds();
	}
}

} // namespace

void MainWindow::setAudioMute(bool mute) {
	qaAudioMute->setChecked(mute);
	// Emits triggered as a click would, so whatever is connected to the action runs with the new
	// check state.
	emit qaAudioMute->triggered(mute);
}

void MainWindow::setAudioDeaf(bool deaf) {
	qaAudioDeaf->setChecked(deaf);
	emit qaAudioDeaf->triggered(deaf);
}

void MainWindow::on_qaAudioMute_triggered() {
	if (g_globalState->inAudioWizard) {
		// The click has already toggled the check mark, so toggling it back undoes the change
		// while the audio wizard runs.
		qaAudioMute->setChecked(!qaAudioMute->isChecked());
		return;
	}
	restartIdleTimer();
	Settings &settings = g_globalState->settings;
	settings.mute = qaAudioMute->isChecked();
	if (settings.mute) {
		Log::log(Log::YouSelfMuted, tr("Muted."));
	} else if (settings.deaf) {
		settings.deaf = false;
		qaAudioDeaf->setChecked(false);
		Log::log(Log::YouSelfUndeafened, tr("Unmuted and undeafened."));
	} else {
		Log::log(Log::YouSelfUnmuted, tr("Unmuted."));
	}
	g_globalState->publishSettings();
	announceSelfMuteDeaf();
}

void MainWindow::on_qaAudioDeaf_triggered() {
	if (g_globalState->inAudioWizard) {
		qaAudioDeaf->setChecked(!qaAudioDeaf->isChecked());
		return;
	}
	Settings &settings = g_globalState->settings;
	// Undeafening after a deafen that also muted: the deaf mark is set back because the mute
	// handler clears both settings.deaf and the mark, and logs "Unmuted and undeafened."
	if (!qaAudioDeaf->isChecked() && settings.unmute_on_undeaf) {
		// Deafening muted as well: undeafening unmutes, through the mute's own steps.
		qaAudioDeaf->setChecked(true);
		qaAudioMute->setChecked(false);
		on_qaAudioMute_triggered();
		return;
	}
	restartIdleTimer();
	settings.deaf = qaAudioDeaf->isChecked();
	// Deafening while unmuted mutes too and remembers to unmute later; deafening while already
	// muted clears that flag, so undeafening then leaves the mute in place.
	if (settings.deaf && !settings.mute) {
		settings.unmute_on_undeaf = true;
		settings.mute = true;
		qaAudioMute->setChecked(true);
		Log::log(Log::YouSelfDeafened, tr("Muted and deafened."));
	} else if (settings.deaf) {
		settings.unmute_on_undeaf = false;
		Log::log(Log::YouSelfDeafened, tr("Deafened."));
	} else {
		Log::log(Log::YouSelfUndeafened, tr("Undeafened."));
	}
	g_globalState->publishSettings();
	announceSelfMuteDeaf();
}

void MainWindow::announceSelfMuteDeaf() {
	const Settings &settings = g_globalState->settings;
	// Without a server handler only the local texts and the tray icon change.
	if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
		handler->setSelfMuteDeafState(settings.mute, settings.deaf);
	}
	updateAudioActionTexts();
	updateTrayIcon();
}

void MainWindow::on_PushToTalk_triggered(bool down, QVariant) {
	// The previous whisper target is forgotten on every press and release.
	g_globalState->previousVoiceTarget = 0;
	if (down) {
		const std::uint64_t now = monotonicMicroseconds();
		// The interval runs from the previous press to this one: presses 300 ms apart give 300000
		// µs.
		g_globalState->pushToTalkInterval = now - g_globalState->lastPushToTalkTime;
		g_globalState->lastPushToTalkTime = now;
		++g_globalState->pushToTalkCount;
	} else if (g_globalState->pushToTalkCount > 0) {
		// The count drops ptt_hold ms after the release, not at once; a release with no counted
		// press schedules nothing.
		QTimer::singleShot(static_cast< int >(g_globalState->settings.ptt_hold), this, &MainWindow::pttReleased);
	}
}

void MainWindow::pttReleased() {
	// The check keeps the count from wrapping below zero.
	if (g_globalState->pushToTalkCount > 0) {
		--g_globalState->pushToTalkCount;
	}
}

#include "moc_MainWindow.cpp"
