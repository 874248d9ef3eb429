/*
 * Gives the capture engine its AudioInputServices implementation, which reaches the plugin manager
 * and main window through g_globalState and reaches playback through the shared VoiceRoute.
 * registerCaptureServices hands one new instance to Audio::setInputServices. The object keeps the
 * route, not an output, and asks it for the output on each call, returning null or doing nothing
 * when there is none. Each use of g_globalState checks for a null state or member first, so the
 * services also work before the window or plugins exist.
 */
#include "app/CaptureServices.h"

#include "audio/Audio.h"
#include "audio/AudioInput.h"
#include "audio/AudioInputServices.h"
#include "audio/AudioOutput.h"
#include "audio/LoopUser.h"
#include "audio/VoiceRecorder.h"
#include "audio/VoiceRoute.h"
#include "plugins/PluginAPI.h"
#include "plugins/PluginManager.h"
#include "settings/GlobalState.h"
#include "ui/main/MainWindow.h"

#include <QtWidgets/QAction>

namespace {

class MainWindowCaptureServices : public AudioInputServices {
public:
	explicit MainWindowCaptureServices(std::shared_ptr< const VoiceRoute > route) : m_route(std::move(route)) {}

	// No check for an earlier connection is made, so each call adds another set of connections for
	// the input.
	void connectInput(AudioInput &input) override {
		// The plugins see (and may change) every frame before it is encoded, on the capture thread.
		if (PluginManager *plugins = g_globalState ? g_globalState->pluginManager : nullptr) {
			QObject::connect(&input, &AudioInput::audioInputEncountered, plugins, &PluginManager::on_audioInput,
			                 Qt::DirectConnection);
		}
		MainWindow *window = g_globalState ? g_globalState->mainWindow : nullptr;
		// Without a window, only the plugin connection is made, and the mute, deafen and cue
		// signals stay unconnected.
		if (!window) {
			return;
		}
		// Each emission toggles the action once, on the GUI thread after the frame.
		if (window->qaAudioDeaf) {
			QObject::connect(&input, &AudioInput::doDeaf, window->qaAudioDeaf, &QAction::trigger, Qt::QueuedConnection);
		}
		if (window->qaAudioMute) {
			// The action is checked for null first, so a window without that action simply gets no
			// connection.
			QObject::connect(&input, &AudioInput::doMute, window->qaAudioMute, &QAction::trigger, Qt::QueuedConnection);
		}
		// Emitted on the capture thread: the question comes on the GUI thread after the frame.
		QObject::connect(&input, &AudioInput::doMuteCue, window, &MainWindow::on_muteCuePopup_triggered);
	}

	void postMessageBox(const QString &text) override {
		if (g_globalState && g_globalState->mainWindow) {
			g_globalState->mainWindow->postMessageBox(text);
		}
	}

	AudioOutputSample *playSample(const QString &file, float volume) override {
		const AudioOutputPtr output = m_route->output();
		// Null when there is no output at the moment, so callers must accept a null sample.
		return output ? output->playSample(file, volume) : nullptr;
	}

	void stopSample(AudioOutputSample *sample) override {
		const AudioOutputPtr output = m_route->output();
		// With no output or a null sample, nothing is stopped.
		if (output && sample) {
			output->stopSample(sample);
		}
	}

	void recordOwnVoice(const std::shared_ptr< VoiceRecorder > &recorder,
	                    const Palvor::Protocol::AudioPacketData &packet) override {
		// The own voice reaches the mixer under the recorder's user, which records it unplayed.
		const AudioOutputPtr output = m_route->output();
		if (output && recorder) {
			output->addSpeechPacket(recorder->getRecordUser(), packet);
		}
	}

	void sendToLocalLoop(const Palvor::Protocol::AudioPacketData &packet) override {
		const AudioOutputPtr output = m_route->output();
		// The output's raw pointer, null when there is none, is handed to the loopback user; the
		// local shared pointer keeps the output alive for the call.
		LoopUser::instance().addFrame(packet, output.get());
	}

	// The flag is an atomic read from the capture thread; the default load ordering applies.
	bool microphoneActivationOverwrite() const override { return API::microphoneOverrideFlag().load(); }

	bool fetchAvatarPosition(std::array< float, 3 > &position) override {
		PluginManager *plugins = g_globalState ? g_globalState->pluginManager : nullptr;
		// The fetch must succeed before the stored positional data is read; when it does not,
		// position is left unchanged and false is returned.
		if (!plugins || !plugins->fetchPositionalData()) {
			return false;
		}
		position = plugins->getPositionalData().playerPosition;
		return true;
	}

private:
	const std::shared_ptr< const VoiceRoute > m_route;
};

} // namespace

// Each call builds a new services object that holds route and passes it to the audio layer.
void registerCaptureServices(std::shared_ptr< const VoiceRoute > route) {
	Audio::setInputServices(std::make_shared< MainWindowCaptureServices >(std::move(route)));
}
