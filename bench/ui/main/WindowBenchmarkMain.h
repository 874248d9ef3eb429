#ifndef DRENOT_BENCH_UI_MAIN_WINDOWBENCHMARKMAIN_H_
#define DRENOT_BENCH_UI_MAIN_WINDOWBENCHMARKMAIN_H_

#include "model/ModelLifetime.h"
#include "product/Themes.h"
#include "settings/GlobalState.h"
#include "support/RatioReporter.h"
#include "ui/log/Log.h"

#include <benchmark/benchmark.h>

#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <mutex>

/// Prints each warning the windows give once, and no debug output: every window a round makes
/// repeats the same set-up messages, which would drown the figures.
inline void printEachWarningOnce(QtMsgType type, const QMessageLogContext &, const QString &message) {
	static std::mutex mutex;
	static QSet< QString > printed;
	if (type == QtDebugMsg) {
		return;
	}
	const std::lock_guard< std::mutex > lock(mutex);
	if (type == QtFatalMsg || !printed.contains(message)) {
		printed.insert(message);
		std::fprintf(stderr, "%s\n", qPrintable(message));
	}
}

/// Whether the log keeps lines while the benchmarks run.
enum class BenchmarkLog { KeepsLines, KeepsNone };

/// The main of the window benchmarks: an offscreen application with the theme's icons registered as
/// the program registers them at start (so that the windows load the icons they show), and a global
/// state with a log, in a folder of their own, the benchmarks run and reported through reporter, and all of it torn
/// down again. Returns the process's exit code.
inline int runWindowBenchmarks(int argc, char **argv, RatioReporter &reporter, BenchmarkLog logLines) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	qInstallMessageHandler(&printEachWarningOnce);
	QApplication app(argc, argv);
	Themes::apply();
	QTemporaryDir folder;
	GlobalState globalState(folder.filePath(QStringLiteral("palvor_settings.json")));
	g_globalState = &globalState;
	globalState.log = new Log();
	const auto tearDown = qScopeGuard([&globalState] {
		ModelLifetime::deleteReleased();
		delete globalState.log;
		globalState.log = nullptr;
		g_globalState = nullptr;
	});
	if (logLines == BenchmarkLog::KeepsNone) {
		// What is measured is the window's own work, not the log's lines.
		for (int type = Log::firstMsgType; type <= Log::lastMsgType; ++type) {
			globalState.settings.messageFlags[type] = 0;
		}
	}
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return reporter.failed() ? 1 : 0;
}

#endif
