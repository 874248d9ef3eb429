// Memory of a session start: the large server (1,000 channels, 5,000 users; see
// support/LargeServer.h) handed to a main window's dispatch as the connection thread posts it, with
// the talking window made beside the main window as the program makes it.
//
// The reference is a QStandardItemModel given the same rows (a row for the root, each channel and
// each user) in the same process, made before any session and kept alive during it.
// - "rss_ratio": the resident memory the session start added, divided by what the reference
//   added; "session_kib_per_1000_users" and "reference_kib_per_1000_users" are the two growths
//   per 1,000 users. The session's figures are the medians over several session starts.
// - "heap_ratio": the same for the bytes the allocator hands out (informational; exact where the
//   resident figure moves in whole pages and by what the allocator keeps).

#include "ProgramWindows.h"
#include "WindowBenchmarkMain.h"
#include "model/ModelLifetime.h"
#include "settings/GlobalState.h"
#include "support/LargeServerPayloads.h"
#include "support/Median.h"
#include "support/RatioReporter.h"
#include "ui/main/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtGui/QStandardItemModel>

#include <malloc.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

struct Memory {
	double resident = 0;
	double heap = 0;
};

Memory now() {
	Memory memory;
	QFile statm(QStringLiteral("/proc/self/statm"));
	if (statm.open(QIODevice::ReadOnly)) {
		const QList< QByteArray > fields = statm.readAll().split(' ');
		if (fields.size() > 1) {
			memory.resident = fields.at(1).toDouble() * static_cast< double >(sysconf(_SC_PAGESIZE));
		}
	}
	memory.heap = static_cast< double >(mallinfo2().uordblks);
	return memory;
}

Memory grownSince(const Memory &before) {
	const Memory after = now();
	return {after.resident - before.resident, after.heap - before.heap};
}

void dispatch(MainWindow &window, const LargeServer::Payloads &payloads) {
	for (const auto &payload : payloads) {
		window.dispatchControlMessage(static_cast< unsigned int >(payload.first), payload.second);
	}
	// What the messages left for the event loop (the tree's filter pass) belongs to the start.
	QCoreApplication::sendPostedEvents();
}

void BM_SessionStartMemory(benchmark::State &state) {
	const LargeServer::Payloads payloads = LargeServer::sessionStart();
	// The reference first, into a heap that holds no freed memory yet: made later, it would take
	// its rows from pages that a session's passing allocations left free and resident, and look
	// smaller than it is. It stays alive until the end, so the session cannot reuse its pages.
	malloc_trim(0);
	QStandardItemModel model;
	const Memory beforeReference = now();
	LargeServer::fillReferenceUsers(LargeServer::fillReferenceChannels(model));
	const Memory reference = grownSince(beforeReference);
	{
		// One session first: what the first window and the first rows set up once (styles, fonts,
		// icons, the allocator's arenas) counts for neither side.
		ProgramWindows windows(*g_globalState);
		dispatch(*windows.window, payloads);
	}
	ModelLifetime::deleteReleased();
	malloc_trim(0);

	// Each round a session start into fresh windows, torn down again after it; the figures are the
	// medians of the rounds, which the allocator's page reuse moves one way or the other.
	std::vector< double > residents;
	std::vector< double > heaps;
	for (auto _ : state) {
		auto windows = std::make_unique< ProgramWindows >(*g_globalState);
		const Memory beforeSession = now();
		dispatch(*windows->window, payloads);
		const Memory session = grownSince(beforeSession);
		residents.push_back(session.resident);
		heaps.push_back(session.heap);

		windows.reset();
		ModelLifetime::deleteReleased();
		malloc_trim(0);
	}
	const Memory session{median(residents), median(heaps)};
	const double thousands = LargeServer::kUsers / 1000.0;
	state.counters["rss_ratio"] = session.resident / reference.resident;
	state.counters["session_kib_per_1000_users"] = session.resident / 1024.0 / thousands;
	state.counters["reference_kib_per_1000_users"] = reference.resident / 1024.0 / thousands;
	state.counters["heap_ratio"] = session.heap / reference.heap;
}

BENCHMARK(BM_SessionStartMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
	RatioReporter reporter("Memory added by the session start of 1,000 channels and 5,000 users, as a ratio of a\n"
	                       "QStandardItemModel given the same rows in the same process (aim: resident at most 3):\n",
	                       {{"rss_ratio", "resident"},
	                        {"session_kib_per_1000_users", "KiB/1000 users"},
	                        {"reference_kib_per_1000_users", "reference KiB/1000"},
	                        {"heap_ratio", "heap in use"}});
	return runWindowBenchmarks(argc, argv, reporter, BenchmarkLog::KeepsNone);
}
