// What loaded plugins add to the GUI thread's work for a large session start: 1,000 channel
// states and 5,000 user states (support/LargeServer.h) handed to the main window's dispatch, once
// with a plugin manager that has no plugin loaded and once with ten loaded plugins that hear every
// user, channel and move event.
//
// The reference is the same session start without plugins, in the same run. "ratio_vs_none" is
// the time with ten plugins divided by that without (aim: at most 1.2). Each figure is the median
// over the rounds; times are the GUI thread's CPU time.

#include "WindowBenchmarkMain.h"
#include "model/ModelLifetime.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "plugins/Plugin.h"
#include "plugins/PluginManager.h"
#include "settings/GlobalState.h"
#include "support/KeepFreedMemory.h"
#include "support/LargeServerPayloads.h"
#include "support/Median.h"
#include "support/RatioReporter.h"
#include "support/ThreadCpuClock.h"
#include "ui/main/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = ThreadCpuClock;
using LargeServer::Payloads;

/// Nanoseconds for handing every payload to a fresh window's dispatch, with the given manager.
double dispatchRound(const Payloads &payloads, PluginManager &plugins) {
	g_globalState->pluginManager = &plugins;
	double nanoseconds = 0;
	{
		MainWindow window;
		g_globalState->mainWindow = &window;
		const auto start = Clock::now();
		for (const auto &payload : payloads) {
			window.dispatchControlMessage(static_cast< unsigned int >(payload.first), payload.second);
		}
		QCoreApplication::sendPostedEvents();
		const auto end = Clock::now();
		benchmark::DoNotOptimize(window.userModel->rowCount());
		g_globalState->mainWindow = nullptr;
		nanoseconds = std::chrono::duration< double, std::nano >(end - start).count();
	}
	ModelLifetime::deleteReleased();
	g_globalState->pluginManager = nullptr;
	return nanoseconds;
}

/// A manager whose scan found count copies of the event-hearing test plugin, all started.
std::unique_ptr< PluginManager > managerWithPlugins(int count) {
	QDir folder(g_globalState->basePath.absoluteFilePath(QStringLiteral("Plugins")));
	folder.removeRecursively();
	QDir().mkpath(folder.absolutePath());
	for (int i = 0; i < count; ++i) {
		QFile::copy(QStringLiteral(DRENOT_BENCH_PLUGIN),
		            folder.absoluteFilePath(QStringLiteral("libevents%1.so").arg(i)));
	}
	auto manager = std::make_unique< PluginManager >();
	manager->rescanPlugins();
	for (const std::shared_ptr< Plugin > &plugin : manager->getPlugins()) {
		manager->loadPlugin(plugin->getID());
	}
	return manager;
}

void BM_SessionStartWithPlugins(benchmark::State &state) {
	const Payloads server = LargeServer::sessionStart();
	// The events name the connection: without a handler there would be none to hand on.
	g_globalState->serverHandler = std::make_shared< ServerHandler >();
	const auto dropHandler = qScopeGuard([] { g_globalState->serverHandler.reset(); });
	const std::unique_ptr< PluginManager > none = managerWithPlugins(0);
	const std::unique_ptr< PluginManager > ten = managerWithPlugins(10);
	int loaded = 0;
	for (const std::shared_ptr< Plugin > &plugin : ten->getPlugins()) {
		loaded += plugin->isLoaded() ? 1 : 0;
	}
	if (loaded != 10) {
		state.SkipWithError("the ten test plugins did not start");
		return;
	}
	dispatchRound(server, *none);
	dispatchRound(server, *ten);
	std::vector< double > ratios;
	for (auto _ : state) {
		const double without = dispatchRound(server, *none);
		const double with = dispatchRound(server, *ten);
		ratios.push_back(with / without);
	}
	state.counters["ratio_vs_none"] = median(ratios);
}

BENCHMARK(BM_SessionStartWithPlugins)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
	keepFreedMemory();
	RatioReporter reporter("Session start of 1,000 channels and 5,000 users on the GUI thread with ten loaded plugins\n"
	                       "hearing its events, as a ratio of the same without plugins (aim: at most 1.2):\n",
	                       {{"ratio_vs_none", "vs no plugins"}});
	return runWindowBenchmarks(argc, argv, reporter, BenchmarkLog::KeepsNone);
}
