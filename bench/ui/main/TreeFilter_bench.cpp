// The user tree view's channel filter after a row change, over a chain of channels each below the
// last (a server decides how deep its channels nest), with one user at the bottom.
//
// A change of any row makes the view apply the filter to the whole tree once the event loop turns.
// - "ratio_vs_walk": the time of that pass at depth 10,000 divided by the time of a plain walk over
//   the same rows through the model's indexes, the least any pass over the tree must do.
// - "scaling_10k_vs_1k": the pass's time per channel at depth 10,000 divided by that at depth 1,000:
//   near 1 when the pass is linear in the depth, near 10 when it is quadratic.

#include "WindowBenchmarkMain.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/ModelLifetime.h"
#include "model/UserModel.h"
#include "settings/GlobalState.h"
#include "support/KeepFreedMemory.h"
#include "support/RatioReporter.h"
#include "support/ThreadCpuClock.h"
#include "ui/main/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <chrono>

namespace {

// The thread's CPU time: a busy machine's other work does not count for either side.
using Clock = ThreadCpuClock;

double nanoseconds(Clock::time_point from, Clock::time_point to) {
	return std::chrono::duration< double, std::nano >(to - from).count();
}

struct PassTimes {
	double pass = 0;
	double walk = 0;
};

/// A window whose tree is a chain of depth channels; the filter hides empty channels.
class ChainWindow {
public:
	explicit ChainWindow(int depth) {
		Settings &settings = g_globalState->settings;
		settings.filter_active = true;
		settings.filter_hides_empty_channel = true;
		settings.channel_expansion_mode = Settings::ChannelExpansionMode::NoChannels;
		g_globalState->mainWindow = &m_window;
		UserModel *model = m_window.userModel;
		Channel *below = Channel::get(0);
		for (int id = 1; id <= depth; ++id) {
			below = model->addChannel(id, below, QStringLiteral("Level"));
		}
		m_bottom = below;
		model->moveUser(model->addUser(1, QStringLiteral("Alev")), m_bottom);
		// The first pass applies the filter; the measured ones find nothing to change.
		QCoreApplication::sendPostedEvents();
	}
	~ChainWindow() { g_globalState->mainWindow = nullptr; }

	/// One row change and the pass it brings.
	double pass() {
		const auto start = Clock::now();
		m_window.userModel->forceVisualUpdate(m_bottom);
		QCoreApplication::sendPostedEvents();
		return nanoseconds(start, Clock::now());
	}

	/// Every row reached through the model's indexes, parent by parent.
	double walk() const {
		const UserModel *model = m_window.userModel;
		const auto start = Clock::now();
		int rows = 0;
		QModelIndex at = model->index(0, 0);
		while (at.isValid()) {
			++rows;
			QModelIndex next;
			for (int row = 0; row < model->rowCount(at); ++row) {
				const QModelIndex child = model->index(row, 0, at);
				if (model->getUser(child) == nullptr) {
					next = child;
				}
			}
			at = next;
		}
		benchmark::DoNotOptimize(rows);
		return nanoseconds(start, Clock::now());
	}

private:
	MainWindow m_window;
	Channel *m_bottom = nullptr;
};

/// A few passes over a fresh chain of that depth (the build is not timed).
PassTimes chainRound(int depth) {
	constexpr int kPasses = 3;
	ChainWindow chain(depth);
	PassTimes times;
	for (int i = 0; i < kPasses; ++i) {
		times.pass += chain.pass();
		times.walk += chain.walk();
	}
	return times;
}

void BM_FilterPassOverAChain(benchmark::State &state) {
	PassTimes small;
	PassTimes large;
	for (auto _ : state) {
		// One window at a time: each holds the root channel. The rounds alternate, so that both
		// see the same state of the machine.
		const PassTimes s = chainRound(1000);
		const PassTimes l = chainRound(10000);
		small.pass += s.pass;
		small.walk += s.walk;
		large.pass += l.pass;
		large.walk += l.walk;
		ModelLifetime::deleteReleased();
	}
	state.counters["ratio_vs_walk"] = large.pass / large.walk;
	state.counters["scaling_10k_vs_1k"] = (large.pass / 10000.0) / (small.pass / 1000.0);
}

BENCHMARK(BM_FilterPassOverAChain)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
	keepFreedMemory();
	RatioReporter reporter("The tree view's channel filter after one row change, over a chain of channels: the\n"
	                       "pass at depth 10,000 as a ratio of a plain walk over the same rows, and its time\n"
	                       "per channel at depth 10,000 against depth 1,000 (aim: near 1, linear):\n",
	                       {{"ratio_vs_walk", "vs plain walk"}, {"scaling_10k_vs_1k", "10k vs 1k deep"}});
	return runWindowBenchmarks(argc, argv, reporter, BenchmarkLog::KeepsLines);
}
