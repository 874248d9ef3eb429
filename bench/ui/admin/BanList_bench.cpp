// The GUI thread's cost of opening a ban list of 100,000 entries from the server: the list is
// parsed from its wire form and handed to the editor, which reads, sorts and lists it while the
// event loop runs, against a plain QTreeWidget that lists and sorts the same 100,000 rows in one
// go in the same run. Both are timed from the moment the list arrives until every row is listed and
// painted.
//
// "hold_vs_tree" is the longest the editor held the GUI thread in one go (the longest gap between
// two passes of the event loop, seen by a zero-interval timer) divided by the tree's longest hold;
// "total_vs_tree" is the editor's whole time divided by the tree's. "ms_hold" and "ms_total" are
// the editor's figures in milliseconds (informational: the aim is that no single hold takes much
// more than about 100 ms, on a machine several times slower than this one as well). "ms_parse" is
// the part of the first hold spent parsing the message before the editor sees it, "ms_later" the
// longest hold after that first one, while the editor fills.

#include "proto/Palvor.pb.h"
#include "support/RatioReporter.h"
#include "ui/admin/BanEditor.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBans = 100000;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
	return std::chrono::duration< double, std::milli >(to - from).count();
}

PalvorProto::BanList largeList() {
	PalvorProto::BanList list;
	for (int i = 0; i < kBans; ++i) {
		PalvorProto::BanList_BanEntry *entry = list.add_bans();
		std::string address(16, '\0');
		address[10] = address[11] = '\xff';
		address[12] = 10;
		address[13] = static_cast< char >(i >> 16);
		address[14] = static_cast< char >(i >> 8);
		address[15] = static_cast< char >(i);
		entry->set_address(address);
		entry->set_mask(120);
		entry->set_name("user " + std::to_string((i * 7919) % kBans));
		entry->set_start("2024-03-01T12:30:00Z");
	}
	return list;
}

/// How long a piece of GUI work took in all and the longest it held the thread in one go: a
/// zero-interval timer fires once per pass of the event loop, and the longest time between two of
/// its firings (the first counted from the start) is the longest hold.
struct Holds {
	double total = 0;
	double longest = 0;
	/// The longest after the first, which takes in the arrival itself.
	double longestLater = 0;
};

/// Runs `open` (the work done when the list arrives), then the event loop until `done` holds, and
/// one more pass so that the last rows are painted.
Holds measure(const std::function< void() > &open, const std::function< bool() > &done) {
	Holds holds;
	const Clock::time_point start = Clock::now();
	Clock::time_point lastPass = start;
	bool first = true;
	const auto pass = [&](Clock::time_point now) {
		const double hold = millisecondsBetween(lastPass, now);
		holds.longest = std::max(holds.longest, hold);
		if (!first) {
			holds.longestLater = std::max(holds.longestLater, hold);
		}
		first = false;
		lastPass = now;
	};
	QTimer passes;
	passes.setInterval(0);
	QObject::connect(&passes, &QTimer::timeout, [&] { pass(Clock::now()); });
	passes.start();
	open();
	while (!done()) {
		QCoreApplication::processEvents();
	}
	QCoreApplication::processEvents();
	const Clock::time_point end = Clock::now();
	pass(end);
	holds.total = millisecondsBetween(start, end);
	return holds;
}

void BM_OpenBanList(benchmark::State &state) {
	const PalvorProto::BanList list = largeList();
	QStringList names;
	for (const auto &entry : list.bans()) {
		names << QString::fromStdString(entry.name());
	}
	// The first dialog and tree of the process load styles and fonts whatever their size; the main
	// window has done so long before a ban list arrives, so a small list of each goes first.
	{
		PalvorProto::BanList few;
		*few.add_bans() = list.bans(0);
		BanEditor editor(few, AdminSend());
		editor.show();
		QTreeWidget tree;
		tree.addTopLevelItem(new QTreeWidgetItem(QStringList{names.first()}));
		tree.show();
		while (editor.isFilling()) {
			QCoreApplication::processEvents();
		}
	}
	const std::string wire = list.SerializeAsString();
	Holds editorHolds;
	Holds treeHolds;
	double parseTime = 0;
	for (auto _ : state) {
		{
			std::unique_ptr< BanEditor > editor;
			const Holds holds = measure(
			    [&] {
				    // As the main window does with a list that arrives: parse it, hand it over.
				    PalvorProto::BanList received;
				    const Clock::time_point parseStart = Clock::now();
				    received.ParseFromString(wire);
				    parseTime = std::max(parseTime, millisecondsBetween(parseStart, Clock::now()));
				    editor = std::make_unique< BanEditor >(std::move(received), AdminSend());
				    editor->show();
			    },
			    [&] { return editor->qlwBans->count() == kBans; });
			editorHolds.total += holds.total;
			editorHolds.longest = std::max(editorHolds.longest, holds.longest);
			editorHolds.longestLater = std::max(editorHolds.longestLater, holds.longestLater);
		}
		{
			QTreeWidget tree;
			const Holds holds = measure(
			    [&] {
				    QList< QTreeWidgetItem * > items;
				    items.reserve(names.size());
				    for (const QString &name : names) {
					    items << new QTreeWidgetItem(QStringList{name});
				    }
				    tree.addTopLevelItems(items);
				    tree.sortItems(0, Qt::AscendingOrder);
				    tree.show();
			    },
			    [&] { return tree.topLevelItemCount() == kBans; });
			treeHolds.total += holds.total;
			treeHolds.longest = std::max(treeHolds.longest, holds.longest);
		}
	}
	const double iterations = double(state.iterations());
	state.counters["hold_vs_tree"] = editorHolds.longest / std::max(treeHolds.longest, 1e-6);
	state.counters["total_vs_tree"] = editorHolds.total / std::max(treeHolds.total, 1e-6);
	state.counters["ms_hold"] = editorHolds.longest;
	state.counters["ms_total"] = editorHolds.total / iterations;
	state.counters["ms_parse"] = parseTime;
	state.counters["ms_later"] = editorHolds.longestLater;
}

BENCHMARK(BM_OpenBanList)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	QApplication app(argc, argv);
	benchmark::Initialize(&argc, argv);
	RatioReporter reporter("Opening a ban list of 100,000 entries against a plain QTreeWidget of the same rows",
	                       {{"hold_vs_tree", "hold_vs_tree"},
	                        {"total_vs_tree", "total_vs_tree"},
	                        {"ms_hold", "ms_hold"},
	                        {"ms_total", "ms_total"},
	                        {"ms_parse", "ms_parse"},
	                        {"ms_later", "ms_later"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	return reporter.failed() ? 1 : 0;
}
