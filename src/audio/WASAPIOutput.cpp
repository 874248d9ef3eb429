/*
 * Runs the backend's playback thread. run opens the configured or default render endpoint and
 * tries an exclusive 16-bit 48 kHz stream if asked, else a shared mix format. It hands the channel
 * layout to the mixer, then refills the device buffer from mix on each buffer event until bRunning
 * is cleared. In shared mode setVolumes and attenuateSession lower other processes' sessions,
 * recording each one's old and new level in sessionVolumes, and restore them when attenuation is
 * no longer wanted or the loop ends. Everything the thread opens lives in one PlaybackResources
 * value, so each early return releases it.
 */
#include "audio/WASAPIOutput.h"

#include "audio/WASAPINotificationClient.h"
#include "audio/WASAPISystem.h"
#include "settings/PublishedSettings.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Reinterprets the HRESULT's bits as unsigned so that failure codes, which are negative, print as
// eight hex digits through %08lx.
unsigned long hex(HRESULT hr) {
	return static_cast< unsigned long >(static_cast< std::uint32_t >(hr));
}

// The tolerance is 1e-5 of the larger magnitude. When one side is 0 the bound is 1e-5 times the
// other value, so the test holds only when both are exactly zero.
bool nearlyEqual(float a, float b) {
	return std::fabs(a - b) <= 1e-5f * std::max(std::fabs(a), std::fabs(b));
}

/// What the playback thread opened, released when it ends.
struct PlaybackResources {
	void *mmcss = nullptr;
	WAVEFORMATEX *format = nullptr;
	std::shared_ptr< IMMDevice > device;
	std::shared_ptr< IAudioClient > client;
	std::shared_ptr< IAudioRenderClient > render;
	// Frees the format buffer and stops the stream. Then it releases the render service, the
	// client and the device in that order, and reverts the thread characteristics last.
	~PlaybackResources() {
		CoTaskMemFree(format);
		if (client) {
			client->Stop();
		}
		render.reset();
		client.reset();
		device.reset();
		AvRevertMmThreadCharacteristics(mmcss);
	}
};

} // namespace

WASAPIOutput::WASAPIOutput(const PublishedSettings &published, const std::atomic< bool > &attenuateOthers,
                           WASAPINotificationClient &notifications)
    : AudioOutput(published), m_attenuateOthers(attenuateOthers), m_notifications(notifications) {}

// The flag is cleared before waiting so the loop in run sees it at its next check. The map is
// cleared only once the thread can no longer touch it.
WASAPIOutput::~WASAPIOutput() {
	bRunning.store(false);
	wait();
	sessionVolumes.clear();
}

