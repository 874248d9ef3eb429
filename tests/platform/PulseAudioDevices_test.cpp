// Runs the device layer against a PulseAudio server that the test starts for itself (a private
// runtime folder, a null sink at 48 kHz, no idle exit), and stops it again.

#include "TempEnvironment.h"
#include "platform/AudioDeviceApi.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Polls every 20 ms until the condition holds or time runs out. It then checks once more, so a
// condition that became true during the last sleep still counts.
bool waitUntil(const std::function< bool() > &condition, int milliseconds) {
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
	while (std::chrono::steady_clock::now() < end) {
		if (condition()) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return condition();
}

/// Remembers the notifications it receives (they arrive on the server connection's thread).
class RecordingNotifications : public IMMNotificationClient {
public:
	HRESULT OnDeviceStateChanged(const QString &id, DWORD state) override {
		return add(QStringLiteral("state %1 %2").arg(id).arg(state));
	}
	HRESULT OnDeviceAdded(const QString &id) override { return add(QStringLiteral("added ") + id); }
	HRESULT OnDeviceRemoved(const QString &id) override { return add(QStringLiteral("removed ") + id); }
	HRESULT OnDefaultDeviceChanged(EDataFlow flow, ERole role, const QString &id) override {
		return add(QStringLiteral("default %1 %2 %3").arg(flow).arg(role).arg(id));
	}
	HRESULT OnPropertyValueChanged(const QString &id, const PROPERTYKEY &) override {
		return add(QStringLiteral("property ") + id);
	}
	// Matches a whole recorded line, so callers pass exactly the text that add formats.
	bool has(const QString &event) {
		std::lock_guard< std::mutex > lock(m_mutex);
		return m_events.contains(event);
	}

private:
	// Appends one formatted line under the lock and answers S_OK. The lock is needed because has
	// runs on the test thread while the callbacks run on the connection's thread.
	HRESULT add(const QString &event) {
		std::lock_guard< std::mutex > lock(m_mutex);
		m_events << event;
		return S_OK;
	}
	std::mutex m_mutex;
	QStringList m_events;
};

class PulseAudioServer : public ::testing::Test {
protected:
	// Skips rather than fails when the daemon is not installed, does not start, or does not answer
	// pactl info within ten seconds. It also points PULSE_SERVER and DRENOT_AUDIO_DEVICES at the
	// private server.
	void SetUp() override {
		const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
		if (daemon.isEmpty()) {
			GTEST_SKIP() << "the PulseAudio daemon (Debian package pulseaudio) is not installed";
		}
		const QString runtime = env.path(QStringLiteral("runtime"));
		QDir().mkpath(runtime + QStringLiteral("/pulse"));
		QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
		QFile script(env.path(QStringLiteral("server.pa")));
		ASSERT_TRUE(script.open(QIODevice::WriteOnly));
		script.write("load-module module-native-protocol-unix\n"
		             "load-module module-null-sink sink_name=drenot_null rate=48000 "
		             "sink_properties=device.description=DrenotNull\n"
		             "set-default-sink drenot_null\n");
		script.close();
		socket = runtime + QStringLiteral("/pulse/native");
		env.set("XDG_RUNTIME_DIR", runtime.toUtf8());
		env.set("PULSE_RUNTIME_PATH", (runtime + QStringLiteral("/pulse")).toUtf8());
		env.set("PULSE_SERVER", ("unix:" + socket).toUtf8());
		env.set("DRENOT_AUDIO_DEVICES", "pulse");

		// The daemon's log goes to a file: a full pipe would stall the daemon.
		logFile = env.path(QStringLiteral("server.log"));
		server.setProcessChannelMode(QProcess::MergedChannels);
		server.setStandardOutputFile(logFile);
		// -n loads no default script, so only the modules in server.pa exist. --exit-idle-time=-1
		// keeps the daemon alive between the test's connections.
		server.start(daemon,
		             {QStringLiteral("-n"), QStringLiteral("-F"), script.fileName(), QStringLiteral("--daemonize=no"),
		              QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--log-target=stderr")});
		if (!server.waitForStarted(5000)) {
			GTEST_SKIP() << "the PulseAudio daemon did not start: " << server.errorString().toStdString();
		}
		// The server counts as ready when its process still runs, the socket file exists and pactl
		// info exits with 0.
		const bool answers = waitUntil(
		    [&] {
			    return server.state() == QProcess::Running && QFile::exists(socket) &&
			           pactl({QStringLiteral("info")}) == 0;
		    },
		    10000);
		if (!answers) {
			QFile log(logFile);
			log.open(QIODevice::ReadOnly);
			// Only the last 2000 bytes of the daemon's log go into the skip message.
			GTEST_SKIP() << "the PulseAudio daemon does not answer: " << log.readAll().right(2000).toStdString();
		}
	}
	void TearDown() override {
		// terminate asks the daemon to quit. If it has not finished within five seconds, it is
		// killed and waited for once more.
		if (server.state() != QProcess::NotRunning) {
			server.terminate();
			if (!server.waitForFinished(5000)) {
				server.kill();
				server.waitForFinished(2000);
			}
		}
	}
	// Returns pactl's exit code. It returns -1 when pactl did not exit normally, or did not finish
	// within five seconds, in which case it is killed.
	int pactl(const QStringList &arguments) {
		QProcess p;
		p.start(QStringLiteral("pactl"), arguments);
		if (!p.waitForFinished(5000)) {
			p.kill();
			p.waitForFinished(1000);
			return -1;
		}
		return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
	}

	TempEnvironment env;
	QProcess server;
	QString socket;
	QString logFile;
};

TEST_F(PulseAudioServer, ListsPlaysIntoTheNullSinkAndHearsNewSinks) {
	std::shared_ptr< IMMDeviceEnumerator > enumerator;
	ASSERT_EQ(createDeviceEnumerator(&enumerator), S_OK);
	ASSERT_TRUE(enumerator);

	// Device lists: the sink is a render endpoint with its description; its monitor is no microphone.
	std::vector< std::shared_ptr< IMMDevice > > sinks;
	ASSERT_EQ(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &sinks), S_OK);
	// Only the null sink exists. Its monitor must not be listed as a capture device, which is why
	// sources ends up empty.
	ASSERT_EQ(sinks.size(), 1u);
	QString id;
	sinks[0]->GetId(&id);
	EXPECT_EQ(id, QStringLiteral("drenot_null"));
	std::shared_ptr< IPropertyStore > store;
	ASSERT_EQ(sinks[0]->OpenPropertyStore(&store), S_OK);
	QVariant name;
	store->GetValue(PKEY_Device_FriendlyName, &name);
	EXPECT_EQ(name.toString(), QStringLiteral("DrenotNull"));
	std::vector< std::shared_ptr< IMMDevice > > sources;
	ASSERT_EQ(enumerator->EnumAudioEndpoints(eCapture, DEVICE_STATE_ACTIVE, &sources), S_OK);
	EXPECT_TRUE(sources.empty());

	std::shared_ptr< IMMDevice > speakers;
	// The communications default is the null sink, which the server script made the default sink.
	ASSERT_EQ(enumerator->GetDefaultAudioEndpoint(eRender, eCommunications, &speakers), S_OK);
	speakers->GetId(&id);
	EXPECT_EQ(id, QStringLiteral("drenot_null"));

	// Play a tone into the sink and read it back through the sink's monitor.
	std::shared_ptr< IAudioClient > render;
	std::shared_ptr< IAudioClient > loopback;
	ASSERT_EQ(speakers->ActivateAudioClient(&render), S_OK);
	ASSERT_EQ(speakers->ActivateAudioClient(&loopback), S_OK);
	WAVEFORMATEX *mix = nullptr;
	ASSERT_EQ(render->GetMixFormat(&mix), S_OK);
	EXPECT_EQ(mix->nSamplesPerSec, 48000u);
	EXPECT_EQ(mix->nChannels, 2);
	EXPECT_EQ(reinterpret_cast< WAVEFORMATEXTENSIBLE * >(mix)->dwChannelMask, 3u);
	// Exclusive mode is refused. Shared mode with a 400000 duration, which is 40 ms in WASAPI's
	// 100-nanosecond units, is accepted.
	EXPECT_EQ(render->Initialize(AUDCLNT_SHAREMODE_EXCLUSIVE, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 100000, 100000, mix),
	          AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED);
	ASSERT_EQ(render->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 400000, 0, mix), S_OK);
	// A second client on the same sink. The loopback flag makes it capture what the sink plays.
	ASSERT_EQ(loopback->Initialize(AUDCLNT_SHAREMODE_SHARED,
	                               AUDCLNT_STREAMFLAGS_LOOPBACK | AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 0, 0, mix),
	          S_OK);
	// The mix format is freed only after both clients were initialized with it.
	CoTaskMemFree(mix);
	AudioEvent renderEvent;
	AudioEvent captureEvent;
	render->SetEventHandle(&renderEvent);
	loopback->SetEventHandle(&captureEvent);
	std::shared_ptr< IAudioRenderClient > renderClient;
	std::shared_ptr< IAudioCaptureClient > captureClient;
	ASSERT_EQ(render->GetRenderClient(&renderClient), S_OK);
	ASSERT_EQ(loopback->GetCaptureClient(&captureClient), S_OK);
	UINT32 bufferFrames = 0;
	ASSERT_EQ(render->GetBufferSize(&bufferFrames), S_OK);
	ASSERT_GT(bufferFrames, 0u);
	ASSERT_EQ(loopback->Start(), S_OK);
	ASSERT_EQ(render->Start(), S_OK);

	float peak = 0.0f;
	std::uint64_t phase = 0;
	std::uint64_t captured = 0;
	// The null sink may take a second or more before its monitor delivers the first block.
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(8000);
	// The loop ends after eight seconds, or once more than 24000 frames (half a second at 48 kHz)
	// were captured with a peak above 0.45.
	while (std::chrono::steady_clock::now() < end && !(captured > 24000 && peak > 0.45f)) {
		UINT32 padding = 0;
		ASSERT_EQ(render->GetCurrentPadding(&padding), S_OK);
		// Only the free part of the render buffer, its size minus the frames still queued, is
		// filled on each pass.
		if (bufferFrames > padding) {
			const UINT32 frames = bufferFrames - padding;
			BYTE *data = nullptr;
			ASSERT_EQ(renderClient->GetBuffer(frames, &data), S_OK);
			auto *samples = reinterpret_cast< float * >(data);
			for (UINT32 i = 0; i < frames; ++i) {
				// A 440 Hz sine at amplitude 0.5 in both channels. phase counts frames across
				// passes, so the tone runs on without jumps between blocks.
				samples[2 * i] = samples[2 * i + 1] =
				    0.5f * std::sin(static_cast< float >(phase++) * 2.0f * 3.14159265f * 440.0f / 48000.0f);
			}
			ASSERT_EQ(renderClient->ReleaseBuffer(frames, 0), S_OK);
		}
		UINT32 packet = 0;
		ASSERT_EQ(captureClient->GetNextPacketSize(&packet), S_OK);
		// Drains every waiting packet. Each frame is read as two float samples, matching the two
		// channels of the mix format, and peak keeps their largest absolute value.
		while (packet > 0) {
			BYTE *data = nullptr;
			UINT32 frames = 0;
			DWORD flags = 0;
			ASSERT_EQ(captureClient->GetBuffer(&data, &frames, &flags, nullptr, nullptr), S_OK);
			const auto *samples = reinterpret_cast< const float * >(data);
			for (UINT32 i = 0; i < frames * 2; ++i) {
				peak = std::max(peak, std::fabs(samples[i]));
			}
			captured += frames;
			ASSERT_EQ(captureClient->ReleaseBuffer(frames), S_OK);
			ASSERT_EQ(captureClient->GetNextPacketSize(&packet), S_OK);
		}
		// Waits up to 10 ms for the capture event before the next pass.
		captureEvent.Wait(10);
	}
	EXPECT_GT(captured, 24000u);
	EXPECT_NEAR(peak, 0.5f, 0.05f);

	// Other clients' streams on the sink are its sessions, with a volume the layer can change.
	QProcess other;
	other.start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("--raw"),
	                                      QStringLiteral("--device=drenot_null"), QStringLiteral("/dev/zero")});
	ASSERT_TRUE(other.waitForStarted(5000));
	std::shared_ptr< IAudioSessionManager2 > manager;
	ASSERT_EQ(speakers->ActivateSessionManager(&manager), S_OK);
	std::vector< std::shared_ptr< IAudioSessionControl2 > > sessions;
	std::shared_ptr< IAudioSessionControl2 > otherSession;
	// The pacat stream may show up as a session only after a while, so the list is fetched again
	// on every poll until one session has pacat's process id. If none does, the expectation fails
	// and the volume part is left out.
	EXPECT_TRUE(waitUntil(
	    [&] {
		    manager->GetSessionEnumerator(&sessions);
		    for (const auto &session : sessions) {
			    DWORD pid = 0;
			    if (SUCCEEDED(session->GetProcessId(&pid)) && pid == static_cast< DWORD >(other.processId())) {
				    otherSession = session;
				    return true;
			    }
		    }
		    return false;
	    },
	    5000));
	if (otherSession) {
		std::shared_ptr< ISimpleAudioVolume > volume;
		ASSERT_EQ(otherSession->GetSimpleAudioVolume(&volume), S_OK);
		ASSERT_EQ(volume->SetMasterVolume(0.5f), S_OK);
		float level = 0.0f;
		ASSERT_EQ(volume->GetMasterVolume(&level), S_OK);
		EXPECT_NEAR(level, 0.5f, 0.01f);
	}
	// pacat plays /dev/zero without end, so it is killed rather than waited for.
	other.kill();
	other.waitForFinished(2000);

	// A new sink and a new default arrive as notifications.
	RecordingNotifications notifications;
	// From here on, add runs for server events on another thread, so every check polls has through
	// waitUntil.
	ASSERT_EQ(enumerator->RegisterEndpointNotificationCallback(&notifications), S_OK);
	ASSERT_EQ(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
	                 QStringLiteral("sink_name=drenot_second")}),
	          0);
	EXPECT_TRUE(waitUntil([&] { return notifications.has(QStringLiteral("added drenot_second")); }, 5000));
	ASSERT_EQ(pactl({QStringLiteral("set-default-sink"), QStringLiteral("drenot_second")}), 0);
	// Flow and role arrive as their integer enum values, formatted by add with arg.
	EXPECT_TRUE(waitUntil([&] { return notifications.has(QStringLiteral("default 0 2 drenot_second")); }, 5000));
	ASSERT_EQ(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &sinks), S_OK);
	EXPECT_EQ(sinks.size(), 2u);
	enumerator->UnregisterEndpointNotificationCallback(&notifications);

	render->Stop();
	loopback->Stop();
}

