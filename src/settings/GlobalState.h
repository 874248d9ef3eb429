#ifndef DRENOT_SETTINGS_GLOBALSTATE_H_
#define DRENOT_SETTINGS_GLOBALSTATE_H_

#include "settings/PublishedSettings.h"
#include "settings/Settings.h"

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class AudioInput;
class AudioOutput;
class ChannelListenerManager;
class Database;
class DeveloperConsole;
class LCD;
class Log;
class LogEmitter;
class MainWindow;
class PluginManager;
class QNetworkAccessManager;
class ServerHandler;
class TalkingUI;

/// Counted references to the long-lived engine objects. Readers copy them before use; whoever
/// replaces one first takes the old value out and waits until it holds the only reference.
using ServerHandlerPtr = std::shared_ptr< ServerHandler >;
using AudioInputPtr = std::shared_ptr< AudioInput >;
using AudioOutputPtr = std::shared_ptr< AudioOutput >;

/// Takes the object out of held and, once every other owner has let go of it (yielding the thread
/// meanwhile), drops the last reference here, so that the object is destroyed on this thread.
template < typename T > void releaseWhenUnshared(std::shared_ptr< T > &held) {
	std::shared_ptr< T > local = std::move(held);
	held.reset();
	while (local && local.use_count() > 1) {
		QThread::yieldCurrentThread();
	}
	local.reset();
}

/// The one process-wide object through which every subsystem reaches the settings, the current
/// connection, the audio engine and the other long-lived components. Members are read and written
/// in place; the plain pointers are owned by `main`, which creates and deletes their objects.
class GlobalState {
public:
	/// configFile is the settings file given on the command line, empty when none was given; its
	/// folder becomes the data folder.
	explicit GlobalState(const QString &configFile = QString());
	~GlobalState();

	GlobalState(const GlobalState &) = delete;
	GlobalState &operator=(const GlobalState &) = delete;

	/// GUI thread: hands the audio threads a copy of settings as they are now. Called by whatever
	/// changes a field they read while they run (a mute, a threshold, the transmit mode), and by the
	/// audio engine's start.
	void publishSettings() { publishedSettings.publish(settings); }

	MainWindow *mainWindow = nullptr;
	/// The live record, written in place on the GUI thread; the audio threads never read it.
	Settings settings;
	/// What the capture, playback and connection threads read instead of settings.
	PublishedSettings publishedSettings;
	ServerHandlerPtr serverHandler;
	AudioInputPtr audioInput;
	AudioOutputPtr audioOutput;
	Database *database = nullptr;
	Log *log = nullptr;
	PluginManager *pluginManager = nullptr;
	LCD *lcd = nullptr;
	/// The web requests' manager; made by makeNetworkAccessManager on the first request
	/// (`sharedNetworkAccessManager`), none without that factory.
	QNetworkAccessManager *networkAccessManager = nullptr;
	std::function< QNetworkAccessManager *() > makeNetworkAccessManager;
	std::shared_ptr< LogEmitter > logEmitter;
	DeveloperConsole *developerConsole = nullptr;
	TalkingUI *talkingUI = nullptr;

	// Written on the GUI thread as the user presses and releases buttons or picks whisper targets;
	// read for every frame by the capture thread (which also takes previousVoiceTarget back).
	std::atomic< int > pushToTalkCount{0};
	/// Monotonic microseconds of the last push-to-talk press.
	std::atomic< std::uint64_t > lastPushToTalkTime{0};
	/// Microseconds between the last two push-to-talk presses.
	std::atomic< std::uint64_t > pushToTalkInterval{1000000};
	std::atomic< int > voiceTarget{0};
	std::atomic< int > previousVoiceTarget{0};
	std::atomic< bool > pushToMute{false};
	std::atomic< bool > voiceTargetWithoutPosition{false};
	/// Written by the tuning wizard on the GUI thread; read by the playback thread's positional source.
	std::atomic< bool > audioWizardPositionalDemo{false};
	bool inAudioWizard = false;
	bool inConfigDialog = false;

	/// The own session; written on the GUI thread at the session start and end, read by the capture
	/// and playback threads for every frame and block.
	std::atomic< unsigned int > sessionId{0};
	unsigned int rootPermissions = 0;
	/// Bits per second; -1 while unknown.
	int maxBandwidth = -1;
	/// Bits per second; -1 until the audio input has computed it.
	int usedBandwidth = -1;

	/// The data folder.
	QDir basePath;

	/// Written on the GUI thread while the own user talks; read by the playback thread.
	std::atomic< bool > attenuateOthers{false};
	std::atomic< bool > prioritySpeakerAttenuation{false};
	bool serverAllowHtml = true;
	unsigned int maxMessageLength = 5000;
	unsigned int maxImageMessageLength = 131072;
	unsigned int maxUsers = 0;
	bool recordingAllowed = true;
	bool quit = false;
	QString windowTitlePostfix;
	bool dumpInputStreams = false;
	bool printEchoCancelQueue = false;
	/// The server model's listener registry. Start-up creates it right after the state; the state
	/// owns it and deletes it first on destruction.
	std::shared_ptr< ChannelListenerManager > channelListenerManager;
	bool easterEggTriggered = false;
};

/// The process's global state; null before `main` creates it and after it is deleted.
extern GlobalState *g_globalState;

#endif
