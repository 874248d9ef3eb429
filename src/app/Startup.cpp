// The start-up half of a run: everything up to and including the event loop.

#include "app/ProgramRun.h"

#include "app/CaptureServices.h"
#include "app/CommandLine.h"
#include "app/ModelConnections.h"
#include "app/PalvorApplication.h"
#include "app/PlatformSetup.h"
#include "app/PluginServices.h"
#include "app/ShortcutEngineSetup.h"
#include "app/SocketRPC.h"
#include "app/TalkingUIPlacement.h"
#include "app/TerminationSignals.h"
#include "app/VoiceRouting.h"
#include "audio/ASIOInput.h"
#include "audio/Audio.h"
#include "audio/AudioOutput.h"
#include "audio/WASAPISystem.h"
#include "core/DeferInit.h"
#include "core/LCDDeviceManager.h"
#include "core/LogEmitter.h"
#include "core/PostedEvents.h"
#include "core/SslLocks.h"
#include "core/UIAccess.h"
#include "core/Version.h"
#include "identity/Identity.h"
#include "model/ChannelListenerManager.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "platform/DisplayAccess.h"
#include "platform/MessageBox.h"
#include "plugins/Plugin.h"
#include "plugins/PluginInstaller.h"
#include "plugins/PluginManager.h"
#include "plugins/PluginUpdater.h"
#include "product/ApplicationPalette.h"
#include "product/FixedServer.h"
#include "product/Themes.h"
#include "product/Updater.h"
#include "settings/DefaultServer.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"
#include "ui/audio/AudioConfigPages.h"
#include "ui/audio/AudioWizard.h"
#include "ui/config/ASIOConfig.h"
#include "ui/config/ConfigPages.h"
#include "ui/config/LCD.h"
#include "ui/config/LCDConfig.h"
#include "ui/config/NetworkConfig.h"
#include "ui/config/PluginConfig.h"
#include "ui/connect/CertWizard.h"
#include "ui/log/Log.h"
#include "ui/main/DeveloperConsole.h"
#include "ui/main/DockTitleBar.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuLog.h"
#include "ui/main/TalkingUI.h"
#include "ui/widgets/ModalDialog.h"
#include "web/VersionCheck.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QThreadPool>
#include <QtNetwork/QNetworkAccessManager>
#include <QtWidgets/QAction>

#include <cstdio>

namespace {

// The server name of the remote-control socket this run serves; SocketRPC turns it into the
// per-user socket path.
const QString kInstanceName = QStringLiteral("Drenot");

// The backup file's full path inside folder; a relative folder is resolved against the current
// working folder.
QString identityBackupPath(const QString &folder) {
	return QDir(folder).absoluteFilePath(Drenot::identityBackupName());
}

} // namespace

ProgramRun::ProgramRun(int &argc, char **argv) : m_argc(argc), m_argv(argv) {}

ProgramRun::~ProgramRun() = default;

// Runs the start-up steps in a fixed order; a step that returns a code ends the run with it before
// any later step. The global state must exist before the command line is parsed into it, and the
// hand-over and lock come before the settings are loaded, so a run that hands over or is refused
// never loads them.
int ProgramRun::exec() {
	if (const auto code = prepareProcess()) {
		return *code;
	}
	createApplication();
	if (const auto code = createGlobalState()) {
		return *code;
	}
	startLogForwarding();
	if (const auto code = readCommandLine()) {
		return *code;
	}
	if (const auto code = handOverOrLock()) {
		return *code;
	}
	loadSettings();
	if (endRequested()) {
		// Asked to end while a settings prompt was open: nothing of the run needs saving yet.
		qDebug("Startup: ended on request before the windows");
		return 0;
	}
	if (const auto code = chooseLocale()) {
		return *code;
	}
	if (const auto code = installPluginsFromCommandLine()) {
		return *code;
	}
	qWarning("Locale is \"%s\" (System: \"%s\")", qUtf8Printable(m_locale.name()),
	         qUtf8Printable(m_systemLocale.name()));
	// Installed after the locale is final and before any window exists, so the windows are built
	// with translated text.
	m_translators = Translations::installTranslators(m_locale, m_options.extraTranslationDirs);

	createServices();
	createWindows();
	startClient();
	// shutDown receives the event loop's exit code, or 0 when the run was asked to end before the
	// loop.
	return shutDown(runEventLoop());
}

