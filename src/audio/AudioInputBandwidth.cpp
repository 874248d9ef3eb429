// The server's bandwidth limit as the capture side keeps it.

#include "audio/AudioInput.h"

#include "settings/GlobalState.h"

void AudioInput::applyBandwidthLimit(int limit) {
	if (!g_globalState || limit == g_globalState->maxBandwidth) {
		return;
	}
	// The encoder reads the limit when it is set up; a running input takes it at its next start.
	g_globalState->maxBandwidth = limit;
}
