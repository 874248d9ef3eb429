// The cost of one call of the plugin function table, made on the main thread (answered at once)
// and from a plugin's own thread (queued to the main thread's event loop and waited for).
//
// The call is freeMemory of an address the client never handed out: the whole way of a call, with
// the least work at its end. The reference is a bare call through a function pointer to a function
// doing that same work (one look-up in a hash of blocks), made on the same kind of thread.
// "ratio_vs_bare_call" is the table call's time divided by the reference's time.

#include "plugins/PluginAPI.h"
#include "support/RatioReporter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QHash>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using FreeFunction = palvor_error_t (*)(palvor_plugin_id_t, const void *);

QHash< const void *, int > referenceBlocks;

__attribute__((noinline)) palvor_error_t bareFreeMemory(palvor_plugin_id_t, const void *pointer) {
	return referenceBlocks.contains(pointer) ? PAPI_OK : PAPI_POINTER_NOT_REGISTERED;
}

/// Nanoseconds for count calls of function.
double timeCalls(FreeFunction function, int count) {
	static const int address = 0;
	const auto start = Clock::now();
	for (int i = 0; i < count; ++i) {
		benchmark::DoNotOptimize(function(1, &address));
	}
	return std::chrono::duration< double, std::nano >(Clock::now() - start).count();
}

/// The same on a thread of its own, while the main thread runs its event loop.
double timeCallsOnOwnThread(FreeFunction function, int count) {
	QEventLoop loop;
	double nanoseconds = 0;
	std::thread caller([&] {
		nanoseconds = timeCalls(function, count);
		QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
	});
	loop.exec();
	caller.join();
	return nanoseconds;
}

using Timing = double (*)(FreeFunction, int);

/// Times the table's freeMemory against the bare reference with timing, alternating the two.
void compareWithBareCall(benchmark::State &state, Timing timing) {
	volatile FreeFunction table = API::functionTable_v_1_2_x().freeMemory;
	volatile FreeFunction bare = &bareFreeMemory;
	const int count = static_cast< int >(state.range(0));
	double api = 0;
	double reference = 0;
	for (auto _ : state) {
		api += timing(table, count);
		reference += timing(bare, count);
	}
	state.counters["ratio_vs_bare_call"] = api / reference;
}

void BM_CallOnMainThread(benchmark::State &state) {
	compareWithBareCall(state, &timeCalls);
}

void BM_CallFromPluginThread(benchmark::State &state) {
	compareWithBareCall(state, &timeCallsOnOwnThread);
}

BENCHMARK(BM_CallOnMainThread)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallFromPluginThread)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
	QCoreApplication app(argc, argv);
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	RatioReporter reporter("One call of the plugin function table, as a ratio of a bare call through a function\n"
	                       "pointer doing the same work on the same kind of thread:\n"
	                       "  CallOnMainThread      answered at once\n"
	                       "  CallFromPluginThread  queued to the main thread's event loop and waited for\n",
	                       {{"ratio_vs_bare_call", "vs bare call"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return reporter.failed() ? 1 : 0;
}
