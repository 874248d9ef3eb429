// The GUI thread's cost of opening the access-control editor on a hostile list: 10,000 entries
// (every other one inherited, a third for user ids nobody knows) and 10,000 groups with markup in
// their names. One measured open is the editor's construction from the message, its show and the
// event loop's pass that lays it out and paints it.
//
// The reference is a plain `QListWidget` filled with the same 10,001 rows of text, shown, with the
// event loop's pass after it, in the same run. "ratio_vs_list" is the editor's time divided by the
// list's: the median over the rounds, both sides measured in turn (each side first every other
// time), as the GUI thread's CPU time. "ms_per_open" is the editor's time in milliseconds
// (informational).

#include "model/Channel.h"
#include "model/ModelLifetime.h"
#include "proto/Palvor.pb.h"
#include "support/Median.h"
#include "support/RatioReporter.h"
#include "support/ThreadCpuClock.h"
#include "ui/admin/ACLEditor.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = ThreadCpuClock;

constexpr int kRows = 10000;

PalvorProto::ACL hostileList() {
	PalvorProto::ACL message;
	message.set_channel_id(1);
	for (int i = 0; i < kRows; ++i) {
		auto *entry = message.add_acls();
		entry->set_inherited(i % 2 == 0);
		if (i % 3 == 0) {
			entry->set_user_id(100000 + static_cast< unsigned int >(i));
		} else {
			entry->set_group("<img src=x>" + std::to_string(i));
		}
		auto *group = message.add_groups();
		group->set_name("<b>g" + std::to_string(i) + "</b>");
		group->set_inherited(i % 2 != 0);
		group->add_add(static_cast< unsigned int >(i));
		group->add_inherited_members(static_cast< unsigned int >(i + 1));
	}
	return message;
}

double openEditor(const PalvorProto::ACL &message) {
	const auto start = Clock::now();
	{
		ACLEditor editor(1, message, ACLEditorServices(), nullptr);
		editor.show();
		QCoreApplication::processEvents();
	}
	return std::chrono::duration< double, std::nano >(Clock::now() - start).count();
}

double openList(const QStringList &rows) {
	const auto start = Clock::now();
	{
		QListWidget list;
		for (const QString &row : rows) {
			list.addItem(row);
		}
		list.show();
		QCoreApplication::processEvents();
	}
	return std::chrono::duration< double, std::nano >(Clock::now() - start).count();
}

void BM_OpenHostileList(benchmark::State &state) {
	Channel *channel = Channel::add(1, QStringLiteral("Lobby"));
	const PalvorProto::ACL message = hostileList();
	QStringList rows{QStringLiteral("@all")};
	for (const auto &entry : message.acls()) {
		rows << (entry.has_user_id() ? QStringLiteral("#%1").arg(entry.user_id())
		                             : QStringLiteral("@%1").arg(QString::fromStdString(entry.group())));
	}
	openEditor(message);
	openList(rows);
	std::vector< double > ratios;
	std::vector< double > perOpen;
	bool editorFirst = true;
	for (auto _ : state) {
		double editorTime = 0;
		double listTime = 0;
		if (editorFirst) {
			editorTime = openEditor(message);
			listTime = openList(rows);
		} else {
			listTime = openList(rows);
			editorTime = openEditor(message);
		}
		editorFirst = !editorFirst;
		ratios.push_back(editorTime / listTime);
		perOpen.push_back(editorTime / 1e6);
	}
	state.counters["ratio_vs_list"] = median(ratios);
	state.counters["ms_per_open"] = median(perOpen);
	Channel::destroy(channel);
	ModelLifetime::deleteReleased();
}

BENCHMARK(BM_OpenHostileList)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

int main(int argc, char **argv) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	QApplication app(argc, argv);
	benchmark::Initialize(&argc, argv);
	RatioReporter reporter("Opening the access-control editor on 10,000 entries and groups against filling a "
	                       "plain QListWidget with the same rows",
	                       {{"ratio_vs_list", "ratio_vs_list"}, {"ms_per_open", "ms_per_open"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return reporter.failed() ? 1 : 0;
}
