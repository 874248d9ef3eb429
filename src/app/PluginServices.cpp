/*
 * Connects the plugin layer to the rest of the program through two hooks. registerPluginServices
 * gives the plugin interface an object that forwards mode, mute, deafen, comment and sample
 * requests to whatever main window and audio output the global state holds at the moment of each
 * call. connectPluginAudioHooks installs a connector that the audio engine runs for each new
 * playback object. The connector gives that object a camera backed by the plugin manager and wires
 * the object's signals to the manager.
 */
#include "app/PluginServices.h"

#include "audio/Audio.h"
#include "audio/AudioOutput.h"
#include "audio/PositionalDataSource.h"
#include "model/UserModel.h"
#include "plugins/PluginClientServices.h"
#include "plugins/PluginManager.h"
#include "settings/GlobalState.h"
#include "ui/main/MainWindow.h"

#include <memory>

namespace {

/// The program's side of the plugin interface, over the global state's main window and audio
/// output as they are at each call (either may come and go while plugins run).
class ProgramPluginServices : public PluginClientServices {
public:
	// Each method looks up the window afresh, so a closed or not yet made window turns calls into
	// no-ops or failures rather than touching a deleted object.
	bool hasMainWindow() const override { return window() != nullptr; }

	void setTransmissionMode(int mode) override {
		if (MainWindow *main = window()) {
			// The plugin side passes the mode as a plain int; it is cast unchecked to the settings
			// enum.
			main->setTransmissionMode(static_cast< Settings::AudioTransmit >(mode));
		}
	}

	void setAudioMute(bool mute) override {
		if (MainWindow *main = window()) {
			main->setAudioMute(mute);
		}
	}

	void setAudioDeaf(bool deaf) override {
		if (MainWindow *main = window()) {
			main->setAudioDeaf(deaf);
		}
	}

	bool setComment(ClientUser &user, const QString &comment) override {
		MainWindow *main = window();
		// Fails when the window exists but its user model does not yet, as well as when there is
		// no window at all.
		if (!main || !main->userModel) {
			return false;
		}
		main->userModel->setComment(&user, comment);
		return true;
	}

	SampleResult playSample(const QString &path, float volume) override {
		// The pointer is read once into a local, so the null check and the playSample call act on
		// the same output.
		const AudioOutputPtr output = g_globalState ? g_globalState->audioOutput : nullptr;
		if (!output) {
			return SampleResult::AudioNotAvailable;
		}
		// Three outcomes: no output at all, the output refused the file, or playback started.
		return output->playSample(path, volume, false) ? SampleResult::Playing : SampleResult::NotPlayable;
	}

private:
	// Null whenever the global state itself is gone, so every caller must handle null.
	static MainWindow *window() { return g_globalState ? g_globalState->mainWindow : nullptr; }
};

/// The mixer's camera, from the plugin manager's positional data (playback thread).
class PluginCamera : public PositionalDataSource {
public:
	explicit PluginCamera(PluginManager &plugins) : m_plugins(plugins) {}

	// Runs on the playback thread; when the plugins report no fresh data, the mixer gets false and
	// out is left untouched.
	bool fetchPositionalData(PositionalListenerData &out) override {
		if (!m_plugins.fetchPositionalData()) {
			return false;
		}
		const PositionalData data = m_plugins.getPositionalData();
		// Plugin direction maps to the mixer's front vector and plugin axis to its top vector.
		out.cameraPosition = data.cameraPosition;
		out.cameraFront = data.cameraDirection;
		out.cameraTop = data.cameraAxis;
		return true;
	}

private:
	// Held by reference, so the plugin manager must outlive every camera handed to an output.
	PluginManager &m_plugins;
};

} // namespace

void registerPluginServices() {
	API::registerPluginServices(std::make_shared< ProgramPluginServices >());
}

void connectPluginAudioHooks() {
	Audio::setOutputConnector([](AudioOutput &output) {
		// Read when each output is made, not when the hook is installed; an output made while no
		// plugin manager exists gets no camera and no connections.
		PluginManager *plugins = g_globalState ? g_globalState->pluginManager : nullptr;
		if (!plugins) {
			return;
		}
		output.setPositionalDataSource(std::make_shared< PluginCamera >(*plugins));
		// Direct connections run the manager's slots on the audio thread that emits, not on the
		// GUI thread.
		QObject::connect(&output, &AudioOutput::audioSourceFetched, plugins, &PluginManager::on_audioSourceFetched,
		                 Qt::DirectConnection);
		QObject::connect(&output, &AudioOutput::audioOutputAboutToPlay, plugins,
		                 &PluginManager::on_audioOutputAboutToPlay, Qt::DirectConnection);
	});
}