void WASAPIOutput::run() {
	// The device opens with the settings of this moment; the loop reads those of each block.
	const std::shared_ptr< const Settings > opening = publishedSettings();
	const Settings &settings = *opening;
	const REFERENCE_TIME bufferDuration =
	    settings.output_delay < 2 ? 0 : static_cast< REFERENCE_TIME >(settings.output_delay + 1) * 100000;
	AudioEvent event;
	PlaybackResources res;
	DWORD taskIndex = 0;
	// If the thread cannot join the "Pro Audio" class, this only logs and playback goes on.
	res.mmcss = AvSetMmThreadCharacteristicsW(L"Pro Audio", &taskIndex);
	if (!res.mmcss) {
		qWarning("WASAPIOutput: Failed to set Pro Audio thread priority");
	}

	res.device = WASAPISystem::openDevice(settings.wasapi_output, eRender, WASAPISystem::roleFromSettings(settings),
	                                      m_notifications);
	if (!res.device) {
		return;
	}
	// Opts this client's own session out of system ducking before the stream starts.
	setDuckingOptOut(res.device.get());
	HRESULT hr = res.device->ActivateAudioClient(&res.client);
	if (FAILED(hr)) {
		qWarning("WASAPIOutput: Activate AudioClient failed: hr=0x%08lx", hex(hr));
		return;
	}
	REFERENCE_TIME defaultPeriod = 0;
	REFERENCE_TIME minimumPeriod = 0;
	res.client->GetDevicePeriod(&defaultPeriod, &minimumPeriod);
	// Exclusive mode uses this value as both buffer duration and periodicity. It is raised to at
	// least 100000 (10 ms) when the device minimum is lower.
	const REFERENCE_TIME period = std::max< REFERENCE_TIME >(minimumPeriod, 100000);
	qWarning("WASAPIOutput: Latencies %lld %lld => %lld", static_cast< long long >(defaultPeriod),
	         static_cast< long long >(minimumPeriod), static_cast< long long >(period));

	bool exclusive = false;
	WAVEFORMATEXTENSIBLE *extensible = nullptr;
	if (settings.exclusive_output) {
		hr = res.client->GetMixFormat(&res.format);
		if (FAILED(hr) || !res.format) {
			qWarning("WASAPIOutput: GetMixFormat failed: hr=0x%08lx", hex(hr));
			return;
		}
		WAVEFORMATEX *pwfx = res.format;
		if (pwfx->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
			extensible = reinterpret_cast< WAVEFORMATEXTENSIBLE * >(pwfx);
		}
		// Without positional audio the stream is narrowed to stereo, with the mask set to front
		// left and right.
		if (!settings.enable_positional_audio) {
			pwfx->nChannels = 2;
			if (extensible) {
				extensible->dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
			}
		}
		// The extensible tail stays in place, so an extensible format keeps its sub-format.
		if (!extensible) {
			pwfx->cbSize = 0;
			pwfx->wFormatTag = WAVE_FORMAT_PCM;
		} else {
			extensible->SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
			extensible->Samples.wValidBitsPerSample = 16;
		}
		// For stereo this gives nBlockAlign 2*16/8 = 4 bytes and nAvgBytesPerSec 4*48000 = 192000.
		pwfx->nSamplesPerSec = 48000;
		pwfx->wBitsPerSample = 16;
		pwfx->nBlockAlign = static_cast< std::uint16_t >(pwfx->nChannels * 16 / 8);
		pwfx->nAvgBytesPerSec = pwfx->nBlockAlign * 48000;
		hr = res.client->Initialize(AUDCLNT_SHAREMODE_EXCLUSIVE, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, period, period,
		                            pwfx);
		if (SUCCEEDED(hr)) {
			sampleFormat = OutputSampleFormat::Int16;
			exclusive = true;
			qWarning("WASAPIOutput: Successfully opened exclusive mode");
		} else {
			// The rejected format is freed and nulled so PlaybackResources does not free it again,
			// and the shared path below reads a fresh one.
			CoTaskMemFree(res.format);
			res.format = nullptr;
			extensible = nullptr;
		}
	}
	if (!exclusive) {
		if (settings.exclusive_output) {
			qWarning("WASAPIOutput: Failed to open exclusive mode.");
		}
		int format = 0;
		if (!WASAPISystem::checkMixFormat("WASAPIOutput", "Output", res.client.get(), &res.format, &extensible,
		                                  &format)) {
			return;
		}
		sampleFormat = static_cast< OutputSampleFormat >(format);
		if (!settings.enable_positional_audio) {
			WAVEFORMATEX *pwfx = res.format;
			pwfx->nChannels = 2;
			// Two channels of wBitsPerSample bits take wBitsPerSample/4 bytes per frame, e.g.
			// 32-bit float gives 8 bytes and 384000 bytes per second at 48 kHz.
			pwfx->nBlockAlign = static_cast< std::uint16_t >(pwfx->wBitsPerSample / 4);
			pwfx->nAvgBytesPerSec = pwfx->nBlockAlign * pwfx->nSamplesPerSec;
			if (extensible) {
				extensible->dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
			}
			WAVEFORMATEX *closest = nullptr;
			hr = res.client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, pwfx, &closest);
			// S_FALSE means stereo is refused but a closest match exists. The edited format is
			// then dropped, and the device's own mix format, with its full channel count, is read
			// again and used unchanged.
			if (hr == S_FALSE) {
				qWarning("WASAPIOutput: Driver says no to 2 channel output. Closest format: %d channels @ %lu kHz",
				         closest ? closest->nChannels : 0,
				         static_cast< unsigned long >(closest ? closest->nSamplesPerSec : 0));
				CoTaskMemFree(res.format);
				res.format = nullptr;
				if (!WASAPISystem::checkMixFormat("WASAPIOutput", "Output", res.client.get(), &res.format, &extensible,
				                                  &format)) {
					CoTaskMemFree(closest);
					return;
				}
				sampleFormat = static_cast< OutputSampleFormat >(format);
			} else if (FAILED(hr)) {
				qWarning("WASAPIOutput: IsFormatSupported failed: hr=0x%08lx", hex(hr));
			}
			// closest is freed on every path out of this block, including when it stayed null.
			CoTaskMemFree(closest);
		}
		hr = res.client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, bufferDuration, 0,
		                            res.format);
		if (FAILED(hr)) {
			qWarning("WASAPIOutput: Initialize failed: hr=0x%08lx", hex(hr));
			return;
		}
	}

	qWarning("WASAPIOutput: Output stream format %d", static_cast< int >(sampleFormat));
	REFERENCE_TIME latency = 0;
	UINT32 bufferFrames = 0;
	res.client->GetStreamLatency(&latency);
	res.client->GetBufferSize(&bufferFrames);
	qWarning("WASAPIOutput: Stream Latency %lld (%d)", static_cast< long long >(latency),
	         static_cast< int >(bufferFrames));
	// The mixer runs at the stream's rate: 48000 in exclusive mode, the mix format's rate in
	// shared mode.
	mixerFrequency = res.format->nSamplesPerSec;
	qWarning("WASAPIOutput: Periods %lldus %lldus (latency %lldus)", static_cast< long long >(defaultPeriod / 10),
	         static_cast< long long >(minimumPeriod / 10), static_cast< long long >(latency / 10));
	// max(1u, ...) keeps a zero rate from dividing by zero; e.g. 480 frames at 48000 Hz logs 10000
	// us.
	qWarning("WASAPIOutput: Buffer is %dus (%d)",
	         static_cast< int >(static_cast< long long >(bufferFrames) * 1000000 / std::max(1u, mixerFrequency.load())),
	         settings.output_delay);

	hr = res.client->GetRenderClient(&res.render);
	if (FAILED(hr)) {
		qWarning("WASAPIOutput: GetService failed: hr=0x%08lx", hex(hr));
		return;
	}
	res.client->SetEventHandle(&event);
	hr = res.client->Start();
	if (FAILED(hr)) {
		qWarning("WASAPIOutput: Failed to start: hr=0x%08lx", hex(hr));
		return;
	}

	// Builds one speaker mask per channel. With an extensible format each set bit of dwChannelMask
	// is taken in ascending bit order, e.g. 0x3 gives {1, 2}; otherwise channel i gets bit i.
	std::vector< unsigned int > masks;
	if (extensible) {
		for (int bit = 0; bit < 32; ++bit) {
			if (extensible->dwChannelMask & (1u << bit)) {
				masks.push_back(1u << bit);
			}
		}
	} else {
		qWarning("WASAPIOutput: No chanmask available. Assigning in order.");
		for (int i = 0; i < res.format->nChannels && i < 32; ++i) {
			masks.push_back(1u << i);
		}
	}
	if (masks.size() != res.format->nChannels) {
		qWarning("WASAPIOutput: Chanmask bits doesn't match number of channels.");
	}
	channelCount = res.format->nChannels;
	// A mask list shorter than the channel count (a device mask with too few bits) gives the
	// remaining channels no speaker; the mixer then leaves them silent.
	masks.resize(channelCount, 0);
	// A list longer than the channel count is cut to it, so the mixer always receives exactly
	// channelCount entries.
	initializeMixer(masks.data(), static_cast< int >(masks.size()));

	bool lastspoke = false;
	bool attenuated = false;
	while (bRunning.load()) {
		UINT32 padding = 0;
		// Exclusive streams skip padding and session volumes. Padding stays 0, so the inner loop
		// writes the whole buffer once per event and breaks.
		if (!exclusive) {
			// lastspoke here is the result of the last block of the previous pass.
			const bool wanted = m_attenuateOthers || lastspoke;
			if (wanted != attenuated) {
				setVolumes(res.device.get(), wanted);
				attenuated = wanted;
			}
			hr = res.client->GetCurrentPadding(&padding);
			if (FAILED(hr)) {
				qWarning("WASAPIOutput: GetCurrentPadding failed: hr=0x%08lx", hex(hr));
				break;
			}
		}
		bool failed = false;
		// Shared mode keeps writing while the padding leaves free space; e.g. bufferFrames 960
		// with padding 480 writes 480 frames, then reads the padding again.
		while (bufferFrames - padding != 0) {
			const UINT32 frames = bufferFrames - padding;
			BYTE *data = nullptr;
			hr = res.render->GetBuffer(frames, &data);
			if (FAILED(hr)) {
				qWarning("WASAPIOutput: GetBuffer failed: hr=0x%08lx", hex(hr));
				failed = true;
				break;
			}
			lastspoke = mix(data, frames);
			// Blocks for which mix reports nothing audible are released with the silent flag.
			hr = res.render->ReleaseBuffer(frames, lastspoke ? 0 : AUDCLNT_BUFFERFLAGS_SILENT);
			if (FAILED(hr)) {
				qWarning("WASAPIOutput: ReleaseBuffer failed: hr=0x%08lx", hex(hr));
				failed = true;
				break;
			}
			if (exclusive) {
				break;
			}
			bool wanted;
			// When neither the per-block setting nor the external request asks for attenuation,
			// lastspoke is cleared. The check at the top of the next pass then also computes
			// false.
			if (!blockSettings().attenuate_external_applications && !m_attenuateOthers) {
				lastspoke = false;
				wanted = false;
			} else {
				wanted = m_attenuateOthers || lastspoke;
			}
			if (wanted != attenuated) {
				setVolumes(res.device.get(), wanted);
				attenuated = wanted;
			}
			hr = res.client->GetCurrentPadding(&padding);
			if (FAILED(hr)) {
				qWarning("WASAPIOutput: GetCurrentPadding failed: hr=0x%08lx", hex(hr));
				failed = true;
				break;
			}
		}
		if (failed) {
			break;
		}
		// Timeout in milliseconds: 100 in exclusive mode, 2000 in shared mode. A timeout simply
		// starts another pass.
		event.Wait(exclusive ? 100 : 2000);
	}
	// Restores any sessions still lowered, whether the loop ended through bRunning or through a
	// failure.
	setVolumes(res.device.get(), false);
}

