// The GUI thread's cost of showing a rich text from outside in the log view, shown on screen.
//
// BM_HostileText/N: one hostile text (the cases the log's tests show) logged as a chat message and
// the event loop's pass after it (layout and repaint), against libxml2's bare parse of the same
// text in the same run. "ratio_vs_parse" is the log's time divided by the parse's; "ms_per_text"
// is the log's time in milliseconds (informational: the bound is about 100 ms).
//
// BM_ChatLine/N: the same texts logged as the chat handler does (checked alone, then logged after
// the sender's name), with the same two figures.
//
// BM_LineCost: 10,000 short lines logged one after the other, each with the event loop's pass, in
// three rounds of a fresh log each. A round's ratio is the median cost of the last 1,000 lines
// (the view has long been full, so each costs what the 10,000th does) divided by the median cost
// of the 100 lines around the 100th; "ratio_10000th_vs_100th" is the median of the three rounds'
// ratios (a line costs the same however many the log holds, so it stays near 1). Wide windows and
// the median of rounds keep a stretch of a busy machine from passing for a cost of the log.
// "us_100th" and "us_10000th" are the first round's two medians in microseconds.

#include "settings/GlobalState.h"
#include "support/HostileHtml.h"
#include "support/RatioReporter.h"
#include "ui/log/Log.h"
#include "ui/main/WindowBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QTextBrowser>

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double nanosecondsSince(Clock::time_point start) {
	return std::chrono::duration< double, std::nano >(Clock::now() - start).count();
}

/// A shown log view of its own, emptied for each measurement.
struct ShownLog {
	ShownLog() {
		view.resize(800, 600);
		view.show();
		g_globalState->log->setView(&view, &view);
		QCoreApplication::processEvents();
	}
	~ShownLog() { g_globalState->log->setView(nullptr, nullptr); }
	QTextBrowser view;
};

double logOnce(const QString &html) {
	const auto start = Clock::now();
	Log::log(Log::TextMessage, html);
	QCoreApplication::processEvents();
	return nanosecondsSince(start);
}

double parseOnce(const QByteArray &utf8) {
	const auto start = Clock::now();
	htmlDocPtr doc = htmlReadMemory(utf8.constData(), utf8.size(), nullptr, "UTF-8",
	                                HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
	xmlFreeDoc(doc);
	return nanosecondsSince(start);
}

/// The hostile texts, made once: some of them hold dozens of large images to encode.
const std::vector< hostile::Case > &hostileCases() {
	static const std::vector< hostile::Case > cases = hostile::cases();
	return cases;
}

void BM_HostileText(benchmark::State &state) {
	const hostile::Case &c = hostileCases().at(static_cast< std::size_t >(state.range(0)));
	state.SetLabel(c.name);
	const QByteArray utf8 = c.html.toUtf8();
	double logTime = 0;
	double parseTime = 0;
	for (auto _ : state) {
		ShownLog shown;
		logTime += logOnce(c.html);
		parseTime += parseOnce(utf8);
	}
	state.counters["ratio_vs_parse"] = logTime / std::max(parseTime, 1.0);
	state.counters["ms_per_text"] = logTime / double(state.iterations()) / 1e6;
}

BENCHMARK(BM_HostileText)->DenseRange(0, int(hostileCases().size()) - 1)->Iterations(3);

/// As the chat handler logs a message: the text checked on its own, then logged after its sender.
void BM_ChatLine(benchmark::State &state) {
	const hostile::Case &c = hostileCases().at(static_cast< std::size_t >(state.range(0)));
	state.SetLabel(c.name);
	const QByteArray utf8 = c.html.toUtf8();
	double logTime = 0;
	double parseTime = 0;
	for (auto _ : state) {
		ShownLog shown;
		const auto start = Clock::now();
		const QString checked = Log::checkedHtml(c.html);
		Log::log(Log::TextMessage, QStringLiteral("(Channel) <b>Server</b>: ") + checked);
		QCoreApplication::processEvents();
		logTime += nanosecondsSince(start);
		parseTime += parseOnce(utf8);
	}
	state.counters["ratio_vs_parse"] = logTime / std::max(parseTime, 1.0);
	state.counters["ms_per_text"] = logTime / double(state.iterations()) / 1e6;
}

BENCHMARK(BM_ChatLine)->DenseRange(0, int(hostileCases().size()) - 1)->Iterations(3);

/// The median of the costs from first to last (a few lines disturbed by the machine do not count).
double medianCost(std::vector< double >::const_iterator first, std::vector< double >::const_iterator last) {
	std::vector< double > window(first, last);
	std::nth_element(window.begin(), window.begin() + std::ptrdiff_t(window.size() / 2), window.end());
	return window[window.size() / 2];
}

void BM_LineCost(benchmark::State &state) {
	constexpr int kLines = 10000;
	constexpr int kEarlyFirst = 51;
	constexpr int kEarlyLast = 150;
	constexpr int kLateWindow = 1000;
	std::vector< double > ratios;
	double early = 0;
	double late = 0;
	for (auto _ : state) {
		ShownLog shown;
		std::vector< double > costs;
		costs.reserve(kLines);
		for (int line = 1; line <= kLines; ++line) {
			costs.push_back(logOnce(QStringLiteral("<b>user %1</b> connected.").arg(line)));
		}
		const double roundEarly = medianCost(costs.begin() + (kEarlyFirst - 1), costs.begin() + kEarlyLast);
		const double roundLate = medianCost(costs.end() - kLateWindow, costs.end());
		if (ratios.empty()) {
			early = roundEarly;
			late = roundLate;
		}
		ratios.push_back(roundLate / roundEarly);
	}
	std::nth_element(ratios.begin(), ratios.begin() + std::ptrdiff_t(ratios.size() / 2), ratios.end());
	state.counters["ratio_10000th_vs_100th"] = ratios[ratios.size() / 2];
	state.counters["us_100th"] = early / 1e3;
	state.counters["us_10000th"] = late / 1e3;
}

BENCHMARK(BM_LineCost)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
	RatioReporter reporter("Outside rich text in the shown log against libxml2's bare parse; line cost by log length",
	                       {{"ratio_vs_parse", "ratio_vs_parse"},
	                        {"ms_per_text", "ms_per_text"},
	                        {"ratio_10000th_vs_100th", "ratio_10000th_vs_100th"},
	                        {"us_100th", "us_100th"},
	                        {"us_10000th", "us_10000th"}});
	// The default flags show chat messages in the log.
	return runWindowBenchmarks(argc, argv, reporter, BenchmarkLog::KeepsLines);
}
