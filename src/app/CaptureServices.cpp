#include "app/CaptureServices.h"

#include "audio/Audio.h"
#include "audio/AudioInput.h"
#include "audio/AudioInputServices.h"
#include "settings/GlobalState.h"
#include "ui/main/MainWindow.h"

#include <QtWidgets/QAction>

namespace {

class MainWindowCaptureServices : public AudioInputServices {
public:
	void connectInput(AudioInput &input) override {
		MainWindow *window = g_globalState ? g_globalState->mainWindow : nullptr;
		if (!window) {
			return;
		}
		// Each emission toggles the action once, on the GUI thread after the frame.
		if (window->qaAudioDeaf) {
			QObject::connect(&input, &AudioInput::doDeaf, window->qaAudioDeaf, &QAction::trigger, Qt::QueuedConnection);
		}
		if (window->qaAudioMute) {
			QObject::connect(&input, &AudioInput::doMute, window->qaAudioMute, &QAction::trigger, Qt::QueuedConnection);
		}
	}

	void postMessageBox(const QString &text) override {
		if (g_globalState && g_globalState->mainWindow) {
			g_globalState->mainWindow->postMessageBox(text);
		}
	}
};

} // namespace

void registerCaptureServices() {
	Audio::setInputServices(std::make_shared< MainWindowCaptureServices >());
}
