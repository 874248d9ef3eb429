// Finding the channel that a link's path names (`MainWindow::moveToDesiredChannel`, run after every
// session start), against a root with 2,000 channels. The link comes from outside and may be long:
// here it has n parts, and the channel it names is one whose own name holds n - 1 slashes, so that
// the walk joins every part before it matches.
//
// - "ratio_vs_split": the walk's time for a path of 10,000 parts divided by the time of splitting
//   the same path at its slashes and lower-casing every part, the least any walk must do.
// - "scaling_10k_vs_1k": the walk's time per part for 10,000 parts divided by that for 1,000: near
//   1 when linear in the path's length, near 10 when quadratic.

#include "WindowBenchmarkMain.h"
#include "model/Channel.h"
#include "model/ModelLifetime.h"
#include "model/UserModel.h"
#include "settings/GlobalState.h"
#include "support/KeepFreedMemory.h"
#include "support/RatioReporter.h"
#include "support/ThreadCpuClock.h"
#include "ui/main/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QtCore/QStringList>

#include <chrono>

namespace {

// The thread's CPU time: a busy machine's other work does not count for either side.
using Clock = ThreadCpuClock;

constexpr int kSiblings = 2000;

double nanoseconds(Clock::time_point from, Clock::time_point to) {
	return std::chrono::duration< double, std::nano >(to - from).count();
}

struct WalkTimes {
	double walk = 0;
	double split = 0;
};

/// "Part/Part/…" of parts names.
QString slashedName(int parts) {
	QStringList names;
	for (int i = 0; i < parts; ++i) {
		names << QStringLiteral("Part");
	}
	return names.join(QLatin1Char('/'));
}

/// A few walks of a path of parts parts in a fresh window (the build is not timed).
WalkTimes walkRound(int parts) {
	constexpr int kWalks = 3;
	MainWindow window;
	g_globalState->mainWindow = &window;
	Channel *root = Channel::get(0);
	for (int id = 1; id < kSiblings; ++id) {
		window.userModel->addChannel(id, root, QStringLiteral("Channel %1").arg(id, 5, 10, QLatin1Char('0')));
	}
	window.userModel->addChannel(kSiblings, root, slashedName(parts));
	window.desiredChannel = QLatin1Char('/') + slashedName(parts);

	WalkTimes times;
	for (int i = 0; i < kWalks; ++i) {
		const auto start = Clock::now();
		window.moveToDesiredChannel();
		const auto middle = Clock::now();
		int characters = 0;
		for (const QString &part : window.desiredChannel.split(QLatin1Char('/'))) {
			characters += part.toLower().size();
		}
		const auto end = Clock::now();
		benchmark::DoNotOptimize(characters);
		times.walk += nanoseconds(start, middle);
		times.split += nanoseconds(middle, end);
	}
	g_globalState->mainWindow = nullptr;
	return times;
}

void BM_DesiredChannelPath(benchmark::State &state) {
	walkRound(1000);
	WalkTimes small;
	WalkTimes large;
	for (auto _ : state) {
		// One window at a time: each holds the root channel.
		const WalkTimes s = walkRound(1000);
		const WalkTimes l = walkRound(10000);
		small.walk += s.walk;
		small.split += s.split;
		large.walk += l.walk;
		large.split += l.split;
		ModelLifetime::deleteReleased();
	}
	state.counters["ratio_vs_split"] = large.walk / large.split;
	state.counters["scaling_10k_vs_1k"] = (large.walk / 10000.0) / (small.walk / 1000.0);
}

BENCHMARK(BM_DesiredChannelPath)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
	keepFreedMemory();
	RatioReporter reporter("A link's channel path walked against 2,000 channels (MainWindow::moveToDesiredChannel):\n"
	                       "10,000 parts as a ratio of splitting and lower-casing the same path, and the time per\n"
	                       "part for 10,000 parts against 1,000 (aim: near 1, linear):\n",
	                       {{"ratio_vs_split", "vs split"}, {"scaling_10k_vs_1k", "10k vs 1k parts"}});
	return runWindowBenchmarks(argc, argv, reporter, BenchmarkLog::KeepsLines);
}
