/*
 * Runs the WASAPI capture thread: it opens the configured microphone and, when echo cancellation
 * is enabled and supported with the chosen output, the render endpoint in loopback, then copies
 * each captured packet into a reusable buffer and hands it to addMic or addEcho. Exclusive mode
 * (16-bit, 48 kHz, mono then stereo) is tried only without echo; otherwise the shared mix format
 * is used. CaptureResources owns every handle, so each early return from run() releases whatever
 * setup had reached. The destructor ends the thread by clearing bRunning, which both capture loops
 * check around every wait.
 */
#include "audio/WASAPIInput.h"

#include "audio/AudioRegistrar.h"
#include "audio/WASAPINotificationClient.h"
#include "audio/WASAPISystem.h"
#include "platform/AudioDeviceApi.h"
#include "settings/PublishedSettings.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

/// What the capture thread opened, released in reverse order when it ends.
struct CaptureResources {
	void *mmcss = nullptr;
	WAVEFORMATEX *micFormat = nullptr;
	WAVEFORMATEX *echoFormat = nullptr;
	std::shared_ptr< IMMDevice > micDevice;
	std::shared_ptr< IMMDevice > echoDevice;
	std::shared_ptr< IAudioClient > micClient;
	std::shared_ptr< IAudioClient > echoClient;
	std::shared_ptr< IAudioCaptureClient > micCapture;
	std::shared_ptr< IAudioCaptureClient > echoCapture;

	// Stops the clients that were activated, then releases the capture services before their
	// clients and the clients before their devices, and reverts the thread's scheduling class
	// last.
	~CaptureResources() {
		CoTaskMemFree(micFormat);
		CoTaskMemFree(echoFormat);
		if (micClient) {
			micClient->Stop();
		}
		if (echoClient) {
			echoClient->Stop();
		}
		micCapture.reset();
		echoCapture.reset();
		micClient.reset();
		echoClient.reset();
		micDevice.reset();
		echoDevice.reset();
		AvRevertMmThreadCharacteristics(mmcss);
	}
};

// Reinterprets the signed HRESULT as its 32-bit pattern, so %08lx prints a negative failure code
// as eight hex digits instead of a sign-extended value.
unsigned long hex(HRESULT hr) {
	return static_cast< unsigned long >(static_cast< std::uint32_t >(hr));
}

/// Takes the capture client of an initialised stream, points the stream at the wake-up event and
/// starts it. `stream` names it in the log ("Mic", "Echo"), `started` in the start failure.
bool startCaptureStream(IAudioClient &client, std::shared_ptr< IAudioCaptureClient > *capture, AudioEvent &event,
                        const char *stream, const char *started) {
	HRESULT hr = client.GetCaptureClient(capture);
	if (FAILED(hr)) {
		qWarning("WASAPIInput: %s GetService failed: hr=0x%08lx", stream, hex(hr));
		return false;
	}
	// Both streams signal the same event, so one wait in run() wakes for a packet on either.
	client.SetEventHandle(&event);
	hr = client.Start();
	if (FAILED(hr)) {
		qWarning("WASAPIInput: Failed to start %s: hr=0x%08lx", started, hex(hr));
		return false;
	}
	return true;
}

} // namespace

WASAPIInput::WASAPIInput(const PublishedSettings &published, WASAPINotificationClient &notifications)
    : AudioInput(published), m_notifications(notifications) {}

WASAPIInput::~WASAPIInput() {
	// The loops re-check this flag after each event wait, whose timeout is 100 ms in exclusive
	// mode and 2000 ms in shared mode, so wait() returns once the current wait and drain finish.
	bRunning.store(false);
	wait();
}

