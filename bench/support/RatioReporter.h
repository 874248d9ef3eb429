/*
 * Prints a heading and one label per column once from ReportContext, then a row per run from
 * ReportRuns with each named counter's value under its label. A run with an error prints no row;
 * it goes to the error stream and sets the flag that main reads through failed() to pick its exit
 * code.
 */
#ifndef DRENOT_BENCH_SUPPORT_RATIOREPORTER_H_
#define DRENOT_BENCH_SUPPORT_RATIOREPORTER_H_

#include <benchmark/benchmark.h>

#include <iomanip>
#include <string>
#include <utility>
#include <vector>

/// Prints each run's ratio counters, one column per counter, and no time of its own: the figures
/// are ratios against a reference measured in the same run. Remembers whether a run failed.
class RatioReporter : public benchmark::BenchmarkReporter {
public:
	struct Column {
		const char *counter;
		const char *label;
	};

	RatioReporter(std::string heading, std::vector< Column > columns)
	    : m_heading(std::move(heading)), m_columns(std::move(columns)) {}

	bool ReportContext(const Context &context) override {
		// The library's context goes to the error stream, so the output stream holds only the
		// table.
		PrintBasicContext(&GetErrorStream(), context);
		m_nameWidth = static_cast< int >(context.name_field_width) + 2;
		GetOutputStream() << m_heading << '\n' << std::left << std::setw(m_nameWidth) << "benchmark" << std::right;
		for (const Column &column : m_columns) {
			GetOutputStream() << std::setw(columnWidth(column)) << column.label;
		}
		GetOutputStream() << '\n';
		return true;
	}

	void ReportRuns(const std::vector< Run > &runs) override {
		for (const Run &run : runs) {
			if (run.error_occurred) {
				m_failed = true;
				GetErrorStream() << run.benchmark_name() << " FAILED: " << run.error_message << '\n';
				continue;
			}
			GetOutputStream() << std::left << std::setw(m_nameWidth) << run.benchmark_name() << std::right << std::fixed
			                  << std::setprecision(3);
			for (const Column &column : m_columns) {
				// A counter the run did not set prints as 0.000.
				const auto counter = run.counters.find(column.counter);
				GetOutputStream() << std::setw(columnWidth(column))
				                  << (counter != run.counters.end() ? counter->second.value : 0.0);
			}
			GetOutputStream() << '\n';
		}
	}

	bool failed() const { return m_failed; }

private:
	// Header and values share this width, so both right-align: "vs bare call", 12 characters,
	// gives 16.
	static int columnWidth(const Column &column) { return static_cast< int >(std::string(column.label).size()) + 4; }

	std::string m_heading;
	std::vector< Column > m_columns;
	int m_nameWidth = 0;
	bool m_failed = false;
};

#endif
