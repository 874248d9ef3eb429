// The channel registry under the shapes a hostile server can send: a flood of sibling channels and
// a chain of nested ones, each built and torn down again.
//
// The reference does the least any registry of QObjects must do per channel: allocate a QObject
// held by a counted reference, insert it into a hash by id and append it to a list, and free it all
// again. "ratio_vs_reference" is the model's time per channel divided by the reference's time per
// element at the same count (the median over the rounds); it stays flat as the count grows when no
// step is quadratic.

#include "model/Channel.h"
#include "support/Median.h"
#include "support/RatioReporter.h"
#include "support/ThreadCpuClock.h"

#include <benchmark/benchmark.h>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The thread's CPU time: a busy machine's other work does not count for either side.
using Clock = ThreadCpuClock;

/// One round of the reference: count QObjects under counted references, hashed by id and listed.
void referenceRound(int count) {
	QHash< int, std::shared_ptr< QObject > > registry;
	QList< QObject * > children;
	for (int i = 0; i < count; ++i) {
		auto object = std::make_shared< QObject >();
		children << object.get();
		registry.insert(i + 1, std::move(object));
	}
	benchmark::DoNotOptimize(children.size());
}

/// One round of the model: count channels below a root, side by side or each below the last, then
/// the root's destruction with all of them.
template < bool Nested > void modelRound(int count) {
	Channel *root = Channel::add(0, QStringLiteral("Root"));
	Channel *below = root;
	for (int i = 0; i < count; ++i) {
		Channel *channel = Channel::add(i + 1, QStringLiteral("c"));
		below->addChannel(channel);
		if (Nested) {
			below = channel;
		}
	}
	Channel::destroy(root);
}

/// Nanoseconds of one call of round.
template < typename Round > double timed(Round round) {
	const auto start = Clock::now();
	round();
	return std::chrono::duration< double, std::nano >(Clock::now() - start).count();
}

/// The two rounds alternate, each going first every other time, so that both see the same state
/// of the machine; the median of the pairs' ratios is reported, so that rounds disturbed by other
/// work on a busy machine do not move it.
template < bool Nested > void runChannels(benchmark::State &state) {
	const int count = static_cast< int >(state.range(0));
	// One untimed pair first: the allocator comes from the round before, of another shape.
	modelRound< Nested >(count);
	referenceRound(count);
	std::vector< double > ratios;
	bool modelFirst = true;
	for (auto _ : state) {
		double model = 0;
		double reference = 0;
		if (modelFirst) {
			model = timed([count] { modelRound< Nested >(count); });
			reference = timed([count] { referenceRound(count); });
		} else {
			reference = timed([count] { referenceRound(count); });
			model = timed([count] { modelRound< Nested >(count); });
		}
		modelFirst = !modelFirst;
		ratios.push_back(model / reference);
	}
	state.counters["ratio_vs_reference"] = median(ratios);
}

void BM_ChannelFlood(benchmark::State &state) {
	runChannels< false >(state);
}

void BM_ChannelChain(benchmark::State &state) {
	runChannels< true >(state);
}

BENCHMARK(BM_ChannelFlood)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelChain)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	RatioReporter reporter("Channel registry: channels registered, hung below a root (side by side or each below\n"
	                       "the last) and destroyed again, per channel, as a ratio of QObjects under counted\n"
	                       "references hashed by id and listed (aim: at most 3 at every count):\n",
	                       {{"ratio_vs_reference", "vs reference"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return reporter.failed() ? 1 : 0;
}