// Returns 50 when the relaunch check fails, after telling the user in a box; otherwise nothing,
// and the run goes on.
std::optional< int > ProgramRun::prepareProcess() {
	restorePreviousCompatLayer();
	if (!RelaunchWithoutUIAccessIfNecessary()) {
		MessageBoxW(nullptr, QStringLiteral("Unable to complete RelaunchWithoutUIAccessIfNecessary"),
		            QStringLiteral("Drenot Early Init Error 50"), MB_OK | MB_ICONERROR);
		return 50;
	}
	// Libraries are never looked up in the current folder here, so the search path needs no change.
	return std::nullopt;
}

void ProgramRun::createApplication() {
	// The arguments as the application object will see them, read before it exists: a run that the
	// command line ends creates no window system connection unless it shows a box.
	QStringList arguments;
	for (int i = 0; i < m_argc; ++i) {
		arguments << QString::fromLocal8Bit(m_argv[i]);
	}
	const CommandLine::Plan plan = CommandLine::plan(arguments);
	// A window-system application is built unless the command line ends the run; then only for a
	// box shown while standard output is not a terminal and a display exists. For example, a run
	// that ends and shows a box from a terminal gets a plain core application.
	const bool widgets = !plan.endsRun || (plan.showsBox && !standardOutputIsTerminal() && displayAvailable());
	if (widgets) {
		auto application = std::make_unique< PalvorApplication >(m_argc, m_argv);
		// Direct connection: the handler runs inside the emission, while the session manager waits
		// for the answer.
		QObject::connect(application.get(), &QGuiApplication::commitDataRequest, application.get(),
		                 &PalvorApplication::onCommitDataRequest, Qt::DirectConnection);
		application->installNativeEventFilter(application.get());
		m_application = std::move(application);
	} else {
		m_application = std::make_unique< QCoreApplication >(m_argc, m_argv);
	}

	QCoreApplication::setApplicationName(QStringLiteral("Drenot"));
	QCoreApplication::setOrganizationName(QStringLiteral("Drenot"));
	QCoreApplication::setOrganizationDomain(QStringLiteral("drenot.quarnel.com"));
	QGuiApplication::setQuitOnLastWindowClosed(false);
	QGuiApplication::setDesktopFileName(QStringLiteral("com.quarnel.drenot.Drenot"));
	QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

	m_sslLocks = std::make_unique< SslLocks >();
	// The argument list every later step reads, taken from the application object once it exists.
	m_arguments = QCoreApplication::arguments();
}

std::optional< int > ProgramRun::createGlobalState() {
	// Only the config option is looked at here, because the global state must be built with the
	// chosen file before the rest of the command line is parsed into it.
	const CommandLine::ConfigScan scan = CommandLine::scanConfigFile(m_arguments);
	switch (scan.outcome) {
	case CommandLine::ConfigScan::Outcome::NotGiven:
		g_globalState = new GlobalState();
		break;
	case CommandLine::ConfigScan::Outcome::MissingValue:
		qCritical("Missing argument for --config!");
		return 1;
	case CommandLine::ConfigScan::Outcome::Unusable: {
		const QByteArray text =
		    QCoreApplication::translate("MainWindow", "Configuration file %1 does not exist or is not writable.\n")
		        .arg(scan.path)
		        .toLocal8Bit();
		// Written to standard output in the local 8-bit encoding and flushed, so the message is
		// out before the run returns 1.
		std::fwrite(text.constData(), 1, static_cast< size_t >(text.size()), stdout);
		std::fflush(stdout);
		return 1;
	}
	case CommandLine::ConfigScan::Outcome::Given:
		// configFile also tells loadSettings to load this file instead of searching.
		g_globalState = new GlobalState(scan.path);
		m_options.configFile = scan.path;
		break;
	}
	// The listener registry belongs to the server model, which the global state cannot build
	// itself; it is created with the state and destroyed with it.
	g_globalState->channelListenerManager = std::make_shared< ChannelListenerManager >();
	return std::nullopt;
}

void ProgramRun::startLogForwarding() {
	g_globalState->logEmitter = std::make_shared< LogEmitter >();
	g_globalState->developerConsole = new DeveloperConsole();
	QObject::connect(g_globalState->logEmitter.get(), &LogEmitter::newLogEntry, g_globalState->developerConsole,
	                 &DeveloperConsole::addLogMessage);

	qInfo("This is Drenot v%s", kReleaseVersion);
	initPlatform();
	m_terminationSignals = std::make_unique< TerminationSignals >();
	qDebug("Startup: platform ready");
}

