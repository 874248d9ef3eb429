#include "audio/Audio.h"

#include "settings/GlobalState.h"

namespace Audio {

void start(const QString &input, const QString &output) {
	Q_UNUSED(input);
	Q_UNUSED(output);
	// No capture or playback backend is registered in this build: both sides stay empty.
	qDebug("Audio: no input and output backend available");
}

void stop() {
	if (!g_globalState) {
		return;
	}
	releaseWhenUnshared(g_globalState->audioInput);
	releaseWhenUnshared(g_globalState->audioOutput);
}

} // namespace Audio