// Look-ups from several threads at once (the capture and playback threads and the GUI thread refresh
// the device list when they open a device) each see the whole list.
TEST_F(PulseAudioServer, LookUpsFromThreeThreadsAtOnceAllFindTheSink) {
	std::shared_ptr< IMMDeviceEnumerator > enumerator;
	ASSERT_EQ(createDeviceEnumerator(&enumerator), S_OK);
	ASSERT_TRUE(enumerator);
	constexpr int kLookUps = 60;
	std::atomic< int > misses{0};
	std::vector< std::thread > threads;
	for (int t = 0; t < 3; ++t) {
		threads.emplace_back([&enumerator, &misses] {
			for (int i = 0; i < kLookUps; ++i) {
				std::shared_ptr< IMMDevice > device;
				// Three threads each look the sink up 60 times at once. A failed call and an empty
				// device both count as a miss.
				if (enumerator->GetDevice(QStringLiteral("drenot_null"), &device) != S_OK || !device) {
					++misses;
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(misses.load(), 0) << "of " << 3 * kLookUps << " look-ups";
}

TEST(PulseAudioNoServer, NoEnumeratorWithoutAServer) {
	TempEnvironment env;
	env.set("DRENOT_AUDIO_DEVICES", "pulse");
	// No server listens at this socket path, so creating the enumerator must fail and leave it
	// empty.
	env.set("PULSE_SERVER", "unix:/nonexistent/drenot-test-socket");
	std::shared_ptr< IMMDeviceEnumerator > enumerator;
	EXPECT_TRUE(FAILED(createDeviceEnumerator(&enumerator)));
	EXPECT_FALSE(enumerator);
}

} // namespace