std::optional< int > ProgramRun::readCommandLine() {
	// The documents folder is filled in before parsing, so a value that parse writes into the
	// options replaces it.
	m_options.certificateDirectory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
	if (const auto code = CommandLine::parse(m_arguments, m_options, *g_globalState)) {
		return code;
	}
	if (m_options.printTranslationDirs) {
		CommandLine::showTranslationDirectories(m_options.extraTranslationDirs);
		return 0;
	}
	// The run ends here either way, without a window, settings or lock.
	if (m_options.rpcMode) {
		// A command that no running instance carried out is a failure.
		return CommandLine::sendRemoteControlCommand(m_options.rpcCommand) ? 0 : 1;
	}
	return std::nullopt;
}

// With multiple instances allowed, neither the hand-over nor the lock is tried. Otherwise the
// launch URL goes to a running instance if one takes it, ending this run with 0; failing that the
// lock file in the base folder is taken, and a lock held by another process ends the run with 1.
// Any other lock result lets the run go on.
std::optional< int > ProgramRun::handOverOrLock() {
	if (m_options.allowMultiple) {
		return std::nullopt;
	}
	if (handOverToRunningInstance(m_options.launchUrl)) {
		qDebug("Startup: handed over to the running instance");
		return 0;
	}
	const QString lockPath = g_globalState->basePath.absoluteFilePath(QStringLiteral("palvor.lock"));
	if (m_lock.acquire(lockPath) == SingleInstanceLock::Result::HeldElsewhere) {
		qWarning("Another process has already acquired the lock file at '%s'. Terminating...",
		         qUtf8Printable(lockPath));
		return 1;
	}
	return std::nullopt;
}

void ProgramRun::loadSettings() {
	Settings &settings = g_globalState->settings;
	if (!m_options.configFile.isEmpty()) {
		settings.load(m_options.configFile);
	} else {
		settings.load();
	}
	qDebug("Startup: settings loaded");
	// The threads that start from now on read the copy, not the live record.
	g_globalState->publishSettings();
	registerWasapiBackend();
	registerAsioBackend(&ASIOConfig::registerPage);
	registerLcdDevices(&LCDConfig::registerPage);
	// The desktops here do not report a high-contrast mode; the setting keeps its stored value.
	DeferInit::runInitializers();

	m_palette = std::make_unique< ApplicationPalette >();
	Themes::apply();
}

std::optional< int > ProgramRun::chooseLocale() {
	Settings &settings = g_globalState->settings;
	m_systemLocale = QLocale::system();
	// Without an override the stored language is used; a name QLocale does not recognise gives the
	// C locale, and then the system locale is used instead.
	if (m_options.localeOverride.isEmpty()) {
		m_locale = QLocale(settings.language);
		if (m_locale == QLocale::c()) {
			m_locale = m_systemLocale;
		}
		return std::nullopt;
	}
	// An override must name a real locale; when accepted its full name is stored, so "de" becomes
	// the stored language "de_DE".
	m_locale = QLocale(m_options.localeOverride);
	if (m_locale == QLocale::c()) {
		qFatal("Invalid locale specification \"%s\"", qUtf8Printable(m_options.localeOverride));
		return 1;
	}
	settings.language = m_locale.name();
	return std::nullopt;
}

std::optional< int > ProgramRun::installPluginsFromCommandLine() {
	// Nothing to install: the run continues. With files given, each is offered in turn and the run
	// then ends with 0 whatever the single results were, after giving up the lock.
	if (m_options.pluginFilesToInstall.isEmpty()) {
		return std::nullopt;
	}
	for (const QString &file : m_options.pluginFilesToInstall) {
		// One file that cannot be installed does not keep the others from being offered.
		try {
			PluginInstaller installer{QFileInfo(file)};
			installer.exec();
		} catch (const PluginInstallException &failure) {
			qWarning("%s", qUtf8Printable(failure.getMessage()));
		}
	}
	m_lock.release();
	return 0;
}