void WASAPIOutput::setVolumes(IMMDevice *device, bool attenuate) {
	if (!attenuate) {
		// Restores a session only when its current level still matches, within tolerance, the one
		// this client set, so a level changed meanwhile is kept. The map is emptied either way.
		for (auto &entry : sessionVolumes) {
			float now = 0.0f;
			if (SUCCEEDED(entry.first->GetMasterVolume(&now)) && nearlyEqual(now, entry.second.second)) {
				entry.first->SetMasterVolume(entry.second.first);
			}
		}
		sessionVolumes.clear();
		return;
	}
	// Starts a fresh record before lowering sessions again.
	sessionVolumes.clear();
	// A target volume of 1.0 would leave levels unchanged, so nothing is enumerated or recorded.
	if (nearlyEqual(blockSettings().external_applications_volume, 1.0f)) {
		return;
	}
	std::shared_ptr< IAudioSessionManager2 > manager;
	if (FAILED(device->ActivateSessionManager(&manager)) || !manager) {
		return;
	}
	std::vector< std::shared_ptr< IAudioSessionControl2 > > sessions;
	if (FAILED(manager->GetSessionEnumerator(&sessions))) {
		return;
	}
	// seen holds grouping GUIDs for this pass only, so sessions sharing a group are lowered once.
	std::set< GUID > seen;
	// Compared against each session's process id so this program's own sessions are left alone.
	const DWORD ownProcessId = static_cast< DWORD >(::getpid());
	for (const auto &session : sessions) {
		attenuateSession(session.get(), ownProcessId, seen);
	}
}

