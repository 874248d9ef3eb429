// The GUI thread's cost of opening a ban list of 100,000 entries from the server: the editor reads,
// sorts and lists them and the event loop shows the dialog, against a plain QTreeWidget that lists
// and sorts the same 100,000 rows in the same run. "ratio_vs_tree" is the editor's time divided by
// the tree's; "ms_open" is the editor's time in milliseconds (informational: the aim is that no
// single pass of the GUI thread takes much more than about 100 ms).

#include "proto/Palvor.pb.h"
#include "support/RatioReporter.h"
#include "ui/admin/BanEditor.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBans = 100000;

double nanosecondsSince(Clock::time_point start) {
	return std::chrono::duration< double, std::nano >(Clock::now() - start).count();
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

void BM_OpenBanList(benchmark::State &state) {
	const PalvorProto::BanList list = largeList();
	QStringList names;
	for (const auto &entry : list.bans()) {
		names << QString::fromStdString(entry.name());
	}
	double editorTime = 0;
	double treeTime = 0;
	for (auto _ : state) {
		auto start = Clock::now();
		{
			BanEditor editor(list, AdminSend());
			editor.show();
			QCoreApplication::processEvents();
			editorTime += nanosecondsSince(start);
		}
		start = Clock::now();
		{
			QTreeWidget tree;
			QList< QTreeWidgetItem * > items;
			items.reserve(names.size());
			for (const QString &name : names) {
				items << new QTreeWidgetItem(QStringList{name});
			}
			tree.addTopLevelItems(items);
			tree.sortItems(0, Qt::AscendingOrder);
			tree.show();
			QCoreApplication::processEvents();
			treeTime += nanosecondsSince(start);
		}
	}
	state.counters["ratio_vs_tree"] = editorTime / std::max(treeTime, 1.0);
	state.counters["ms_open"] = editorTime / double(state.iterations()) / 1e6;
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
	                       {{"ratio_vs_tree", "ratio_vs_tree"}, {"ms_open", "ms_open"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	return reporter.failed() ? 1 : 0;
}