void ProgramRun::createServices() {
	NetworkConfig::SetupProxy();
	g_globalState->makeNetworkAccessManager = [] { return new QNetworkAccessManager(); };
	g_globalState->database = new Database(QStringLiteral("main"));
	qDebug("Startup: database open");
	connectModelNotifier();
	// The plugin interface's services first: a plugin started by the scan may call it at once.
	registerPluginServices();
	g_globalState->pluginManager = new PluginManager();
	connectPluginAudioHooks();
	g_globalState->pluginManager->rescanPlugins();
	g_globalState->lcd = new LCD();
	qDebug("Startup: plugins and LCD ready");
	// Delivers events posted so far, before the windows are created.
	QCoreApplication::processEvents();
}

void ProgramRun::createWindows() {
	registerShortcutEngine();
	m_voiceRouting = std::make_unique< VoiceRouting >(*g_globalState);
	MainWindow *window = new MainWindow(nullptr);
	g_globalState->mainWindow = window;
	// Static, so the pointer given to the window stays valid for the rest of the process.
	static Drenot::FixedServerAnswers fixedServerAnswers;
	window->setFixedServerHooks(&fixedServerAnswers);
	Drenot::setupMainWindowActions(*window);
	Drenot::UpdateCheck::install(*window);
	logShownMenus(*window);
	// Every new server connection of the window is handed to the voice routing.
	VoiceRouting *routing = m_voiceRouting.get();
	QObject::connect(window, &MainWindow::connectionChanged, window,
	                 [routing](const ServerHandlerPtr &connection) { routing->useConnection(connection); });
	window->show();
	qDebug("Startup: main window shown");
	releaseExecutableDigest();

	TalkingUI *talkingUI = new TalkingUI(*g_globalState);
	g_globalState->talkingUI = talkingUI;
	// Placed against the main window after it is shown; the placement sizes the talking UI to its
	// contents first. A saved position that is on no screen is replaced.
	talkingUI->move(placeTalkingUI(*talkingUI, *window, g_globalState->settings.talkingui_position));
	talkingUI->setVisible(g_globalState->settings.display_talkingui);
	QObject::connect(window, &MainWindow::userAddedChannelListener, talkingUI, &TalkingUI::on_channelListenerAdded);
	QObject::connect(window, &MainWindow::userRemovedChannelListener, talkingUI, &TalkingUI::on_channelListenerRemoved);
	QObject::connect(g_globalState->channelListenerManager.get(),
	                 &ChannelListenerManager::localVolumeAdjustmentsChanged, talkingUI,
	                 &TalkingUI::on_channelListenerLocalVolumeAdjustmentChanged);
	QObject::connect(window, &MainWindow::serverSynchronized, talkingUI, &TalkingUI::on_serverSynchronized);

	registerConfigPages();
	if (window->userModel && g_globalState->lcd) {
		connectUserViewToLcd(*window->userModel, *g_globalState->lcd);
	}

	g_globalState->log = new Log();
	// Tray messages go through the window's tray icon. Notification sounds play through the audio
	// output while one runs; without it the log speaks what the sound would have announced.
	g_globalState->log->setView(window->qteLog, window, window->trayIcon);
	g_globalState->log->setSoundPlayer([](const QString &file, float volume) {
		const AudioOutputPtr output = g_globalState->audioOutput;
		return output && output->playSample(file, volume) != nullptr;
	});
	// The forwarder is set before the deferred entries are processed, so messages logged before
	// the log existed are passed on now.
	LogDispatch::setForwarder(&Log::log);
	Log::processDeferredLogs();
	qDebug("Startup: log ready");
	// Raw input reaches the shortcut engine through the application's native filter; the window
	// systems here need no window handle for it.

	m_socketRpc = std::make_unique< SocketRPC >(kInstanceName);
	qDebug("Startup: remote control %s", m_socketRpc->isListening() ? "listening" : "unavailable");
	Log::log(Log::Information, QCoreApplication::translate("MainWindow", "Welcome to Palvor."));
}

