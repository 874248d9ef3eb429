// The program's own start: from starting the process to its main window shown (the debug log's
// "Startup: main window shown"), offscreen, in a fresh home and without a server.
//
// The reference is a bare Qt widgets program that shows a QMainWindow with a tree and a text view
// (bench_bare_window), started and timed the same way in the same run. "ratio_vs_bare_window" is
// the program's time divided by the reference's; "ms_to_window" is the program's time itself.

#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>

#include <optional>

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

/// Milliseconds from starting program to the marker on its error output; none when it never came.
std::optional< double > timeToMarker(const QString &program, const QByteArray &marker) {
	const QTemporaryDir root;
	QProcess process;
	process.setProcessEnvironment(freshHome(root));
	process.setProcessChannelMode(QProcess::SeparateChannels);
	process.setStandardOutputFile(QProcess::nullDevice());
	QElapsedTimer clock;
	clock.start();
	process.start(program, {}, QIODevice::ReadOnly);
	QByteArray seen;
	std::optional< double > result;
	while (clock.elapsed() < kTimeoutMs && process.state() != QProcess::NotRunning) {
		process.waitForReadyRead(50);
		seen += process.readAllStandardError();
		if (seen.contains(marker)) {
			result = static_cast< double >(clock.nsecsElapsed()) / 1e6;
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
	timeToMarker(program, "Startup: main window shown");
	timeToMarker(bare, "Bare window shown");
	double own = 0;
	double reference = 0;
	for (auto _ : state) {
		const std::optional< double > o = timeToMarker(program, "Startup: main window shown");
		const std::optional< double > r = timeToMarker(bare, "Bare window shown");
		if (!o || !r) {
			state.SkipWithError(!o ? "the program did not show its main window" : "the bare window did not show");
			return;
		}
		own += *o;
		reference += *r;
	}
	state.counters["ratio_vs_bare_window"] = own / reference;
	state.counters["ms_to_window"] = own / static_cast< double >(state.iterations());
	state.counters["bare_ms_to_window"] = reference / static_cast< double >(state.iterations());
}

BENCHMARK(BM_StartToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
	QCoreApplication app(argc, argv);
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	RatioReporter reporter("Process start to the main window shown (offscreen, fresh home, no server), as a ratio\n"
	                       "of a bare Qt widgets program showing a QMainWindow with a tree and a text view\n"
	                       "(aim: at most 3):\n",
	                       {{"ratio_vs_bare_window", "vs bare window"},
	                        {"ms_to_window", "ms to window"},
	                        {"bare_ms_to_window", "bare ms to window"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return reporter.failed() ? 1 : 0;
}
