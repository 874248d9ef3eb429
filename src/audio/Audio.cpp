#include "audio/Audio.h"

#include "settings/GlobalState.h"

#include <QtCore/QThread>

namespace Audio {

namespace {

template < typename Pointer > void releaseWhenUnshared(Pointer &held) {
	Pointer local = std::move(held);
	held.reset();
	while (local && local.use_count() > 1) {
		QThread::yieldCurrentThread();
	}
	local.reset();
}

} // namespace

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