void WASAPIOutput::attenuateSession(IAudioSessionControl2 *control, DWORD ownProcessId, std::set< GUID > &seen) {
	DWORD pid = 0;
	// Skips its own process, expired sessions, groups already handled, muted sessions and those at
	// level 0. Any query that fails also skips the session.
	if (FAILED(control->GetProcessId(&pid)) || pid == ownProcessId) {
		return;
	}
	AudioSessionState state = AudioSessionStateInactive;
	if (FAILED(control->GetState(&state)) || state == AudioSessionStateExpired) {
		return;
	}
	GUID group{};
	if (FAILED(control->GetGroupingParam(&group))) {
		return;
	}
	if (!seen.insert(group).second) {
		return;
	}
	std::shared_ptr< ISimpleAudioVolume > volume;
	if (FAILED(control->GetSimpleAudioVolume(&volume)) || !volume) {
		return;
	}
	bool muted = false;
	float level = 0.0f;
	if (FAILED(volume->GetMute(&muted)) || muted || FAILED(volume->GetMasterVolume(&level)) ||
	    nearlyEqual(level, 0.0f)) {
		return;
	}
	// E.g. level 0.8 with external_applications_volume 0.3 sets 0.24. The stored pair is (0.8, the
	// level read back), and restoring compares against that read-back value.
	if (SUCCEEDED(volume->SetMasterVolume(level * blockSettings().external_applications_volume))) {
		float result = 0.0f;
		volume->GetMasterVolume(&result);
		sessionVolumes[volume] = std::make_pair(level, result);
	}
}

void WASAPIOutput::setDuckingOptOut(IMMDevice *device) {
	std::shared_ptr< IAudioSessionManager2 > manager;
	HRESULT hr = device->ActivateSessionManager(&manager);
	if (FAILED(hr) || !manager) {
		qWarning("WASAPIOutput: Activate AudioSessionManager2 failed: hr=0x%08lx", hex(hr));
		return;
	}
	std::shared_ptr< IAudioSessionControl2 > control;
	hr = manager->GetAudioSessionControl(&control);
	if (FAILED(hr) || !control) {
		qWarning("WASAPIOutput: GetAudioSessionControl failed: hr=0x%08lx", hex(hr));
		return;
	}
	// true opts this session out of automatic ducking; a failure is only logged.
	hr = control->SetDuckingPreference(true);
	if (FAILED(hr)) {
		qWarning("WASAPIOutput: Failed to set ducking preference: hr=0x%08lx", hex(hr));
	}
}

#include "moc_WASAPIOutput.cpp"
