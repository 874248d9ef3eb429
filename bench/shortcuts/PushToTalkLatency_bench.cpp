// From a push-to-talk key press, injected where the input reader hands keys to the shortcut
// engine, to the first voice packet the capture engine hands on for sending; as a ratio of the
// 10 ms frame length (the floor: a press waits for the next frame).
//
// The path measured: the engine's queue and thread, the action's queued signal to the GUI thread,
// the push-to-talk count there (as the main window's handler keeps it), then the next captured
// frame: judged as speech, encoded with Opus (one frame per packet) and handed on. The microphone
// is fed a 48 kHz tone in real time, one 10 ms frame every 10 ms, on a thread of its own.

#include "audio/AudioInput.h"
#include "audio/AudioInputServices.h"
#include "core/Timer.h"
#include "settings/GlobalState.h"
#include "settings/InputTypes.h"
#include "shortcuts/GlobalShortcut.h"
#include "shortcuts/GlobalShortcutWin.h"
#include "support/RatioReporter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr quint16 kPushToTalkKey = 0x43; // F9
constexpr double kFrameMicroseconds = 10000.0;

/// Where the first packet after a press is noted.
class PacketClock : public AudioInputServices {
public:
	void sendToLocalLoop(const Palvor::Protocol::AudioPacketData &) override {
		const std::uint64_t now = monotonicMicroseconds();
		std::uint64_t expected = 0;
		firstPacket.compare_exchange_strong(expected, now);
		lastPacket = now;
	}
	std::atomic< std::uint64_t > firstPacket{0};
	std::atomic< std::uint64_t > lastPacket{0};
};

class FedInput : public AudioInput {
public:
	FedInput() {
		micFrequency = 48000;
		micChannels = 1;
		micFormat = InputSampleFormat::Float32;
		initializeMixer();
	}
	~FedInput() override { requestStop(); }
	void feed(const float *samples) { addMic(samples, 480); }
};

void spinFor(std::chrono::milliseconds span) {
	const auto end = Clock::now() + span;
	while (Clock::now() < end) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
}

void BM_PushToTalkKeyToFirstPacket(benchmark::State &state) {
	QTemporaryDir data;
	qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
	GlobalState global;
	g_globalState = &global;
	Settings &settings = global.settings;
	settings.transmit_mode = Settings::AudioTransmit::PushToTalk;
	settings.loopMode = Settings::LoopMode::Local;
	settings.frames_per_packet = 1;
	settings.double_push_delay = 0;
	settings.noise_cancel_mode = Settings::NoiseCancelMode::Off;
	Shortcut pushToTalk;
	pushToTalk.index = 1;
	pushToTalk.buttons = {QVariant::fromValue(InputKeyboard(false, kPushToTalkKey))};
	settings.shortcuts = {pushToTalk};
	global.publishSettings();

	GlobalShortcutEngine::setFactory([] {
		GlobalShortcutWin::Config config;
		config.services.bindings = [] { return g_globalState->settings.shortcuts; };
		return new GlobalShortcutWin(config);
	});
	auto action = std::make_unique< GlobalShortcut >(nullptr, 1, QStringLiteral("Push-to-Talk"));
	QObject::connect(action.get(), &GlobalShortcut::triggered, action.get(), [](bool down, const QVariant &) {
		if (down) {
			++g_globalState->pushToTalkCount;
		} else if (g_globalState->pushToTalkCount > 0) {
			--g_globalState->pushToTalkCount;
		}
	});
	auto *engine = static_cast< GlobalShortcutWin * >(GlobalShortcutEngine::engine);

	auto clock = std::make_shared< PacketClock >();
	FedInput input;
	input.setServices(clock);
	std::atomic_bool feeding{true};
	std::thread feeder([&input, &feeding] {
		std::vector< float > frame(480);
		std::uint64_t n = 0;
		auto next = Clock::now();
		while (feeding.load()) {
			for (float &sample : frame) {
				sample = static_cast< float >(0.3 * std::sin(2 * M_PI * 440.0 * static_cast< double >(n++) / 48000.0));
			}
			input.feed(frame.data());
			next += std::chrono::milliseconds(10);
			std::this_thread::sleep_until(next);
		}
	});
	spinFor(std::chrono::milliseconds(200));

	std::vector< double > latencies;
	for (auto _ : state) {
		latencies.clear();
		for (int press = 0; press < 200; ++press) {
			// The previous transmission has ended: no packet for 50 ms. Presses fall at every point
			// of a frame.
			while (monotonicMicroseconds() - clock->lastPacket.load() < 50000) {
				spinFor(std::chrono::milliseconds(5));
			}
			spinFor(std::chrono::milliseconds(1 + press % 10));
			clock->firstPacket = 0;
			const std::uint64_t pressed = monotonicMicroseconds();
			RawKeyboard key;
			key.makeCode = kPushToTalkKey;
			engine->handleKeyboard(key);
			const auto deadline = Clock::now() + std::chrono::seconds(1);
			while (clock->firstPacket.load() == 0 && Clock::now() < deadline) {
				QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
			}
			const std::uint64_t sent = clock->firstPacket.load();
			key.flags = RI_KEY_BREAK;
			engine->handleKeyboard(key);
			if (sent == 0) {
				state.SkipWithError("no voice packet followed a press");
				break;
			}
			latencies.push_back(static_cast< double >(sent - pressed));
		}
	}
	feeding = false;
	feeder.join();
	action.reset();
	GlobalShortcutEngine::setFactory(nullptr);
	g_globalState = nullptr;
	if (latencies.empty()) {
		return;
	}
	std::sort(latencies.begin(), latencies.end());
	const double median = latencies[latencies.size() / 2];
	const double p99 = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
	state.counters["median_vs_frame"] = median / kFrameMicroseconds;
	state.counters["p99_vs_frame"] = p99 / kFrameMicroseconds;
}

} // namespace

BENCHMARK(BM_PushToTalkKeyToFirstPacket)->Iterations(1)->Unit(benchmark::kMillisecond);

void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message) {
	if (type != QtDebugMsg && type != QtInfoMsg) {
		fprintf(stderr, "%s\n", qPrintable(message));
	}
}

int main(int argc, char **argv) {
	qInstallMessageHandler(&quietDebug);
	qputenv("QT_QPA_PLATFORM", "offscreen");
	QApplication application(argc, argv);
	benchmark::Initialize(&argc, argv);
	RatioReporter reporter("Push-to-talk key press to the first voice packet handed on, over 200 presses,\n"
	                       "as a ratio of the 10 ms frame length:\n",
	                       {{"median_vs_frame", "median vs frame"}, {"p99_vs_frame", "99th percentile vs frame"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return reporter.failed() ? 1 : 0;
}
