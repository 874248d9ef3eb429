// The channel registry under the shapes a hostile server can send: a flood of sibling channels and
// a chain of nested ones, each built and torn down again.
//
// The reference does the least any registry of QObjects must do per channel: allocate a QObject
// held by a counted reference, insert it into a hash by id and append it to a list, and free it all
// again. "ratio_vs_reference" is the model's time per channel divided by the reference's time per
// element at the same count; it stays flat as the count grows when no step is quadratic.

#include "model/Channel.h"

#include <benchmark/benchmark.h>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <chrono>
#include <cstdint>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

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

/// The two rounds alternate, so that both see the same state of the machine.
template < bool Nested > void runChannels(benchmark::State &state) {
	const int count = static_cast< int >(state.range(0));
	double model = 0;
	double reference = 0;
	for (auto _ : state) {
		const auto start = Clock::now();
		modelRound< Nested >(count);
		const auto middle = Clock::now();
		state.PauseTiming();
		referenceRound(count);
		const auto end = Clock::now();
		state.ResumeTiming();
		model += std::chrono::duration< double, std::nano >(middle - start).count();
		reference += std::chrono::duration< double, std::nano >(end - middle).count();
	}
	state.counters["ratio_vs_reference"] = model / reference;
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

BENCHMARK_MAIN();