void ProgramRun::registerConfigPages() {
	// Each service is a function that looks up g_globalState when called and answers with nothing
	// (null, 0 or an empty value) when it or the needed member is missing, so the pages hold no
	// pointers taken now.
	LookConfigServices services;
	services.themes = &Themes::getThemes;
	services.userThemesDirectory = &Themes::getUserThemesDirectory;
	services.setDockTitleBarsEnabled = [](bool enabled) {
		if (MainWindow *window = g_globalState ? g_globalState->mainWindow : nullptr) {
			window->logDockTitleBar->setEnabled(enabled);
			window->chatDockTitleBar->setEnabled(enabled);
		}
	};
	// All registrations are kept in m_configPages: general and audio pages first, then the
	// shortcut page, then the plugin page.
	m_configPages = registerGeneralConfigPages(std::move(services));
	for (auto &registration : registerAudioConfigPages()) {
		m_configPages.push_back(std::move(registration));
	}

	ShortcutServices shortcutServices;
	shortcutServices.database = [] { return g_globalState ? g_globalState->database : nullptr; };
	shortcutServices.sessionId = [] { return g_globalState ? g_globalState->sessionId.load() : 0U; };
	shortcutServices.synchronizedServerDigest = [] {
		const ServerHandlerPtr handler = g_globalState ? g_globalState->serverHandler : ServerHandlerPtr();
		// An empty digest unless a connection exists and has finished synchronising.
		return handler && handler->synchronized ? handler->qbaServerDigest : QByteArray();
	};
	for (auto &registration : registerShortcutConfigPage(std::move(shortcutServices))) {
		m_configPages.push_back(std::move(registration));
	}

	PluginConfigServices pluginServices;
	pluginServices.manager = [] { return g_globalState ? g_globalState->pluginManager : nullptr; };
	// Stops positional data of each plugin where it is active; with no manager the list is empty
	// and nothing happens.
	pluginServices.unlinkPositionalData = [] {
		PluginManager *manager = g_globalState ? g_globalState->pluginManager : nullptr;
		for (const std::shared_ptr< Plugin > &plugin :
		     manager ? manager->getPlugins() : QVector< std::shared_ptr< Plugin > >()) {
			if (plugin->isPositionalDataActive()) {
				plugin->shutdownPositionalData();
			}
		}
	};
	for (auto &registration : PluginConfig::registerPage(std::move(pluginServices))) {
		m_configPages.push_back(std::move(registration));
	}
}

bool ProgramRun::endRequested() const {
	return g_globalState->quit;
}

void ProgramRun::startClient() {
	// Each step may run a modal dialog, during which the user may close the window for good or a
	// termination signal may arrive; the steps after it then do not run, so that an ending run
	// makes no identity and opens no connection.
	if (endRequested()) {
		return;
	}
	startAudio();

	Settings &settings = g_globalState->settings;
	// Shown at most once: the flag is set when the wizard closes, however it was closed, and never
	// with a fixed server.
	if (!settings.audio_wizard_has_been_shown && !Drenot::hasFixedServer()) {
		qDebug("Startup: audio wizard");
		MainWindow *window = g_globalState->mainWindow;
		AudioWizardServices services;
		services.textToSpeechChosen = [window] { window->qaAudioTTS->setChecked(true); };
		AudioWizard *wizard = new AudioWizard(window, std::move(services));
		runModalDialog(*wizard);
		settings.audio_wizard_has_been_shown = true;
		delete wizard;
	}
	// ensureIdentity returns false only when an end was requested during the certificate wizard.
	if (endRequested() || !ensureIdentity()) {
		return;
	}
	warnAboutCertificateExpiry();

	if (settings.check_for_updates) {
		// Parented to the main window, which deletes it with itself.
		new VersionCheck(true, g_globalState->mainWindow);
	}
	if (settings.check_for_plugin_updates) {
		m_pluginUpdater = std::make_unique< PluginUpdater >(*g_globalState->pluginManager);
		PluginUpdater *updater = m_pluginUpdater.get();
		// Queued, so the reaction runs from the event loop after checkForUpdates() returns; the
		// auto-update setting is read when updates arrive, not now.
		QObject::connect(
		    updater, &PluginUpdater::updatesAvailable, updater,
		    [updater] {
			    if (g_globalState->settings.auto_update_plugins) {
				    updater->update();
			    } else {
				    updater->promptAndUpdate();
			    }
		    },
		    Qt::QueuedConnection);
		updater->checkForUpdates();
	}
	openFirstConnection();
}

