// The GUI thread's work for the session start of a large server: 1,000 channel states and 5,000
// user states (see support/LargeServer.h), handed to the main window's dispatch one message at a
// time as the connection thread posts them, with the talking window made beside the main window as
// the program makes it (each arriving user connects to it).
//
// The reference is the parse alone of the same payloads into their message objects, in the same
// run. Times are the GUI thread's CPU time. "ratio_vs_parse" is the dispatch's time per message
// divided by the parse's time per message, "us_per_message" the dispatch's time per message in
// microseconds, both the medians over the rounds. "scaling_10k_vs_1k" compares the time per channel
// state of 10,000 channels below one parent with that of 1,000, each side's fastest round: near 1
// when each state costs the same however many came before, near 10 when the cost grows with the
// number of siblings.

#include "ProgramWindows.h"
#include "WindowBenchmarkMain.h"
#include "model/Channel.h"
#include "model/ModelLifetime.h"
#include "model/UserModel.h"
#include "net/ProtocolTypes.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "support/KeepFreedMemory.h"
#include "support/LargeServerPayloads.h"
#include "support/Median.h"
#include "support/RatioReporter.h"
#include "support/ThreadCpuClock.h"
#include "ui/main/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace {

// The thread's CPU time: a busy machine's other work does not count for either side.
using Clock = ThreadCpuClock;
using LargeServer::Payloads;
using Palvor::Protocol::TCPMessageType;

// The 1,000 sibling channels take a tenth of the 10,000; the parse about a thirtieth of the dispatch.
constexpr int kSmallRepeats = 4;
constexpr int kParseRepeats = 20;

/// Nanoseconds for handing every payload to a fresh window's dispatch.
double dispatchRound(const Payloads &payloads) {
	ProgramWindows windows(*g_globalState);
	MainWindow &window = *windows.window;
	const auto start = Clock::now();
	for (const auto &payload : payloads) {
		window.dispatchControlMessage(static_cast< unsigned int >(payload.first), payload.second);
	}
	// The work the messages left for the event loop (the tree's filter pass) counts too; the
	// session start comes as one burst, faster than the GUI thread takes it.
	QCoreApplication::sendPostedEvents();
	const auto end = Clock::now();
	benchmark::DoNotOptimize(window.userModel->rowCount());
	return std::chrono::duration< double, std::nano >(end - start).count();
}

/// Nanoseconds per round for the given number of rounds of handing every payload to a fresh
/// window's dispatch.
double dispatchRounds(const Payloads &payloads, int rounds) {
	double total = 0;
	for (int i = 0; i < rounds; ++i) {
		total += dispatchRound(payloads);
		ModelLifetime::deleteReleased();
	}
	return total / rounds;
}

/// Nanoseconds for parsing every payload into its message object.
double parseRound(const Payloads &payloads) {
	const auto start = Clock::now();
	for (const auto &payload : payloads) {
		if (payload.first == TCPMessageType::ChannelState) {
			PalvorProto::ChannelState m;
			benchmark::DoNotOptimize(m.ParseFromArray(payload.second.constData(), payload.second.size()));
		} else {
			PalvorProto::UserState m;
			benchmark::DoNotOptimize(m.ParseFromArray(payload.second.constData(), payload.second.size()));
		}
	}
	const auto end = Clock::now();
	return std::chrono::duration< double, std::nano >(end - start).count();
}

/// Nanoseconds per round of parseRound, repeated as often as it takes to last about as long as
/// one dispatch of the same payloads.
double parseRounds(const Payloads &payloads) {
	double total = 0;
	for (int i = 0; i < kParseRepeats; ++i) {
		total += parseRound(payloads);
	}
	return total / kParseRepeats;
}

void BM_InitialSynchronisation(benchmark::State &state) {
	const Payloads server = LargeServer::sessionStart();
	const Payloads small = LargeServer::flatChannels(1000);
	const Payloads large = LargeServer::flatChannels(10000);
	// One untimed round of each first: the first windows and rows set up what later ones reuse.
	dispatchRound(server);
	parseRound(server);
	dispatchRound(small);
	dispatchRound(large);
	std::vector< double > ratios;
	std::vector< double > perMessage;
	std::vector< double > smallTimes;
	std::vector< double > largeTimes;
	bool smallFirst = true;
	for (auto _ : state) {
		// Each round's figures, and the median of them: a busy machine disturbs single rounds. The
		// two sides of each ratio take turns at going first, and the short side is measured as
		// often as it takes to last about as long as the long one, so that a disturbance of the
		// machine weighs the same on both.
		double dispatch = 0;
		double parse = 0;
		if (smallFirst) {
			dispatch = dispatchRound(server);
			parse = parseRounds(server);
		} else {
			parse = parseRounds(server);
			dispatch = dispatchRound(server);
		}
		// The small side in halves before and after the large one: both see the machine as it was
		// around the large one's time.
		double smallTime = dispatchRounds(small, kSmallRepeats / 2);
		const double largeTime = dispatchRound(large);
		smallTime = (smallTime + dispatchRounds(small, kSmallRepeats / 2)) / 2;
		smallFirst = !smallFirst;
		ModelLifetime::deleteReleased();
		ratios.push_back(dispatch / parse);
		perMessage.push_back(dispatch / double(server.size()) / 1000.0);
		smallTimes.push_back(smallTime / double(small.size()));
		largeTimes.push_back(largeTime / double(large.size()));
	}
	state.counters["ratio_vs_parse"] = median(ratios);
	state.counters["us_per_message"] = median(perMessage);
	// Work on other cores slows the 10,000 channels, whose rows outgrow the caches, far more than
	// the 1,000 (by up to a half against a tenth in the same rounds of a loaded machine): each
	// side's fastest round, the one least disturbed, is the figure.
	state.counters["scaling_10k_vs_1k"] = *std::min_element(largeTimes.begin(), largeTimes.end()) /
	                                      *std::min_element(smallTimes.begin(), smallTimes.end());
}

BENCHMARK(BM_InitialSynchronisation)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

int main(int argc, char **argv) {
	keepFreedMemory();
	RatioReporter reporter("Session start of 1,000 channels and 5,000 users on the GUI thread, per message, as a\n"
	                       "ratio of the protobuf parse of the same payloads (with the time per message, aim: at\n"
	                       "most 20 us), and the time per channel state among 10,000 siblings against 1,000\n"
	                       "(aim: at most 1.2):\n",
	                       {{"ratio_vs_parse", "vs parse"},
	                        {"us_per_message", "us per message"},
	                        {"scaling_10k_vs_1k", "10k vs 1k siblings"}});
	return runWindowBenchmarks(argc, argv, reporter, BenchmarkLog::KeepsNone);
}
