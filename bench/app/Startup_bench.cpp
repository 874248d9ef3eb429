// The program's own start: from starting the process to its main window shown (the debug log's
// "Startup: main window shown"), offscreen, in a fresh home and without a server.
//
// The reference is a bare Qt widgets program that shows a QMainWindow with a tree and a text view
// (bench_bare_window), started and measured the same way in the same run, the two starts taking
// turns. Each start is measured twice:
// - CPU time: what the process's main thread, which builds and shows the window, spent from its
//   start until it was stopped on the marker (the kernel's run-time account of the thread, in
//   nanoseconds). Other work on a loaded machine slows a start down but barely changes this
//   figure; work a program leaves to threads of its own beside the window does not count.
// - Wall time: from starting the process to reading the marker.
// "ratio_vs_bare_window" is the median wall time of the program's starts divided by that of the
// reference's; "cpu_ratio" the same for the CPU times; "ms_to_window" and "bare_ms_to_window",
// "cpu_ms_to_window" and "bare_cpu_ms_to_window" the medians themselves.

#include "support/Median.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>

#include <signal.h>
#include <sys/types.h>

#include <optional>
#include <vector>

namespace {

constexpr int kTimeoutMs = 30000;

/// A home of its own for each start: no settings, no database, no identity, no running instance.
QProcessEnvironment freshHome(const QTemporaryDir &root) {
	QDir folder(root.path());
	for (const char *sub : {"home/.config", "home/.local/share", "home/.cache", "run"}) {
		folder.mkpath(QLatin1String(sub));
	}
	QFile::setPermissions(folder.filePath(QStringLiteral("run")),
	                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
	QProcessEnvironment env;
	env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
	env.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
	env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("home/.config")));
	env.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("home/.local/share")));
	env.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("home/.cache")));
	env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("run")));
	env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
	// The first start's wizards come after the window; nothing may wait for an answer before it.
	env.insert(QStringLiteral("DRENOT_TEST_DIALOGS"), QStringLiteral("reject"));
	env.insert(QStringLiteral("DRENOT_TEST_MESSAGEBOX"), QStringLiteral("ok"));
	return env;
}

/// The CPU time, in milliseconds, that the main thread of the process has run so far; none when
/// the kernel does not say.
std::optional< double > mainThreadCpuMs(qint64 pid) {
	QFile schedstat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
	if (!schedstat.open(QIODevice::ReadOnly)) {
		return std::nullopt;
	}
	bool ok = false;
	const double ns = schedstat.readAll().split(' ').value(0).toDouble(&ok);
	return ok ? std::optional< double >(ns / 1e6) : std::nullopt;
}

struct Start {
	double wallMs = 0;
	double cpuMs = 0;
};

/// One start of program until the marker on its error output; none when it never came.
std::optional< Start > startToMarker(const QString &program, const QByteArray &marker) {
	const QTemporaryDir root;
	QProcess process;
	process.setProcessEnvironment(freshHome(root));
	process.setProcessChannelMode(QProcess::SeparateChannels);
	process.setStandardOutputFile(QProcess::nullDevice());
	QElapsedTimer clock;
	clock.start();
	process.start(program, {}, QIODevice::ReadOnly);
	// Waiting for output waits on the read channel: on the standard output, which goes nowhere,
	// each wait would last its whole timeout and round every time up to a multiple of it.
	process.setReadChannel(QProcess::StandardError);
	QByteArray seen;
	std::optional< Start > result;
	while (clock.elapsed() < kTimeoutMs && process.state() != QProcess::NotRunning) {
		process.waitForReadyRead(50);
		seen += process.readAllStandardError();
		if (seen.contains(marker)) {
			const double wallMs = static_cast< double >(clock.nsecsElapsed()) / 1e6;
			// Stopped at once, so that what the process does after the marker counts as little as can be.
			::kill(static_cast< pid_t >(process.processId()), SIGSTOP);
			if (const std::optional< double > cpuMs = mainThreadCpuMs(process.processId())) {
				result = Start{wallMs, *cpuMs};
			}
			break;
		}
	}
	process.kill();
	process.waitForFinished(5000);
	return result;
}

void BM_StartToMainWindow(benchmark::State &state) {
	const QString program = QStringLiteral(DRENOT_BINARY);
	const QString bare = QStringLiteral(BARE_WINDOW_BINARY);
	// One start of each first: the file cache's first reads count for neither.
	startToMarker(program, "Startup: main window shown");
	startToMarker(bare, "Bare window shown");
	std::vector< double > ownWall;
	std::vector< double > ownCpu;
	std::vector< double > bareWall;
	std::vector< double > bareCpu;
	for (auto _ : state) {
		const std::optional< Start > o = startToMarker(program, "Startup: main window shown");
		const std::optional< Start > r = startToMarker(bare, "Bare window shown");
		if (!o || !r) {
			state.SkipWithError(!o ? "the program did not show its main window" : "the bare window did not show");
			return;
		}
		ownWall.push_back(o->wallMs);
		ownCpu.push_back(o->cpuMs);
		bareWall.push_back(r->wallMs);
		bareCpu.push_back(r->cpuMs);
	}
	state.counters["ratio_vs_bare_window"] = median(ownWall) / median(bareWall);
	state.counters["ms_to_window"] = median(ownWall);
	state.counters["bare_ms_to_window"] = median(bareWall);
	state.counters["cpu_ratio"] = median(ownCpu) / median(bareCpu);
	state.counters["cpu_ms_to_window"] = median(ownCpu);
	state.counters["bare_cpu_ms_to_window"] = median(bareCpu);
}

BENCHMARK(BM_StartToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char **argv) {
	QCoreApplication app(argc, argv);
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	RatioReporter reporter("Process start to the main window shown (offscreen, fresh home, no server), as a ratio\n"
	                       "of a bare Qt widgets program showing a QMainWindow with a tree and a text view, in\n"
	                       "wall time (aim: at most 3) and in CPU time of the main thread; medians of the starts:\n",
	                       {{"ratio_vs_bare_window", "vs bare window"},
	                        {"ms_to_window", "ms to window"},
	                        {"bare_ms_to_window", "bare ms to window"},
	                        {"cpu_ratio", "CPU vs bare window"},
	                        {"cpu_ms_to_window", "CPU ms"},
	                        {"bare_cpu_ms_to_window", "bare CPU ms"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return reporter.failed() ? 1 : 0;
}
