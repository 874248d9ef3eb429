// The shutdown half of a run: everything after the event loop, in a fixed order.

#include "app/ProgramRun.h"

#include "app/ConnectionAccess.h"
#include "app/PalvorApplication.h"
#include "app/Restart.h"
#include "app/SocketRPC.h"
#include "app/VoiceRouting.h"
#include "audio/Audio.h"
#include "core/DeferInit.h"
#include "core/LogEmitter.h"
#include "core/SslLocks.h"
#include "plugins/PluginClientServices.h"
#include "plugins/PluginManager.h"
#include "plugins/PluginUpdater.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"
#include "ui/config/LCD.h"
#include "ui/log/Log.h"
#include "ui/main/DeveloperConsole.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TalkingUI.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>

namespace {

// Each wait for the connection thread lasts 10 ms; after 201 failed slices, about 2 s, the
// shutdown stops with qFatal.
constexpr unsigned long kWaitSliceMs = 10;
constexpr int kMaxWaitSlices = 201;

// Nulls the caller's pointer in place, so later steps that check the global state find null
// instead of a deleted object.
template < typename T > void deleteAndClear(T *&pointer) {
	delete pointer;
	pointer = nullptr;
}

} // namespace

int ProgramRun::shutDown(int eventLoopCode) {
	qDebug("Shutdown: saving settings");
	Settings &settings = g_globalState->settings;
	// Set before the save, so the clean-exit flag reaches the stored settings.
	settings.palvor_has_quit_normally = true;
	settings.save();

	m_options.launchUrl.clear();

	// A local reference keeps the connection object alive after the global pointer is reset
	// further down, until releaseWhenUnshared lets it go.
	ServerHandlerPtr connection = g_globalState->serverHandler;
	QUrl restartUrl;
	// The restart URL is taken only while a connection still runs and before the disconnect
	// request clears its details.
	if (const auto details = runningConnectionDetails(connection)) {
		restartUrl = Restart::restartUrl(details->host, details->port, details->userName);
		requestDisconnect(connection);
	}
	if (connection) {
		int failedSlices = 0;
		while (!waitForConnectionThread(connection, kWaitSliceMs)) {
			if (++failedSlices >= kMaxWaitSlices) {
				qFatal("ServerHandler does not exit as expected");
			}
			// Events are served between slices so that the connection thread's queued calls to the
			// GUI thread can finish.
			QCoreApplication::processEvents();
		}
	}

	QCoreApplication::processEvents();
	m_voiceRouting->stopAudio();
	qDebug("Shutdown: audio stopped");

	// The termination signals stay handled to the end of the run: a second request, or one left
	// unanswered, still ends a shutdown that hangs.
	m_socketRpc.reset();
	deleteAndClear(g_globalState->talkingUI);
	deleteAndClear(g_globalState->mainWindow);
	qDebug("Shutdown: windows deleted");

	g_globalState->serverHandler.reset();
	// Voice routing drops the connection only after the global pointer is cleared, and before the
	// local reference is released.
	m_voiceRouting->useConnection(nullptr);
	releaseWhenUnshared(connection);

	deleteAndClear(g_globalState->networkAccessManager);
	deleteAndClear(g_globalState->lcd);
	deleteAndClear(g_globalState->database);
	// The forwarder is cleared before the log goes, so no message is routed to a deleted log.
	LogDispatch::setForwarder(nullptr);
	deleteAndClear(g_globalState->log);
	// Cleared before the plugin manager is deleted, so no output made afterwards is wired to it.
	Audio::setOutputConnector(nullptr);
	m_pluginUpdater.reset();
	deleteAndClear(g_globalState->pluginManager);
	API::registerPluginServices(nullptr);
	deleteAndClear(g_globalState->developerConsole);
	g_globalState->logEmitter.reset();
	qDebug("Shutdown: services deleted");

	DeferInit::runDestroyers();

	// Built here because settings is a reference into the global state, which is deleted on the
	// next lines.
	const QStringList restartArguments = Restart::restartArguments(m_options, settings.jack_client_name, restartUrl);
	qDebug("Shutdown: deleting the global state");
	deleteAndClear(g_globalState);

	// Lock and SSL locks are let go before the launch, so the new instance can take the
	// single-instance lock at once.
	m_lock.release();
	m_sslLocks->release();

	if (eventLoopCode == Restart::kRestartExitCode) {
		return Restart::launch(QCoreApplication::applicationFilePath(), restartArguments);
	}
	return eventLoopCode;
}
