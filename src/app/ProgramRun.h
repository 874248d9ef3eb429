#ifndef DRENOT_APP_PROGRAMRUN_H_
#define DRENOT_APP_PROGRAMRUN_H_

#include "app/SingleInstance.h"
#include "app/StartupOptions.h"
#include "product/Translations.h"
#include "ui/config/ConfigRegistrar.h"

#include <QtCore/QLocale>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

class ApplicationPalette;
class QCoreApplication;
class SocketRPC;
class SslLocks;
class TerminationSignals;
class VoiceRouting;

/// One run of the client from the process start to its exit code: the fixed start-up order, the
/// event loop, the fixed shutdown order and, when asked for, the restart.
///
/// The members are the objects that live on the run's frame; they are declared in the order in
/// which they must end last-first: the application object outlives everything.
class PluginUpdater;

class ProgramRun {
public:
	ProgramRun(int &argc, char **argv);
	~ProgramRun();

	ProgramRun(const ProgramRun &) = delete;
	ProgramRun &operator=(const ProgramRun &) = delete;

	/// Runs the program; the process exit code.
	int exec();

private:
	// Start-up (Startup.cpp). Each returns the exit code when the run ends there.
	std::optional< int > prepareProcess();
	void createApplication();
	std::optional< int > createGlobalState();
	void startLogForwarding();
	std::optional< int > readCommandLine();
	std::optional< int > handOverOrLock();
	void loadSettings();
	std::optional< int > chooseLocale();
	std::optional< int > installPluginsFromCommandLine();
	void createServices();
	void createWindows();
	/// The settings pages every run has; the dialog of the Configure menu shows them.
	void registerConfigPages();
	/// Whether the run is to end: a termination request, or the main window closed for good.
	bool endRequested() const;
	void startClient();
	void startAudio();
	/// Makes sure an identity exists; false when the run is to end before one was settled.
	bool ensureIdentity();
	void warnAboutCertificateExpiry();
	void openFirstConnection();
	int runEventLoop();

	// Shutdown (Shutdown.cpp).
	int shutDown(int eventLoopCode);

	int &m_argc;
	char **m_argv;
	/// The client's PalvorApplication; a plain core application for a run that ends with the command
	/// line and shows no box, so that help, version and errors need no display.
	std::unique_ptr< QCoreApplication > m_application;
	std::unique_ptr< SslLocks > m_sslLocks;
	StartupOptions m_options;
	QStringList m_arguments;
	std::unique_ptr< ApplicationPalette > m_palette;
	QLocale m_systemLocale;
	QLocale m_locale;
	Translations::TranslatorSet m_translators;
	SingleInstanceLock m_lock;
	std::unique_ptr< TerminationSignals > m_terminationSignals;
	std::unique_ptr< SocketRPC > m_socketRpc;
	ConfigPageRegistrations m_configPages;
	/// Asks the plugins for updates once per run; ends before the plugin manager.
	std::unique_ptr< PluginUpdater > m_pluginUpdater;
	/// Where the audio threads send and feed voice; made with the windows.
	std::unique_ptr< VoiceRouting > m_voiceRouting;
};

#endif