void ProgramRun::startAudio() {
	AudioEngineHooks hooks;
	hooks.context = g_globalState->mainWindow;
	VoiceRouting *routing = m_voiceRouting.get();
	// The devices in use changed or went away: capture and playback start again on the defaults.
	hooks.resetAudio = [routing] {
		qWarning("MainWindow: Start audio reset");
		routing->stopAudio();
		routing->startAudio();
		qWarning("MainWindow: Audio reset complete");
	};
	// Does nothing when the global state or the main window is missing at the time of the call.
	hooks.showMessage = [](const QString &text) {
		if (g_globalState && g_globalState->mainWindow) {
			g_globalState->mainWindow->postMessageBox(text);
		}
	};
	WASAPISystem::setEngineHooks(std::move(hooks));
	registerCaptureServices(routing->route());
	routing->startAudio();
	qDebug("Startup: audio started");
	QGuiApplication::setQuitOnLastWindowClosed(false);
}

// Sources of the identity, in order: the stored certificate, the backup file, the certificate
// wizard, and finally a newly generated one; the last two also write a backup. With a fixed
// server, ensureClientCertificate runs on the folder first. Returns false only when an end is
// requested while the wizard is open.
bool ProgramRun::ensureIdentity() {
	Settings &settings = g_globalState->settings;
	const QString folder = m_options.certificateDirectory;
	if (Drenot::hasFixedServer()) {
		Drenot::ensureClientCertificate(folder);
	}
	if (Identity::validate(settings.certificate)) {
		return true;
	}

	QString backupPath;
	const Settings::KeyPair backup = Drenot::readIdentityBackup(folder, &backupPath);
	if (Identity::validate(backup)) {
		settings.certificate = backup;
		qDebug("Startup: identity restored from the backup");
		if (settings.identityUnreadable) {
			Log::log(Log::Warning,
			         QCoreApplication::translate("MainWindow", "The certificate in the settings could not be read. "
			                                                   "The certificate saved in %1 is used instead.")
			             .arg(backupPath.toHtmlEscaped()));
		}
		return true;
	}

	qDebug("Startup: certificate wizard");
	CertWizard *wizard = new CertWizard(g_globalState->mainWindow);
	runModalDialog(*wizard);
	delete wizard;
	if (endRequested()) {
		return false;
	}
	if (Identity::validate(settings.certificate)) {
		// No backup holds the identity the wizard left (the automatic choice writes none itself).
		Drenot::writeIdentityBackup(identityBackupPath(folder), Identity::exportPkcs12(settings.certificate));
		return true;
	}

	// Reached when the wizard left no valid certificate; the new one is backed up at once.
	settings.certificate = Identity::generate();
	Drenot::writeIdentityBackup(identityBackupPath(folder), Identity::exportPkcs12(settings.certificate));
	qDebug("Startup: new identity generated");
	if (settings.identityUnreadable) {
		// The user may be registered on servers with the certificate that was lost.
		Log::log(Log::Warning,
		         QCoreApplication::translate("MainWindow", "The certificate in the settings could not be read, and no "
		                                                   "backup of it was found. A new certificate was created."));
	}
	return true;
}

void ProgramRun::warnAboutCertificateExpiry() {
	const QList< QSslCertificate > &chain = g_globalState->settings.certificate.certificates;
	if (chain.isEmpty()) {
		return;
	}
	// daysTo is negative for a certificate already expired, so that case warns too; with 13 days
	// left it warns, with 14 it does not. Only the first certificate of the chain is checked.
	if (QDateTime::currentDateTime().daysTo(chain.first().expiryDate()) < 14) {
		Log::log(Log::Warning,
		         QCoreApplication::translate(
		             "CertWizard", "<b>Certificate Expiry:</b> Your certificate is about to expire. You need to renew "
		                           "it, or you will no longer be able to connect to servers you are registered on."));
	}
}

void ProgramRun::openFirstConnection() {
	MainWindow *window = g_globalState->mainWindow;
	// A valid launch URL is posted as an event; otherwise the connect dialog is opened. Both run
	// only once the event loop has started.
	if (m_options.launchUrl.isValid()) {
		QCoreApplication::postEvent(window, new OpenURLEvent(m_options.launchUrl));
	} else {
		// Queued like the link above: the server browser it opens runs inside the event loop, so the
		// program serves its remote control while the browser is open.
		QMetaObject::invokeMethod(
		    window, [window] { window->on_qaServerConnect_triggered(true); }, Qt::QueuedConnection);
	}
}

int ProgramRun::runEventLoop() {
	// The run may have been asked to end during start-up, e.g. while a wizard was open; then the
	// loop is not entered and the code is 0.
	if (g_globalState->quit) {
		return 0;
	}
	qDebug("Startup: event loop");
	return QCoreApplication::exec();
}