void WASAPIInput::run() {
	// The devices open with the settings of this moment.
	const std::shared_ptr< const Settings > opening = publishedSettings();
	// Holding the shared pointer keeps this reference valid for the whole run, even if newer
	// settings are published meanwhile.
	const Settings &settings = *opening;
	// Echo cancellation needs a registered capture backend that can cancel with the chosen output.
	bool doEcho = false;
	if (AudioInputRegistrar::registry && settings.echo_cancel_mode != EchoCancelMode::Disabled) {
		AudioInputRegistrar *registrar = AudioInputRegistrar::registry->value(settings.input_system);
		doEcho = registrar && registrar->supportsEchoCancel(settings.echo_cancel_mode, settings.output_system);
	}

	// The event outlives the clients that signal it.
	AudioEvent event;
	CaptureResources res;
	DWORD taskIndex = 0;
	res.mmcss = AvSetMmThreadCharacteristicsW(L"Pro Audio", &taskIndex);
	if (!res.mmcss) {
		qWarning("WASAPIInput: Failed to set Pro Audio thread priority");
	}

	const ERole role = WASAPISystem::roleFromSettings(settings);
	res.micDevice = WASAPISystem::openDevice(settings.wasapi_input, eCapture, role, m_notifications);
	if (!res.micDevice) {
		return;
	}
	// A missing render endpoint only drops echo cancellation and the microphone is still captured;
	// echo failures after this point end the thread instead.
	if (doEcho) {
		res.echoDevice = WASAPISystem::openDevice(settings.wasapi_output, eRender, role, m_notifications);
		if (!res.echoDevice) {
			doEcho = false;
		}
	}

	HRESULT hr = res.micDevice->ActivateAudioClient(&res.micClient);
	if (FAILED(hr)) {
		qWarning("WASAPIInput: Activate Mic AudioClient failed: hr=0x%08lx", hex(hr));
		return;
	}
	REFERENCE_TIME defaultPeriod = 0;
	REFERENCE_TIME minimumPeriod = 0;
	res.micClient->GetDevicePeriod(&defaultPeriod, &minimumPeriod);
	// REFERENCE_TIME counts 100 ns units, so 100000 is a 10 ms floor: a device minimum of 30000
	// still gives 100000, while a minimum of 200000 is kept. Only exclusive mode uses it.
	const REFERENCE_TIME period = std::max< REFERENCE_TIME >(minimumPeriod, 100000);
	qWarning("WASAPIInput: Latencies %lld %lld => %lld", static_cast< long long >(defaultPeriod),
	         static_cast< long long >(minimumPeriod), static_cast< long long >(period));

	bool exclusive = false;
	// Skipped whenever echo is on, so the exclusive loop never reads a loopback stream. The first
	// accepted format ends the loop; stereo gives nBlockAlign 4 and 192000 bytes per second.
	if (settings.exclusive_input && !doEcho) {
		for (int channels = 1; channels <= 2 && !exclusive; ++channels) {
			WAVEFORMATEX format{};
			format.wFormatTag = WAVE_FORMAT_PCM;
			format.nChannels = static_cast< std::uint16_t >(channels);
			format.nSamplesPerSec = 48000;
			format.wBitsPerSample = 16;
			format.nBlockAlign = static_cast< std::uint16_t >(channels * 2);
			format.nAvgBytesPerSec = 48000 * format.nBlockAlign;
			format.cbSize = 0;
			hr = res.micClient->Initialize(AUDCLNT_SHAREMODE_EXCLUSIVE, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, period,
			                               period, &format);
			if (SUCCEEDED(hr)) {
				// Copied into COM task memory so the CaptureResources destructor frees it with
				// CoTaskMemFree, as it does a mix format.
				auto *copy = static_cast< WAVEFORMATEX * >(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
				if (copy) {
					*copy = format;
				}
				res.micFormat = copy;
				micFormat = InputSampleFormat::Int16;
				exclusive = true;
				qWarning("WASAPIInput: Successfully opened exclusive mode");
			}
		}
	}
	if (!exclusive) {
		if (settings.exclusive_input) {
			qWarning("WASAPIInput: Failed to open exclusive mode.");
		}
		// checkMixFormat supplies the device mix format together with its sample format; in shared
		// mode a buffer duration of 0 leaves the size to the audio engine.
		WAVEFORMATEXTENSIBLE *extensible = nullptr;
		int sampleFormat = 0;
		if (!WASAPISystem::checkMixFormat("WASAPIInput", "Mic", res.micClient.get(), &res.micFormat, &extensible,
		                                  &sampleFormat)) {
			return;
		}
		micFormat = static_cast< InputSampleFormat >(sampleFormat);
		hr =
		    res.micClient->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 0, 0, res.micFormat);
		if (FAILED(hr)) {
			qWarning("WASAPIInput: Mic Initialize failed: hr=0x%08lx", hex(hr));
			// Raised in a process-wide flag and a user message, not only the log, because the user
			// must change the operating system's microphone settings.
			if (hr == E_ACCESSDENIED) {
				WASAPISystem::microphoneAccessDenied().store(true);
				WASAPISystem::postMessage(QCoreApplication::translate(
				    "WASAPIInput", "Access to the microphone was denied. Please check that your operating system's "
				                   "microphone settings allow Palvor to use the microphone."));
			}
			return;
		}
	}

	qWarning("WASAPIInput: Mic Stream format %d", static_cast< int >(micFormat));
	REFERENCE_TIME latency = 0;
	UINT32 bufferFrames = 0;
	res.micClient->GetStreamLatency(&latency);
	res.micClient->GetBufferSize(&bufferFrames);
	qWarning("WASAPIInput: Stream Latency %lld (%d)", static_cast< long long >(latency),
	         static_cast< int >(bufferFrames));

	if (!startCaptureStream(*res.micClient, &res.micCapture, event, "Mic", "mic")) {
		return;
	}
	micChannels = res.micFormat->nChannels;
	micFrequency = res.micFormat->nSamplesPerSec;

	if (doEcho) {
		hr = res.echoDevice->ActivateAudioClient(&res.echoClient);
		if (FAILED(hr)) {
			qWarning("WASAPIInput: Activate Echo AudioClient failed: hr=0x%08lx", hex(hr));
			return;
		}
		WAVEFORMATEXTENSIBLE *extensible = nullptr;
		int sampleFormat = 0;
		if (!WASAPISystem::checkMixFormat("WASAPIInput", "Echo", res.echoClient.get(), &res.echoFormat, &extensible,
		                                  &sampleFormat)) {
			return;
		}
		echoFormat = static_cast< InputSampleFormat >(sampleFormat);
		hr = res.echoClient->Initialize(AUDCLNT_SHAREMODE_SHARED,
		                                AUDCLNT_STREAMFLAGS_LOOPBACK | AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 0, 0,
		                                res.echoFormat);
		if (FAILED(hr)) {
			qWarning("WASAPIInput: Echo Initialize failed: hr=0x%08lx", hex(hr));
			return;
		}
		res.echoClient->GetBufferSize(&bufferFrames);
		if (!startCaptureStream(*res.echoClient, &res.echoCapture, event, "Echo", "Echo")) {
			return;
		}
		qWarning("WASAPIInput: Echo Stream format %d", static_cast< int >(echoFormat));
		echoChannels = res.echoFormat->nChannels;
		echoFrequency = res.echoFormat->nSamplesPerSec;
	}

	// Runs only after the mic and, when enabled, the echo channel counts, frequencies and sample
	// formats above are set.
	initializeMixer();

	// Grown only when a packet is larger than every one before, so the steady state allocates
	// nothing.
	std::vector< char > micBuffer(static_cast< std::size_t >(micLength / 2 * micChannels) *
	                              (micFormat == InputSampleFormat::Float32 ? 4 : 2));
	std::vector< char > echoBuffer;

	// Grows the buffer but never shrinks it, then copies the packet to its start; callers pass the
	// frame count separately, so stale bytes past it are never read.
	auto copyPacket = [](std::vector< char > &buffer, const BYTE *data, std::size_t bytes) {
		if (buffer.size() < bytes) {
			buffer.resize(bytes);
		}
		std::memcpy(buffer.data(), data, bytes);
	};

	if (exclusive) {
		while (bRunning.load()) {
			BYTE *data = nullptr;
			UINT32 frames = 0;
			DWORD flags = 0;
			hr = res.micCapture->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
			// AUDCLNT_S_BUFFER_EMPTY is a success code meaning nothing is ready, so it goes
			// straight to the wait; any failure ends the thread.
			if (hr != AUDCLNT_S_BUFFER_EMPTY) {
				if (FAILED(hr)) {
					break;
				}
				// Exclusive mode only ever opens 16-bit PCM, hence 2 bytes per sample: 480 stereo
				// frames copy 1920 bytes.
				copyPacket(micBuffer, data, static_cast< std::size_t >(frames) * micChannels * 2);
				hr = res.micCapture->ReleaseBuffer(frames);
				if (FAILED(hr)) {
					break;
				}
				addMic(micBuffer.data(), frames);
			}
			event.Wait(100);
		}
		return;
	}

	const std::size_t micSampleBytes = micFormat == InputSampleFormat::Float32 ? 4 : 2;
	const std::size_t echoSampleBytes = echoFormat == InputSampleFormat::Float32 ? 4 : 2;
	while (bRunning.load()) {
		UINT32 micPacket = 0;
		UINT32 echoPacket = 0;
		hr = res.micCapture->GetNextPacketSize(&micPacket);
		// The echo stream is queried only when enabled; otherwise echoPacket stays 0 and the drain
		// reads the mic alone.
		if (SUCCEEDED(hr) && doEcho) {
			hr = res.echoCapture->GetNextPacketSize(&echoPacket);
		}
		if (FAILED(hr)) {
			qWarning("WASAPIInput: GetNextPacketSize failed: hr=0x%08lx", hex(hr));
			return;
		}
		// Drains every ready packet before waiting again, taking an echo packet whenever one is
		// pending and a mic packet only when the echo stream is empty.
		while ((micPacket > 0 || echoPacket > 0) && bRunning.load()) {
			const bool echoFirst = echoPacket > 0;
			IAudioCaptureClient *capture = echoFirst ? res.echoCapture.get() : res.micCapture.get();
			BYTE *data = nullptr;
			UINT32 frames = 0;
			DWORD flags = 0;
			hr = capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
			if (FAILED(hr)) {
				qWarning("WASAPIInput: GetBuffer failed: hr=0x%08lx", hex(hr));
				return;
			}
			std::vector< char > &buffer = echoFirst ? echoBuffer : micBuffer;
			const std::size_t bytes = static_cast< std::size_t >(frames) *
			                          (echoFirst ? echoChannels * echoSampleBytes : micChannels * micSampleBytes);
			// Silent or null packets become zeros of the same byte length, so the pipeline still
			// receives frames for that span.
			if (data && (flags & AUDCLNT_BUFFERFLAGS_SILENT) == 0) {
				copyPacket(buffer, data, bytes);
			} else {
				if (buffer.size() < bytes) {
					buffer.resize(bytes);
				}
				std::memset(buffer.data(), 0, bytes);
			}
			// The device buffer is released before addMic or addEcho runs, so processing works on
			// the copy.
			hr = capture->ReleaseBuffer(frames);
			if (FAILED(hr)) {
				qWarning("WASAPIInput: ReleaseBuffer failed: hr=0x%08lx", hex(hr));
				return;
			}
			if (echoFirst) {
				addEcho(buffer.data(), frames);
			} else {
				addMic(buffer.data(), frames);
			}
			hr = res.micCapture->GetNextPacketSize(&micPacket);
			if (SUCCEEDED(hr) && doEcho) {
				hr = res.echoCapture->GetNextPacketSize(&echoPacket);
			}
			if (FAILED(hr)) {
				qWarning("WASAPIInput: GetNextPacketSize failed: hr=0x%08lx", hex(hr));
				return;
			}
		}
		if (!bRunning.load()) {
			break;
		}
		// Without an event, the timeout still brings the loop back to re-check bRunning every 2 s.
		event.Wait(2000);
	}
}

#include "moc_WASAPIInput.cpp"
