// Building the user tree of a large server from scratch (1,000 channels, 5,000 users; see
// support/LargeServer.h): the channels added parent first, then each user arriving in the root and
// moved into his channel, as the session start of such a server does it.
//
// The reference is a plain QStandardItemModel filled with the same rows in the same run: the
// channel rows first, then one appended row per user in that user's channel. Each figure is the
// median over the rounds of the ratio of one model round to the reference round beside it.
// - "ratio_vs_reference": the tree model's time per user, everything an arrival costs included
//   (the registered `ClientUser` object, the state signals the tree listens to, its two moves
//   between channel objects and the rows), divided by the reference's time per user row.
// - "tree_ratio_vs_reference": the same without the user objects' own part, which a third round
//   measures alone (registering the user and moving it between two channel objects).
// - "channel_ratio": the first ratio for the channel rows (informational: the tree model places
//   every channel among its sorted siblings, the reference only appends).

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/ModelLifetime.h"
#include "model/UserModel.h"
#include "model/UserTreeIcons.h"
#include "settings/GlobalState.h"
#include "support/KeepFreedMemory.h"
#include "support/LargeServer.h"
#include "support/Median.h"
#include "support/RatioReporter.h"
#include "support/ThreadCpuClock.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QStandardItemModel>

#include <chrono>
#include <vector>

namespace {

// The thread's CPU time: a busy machine's other work does not count for either side.
using Clock = ThreadCpuClock;
using namespace LargeServer;

struct Times {
	double channels = 0;
	double users = 0;
};

double nanoseconds(Clock::time_point from, Clock::time_point to) {
	return std::chrono::duration< double, std::nano >(to - from).count();
}

Times modelRound(GlobalState &state) {
	Channel *root = Channel::add(0, QStringLiteral("Root"));
	Times times;
	{
		UserModel model(state);
		std::vector< Channel * > channels(kChannels + 1);
		channels[0] = root;
		const auto start = Clock::now();
		for (int id = 1; id <= kChannels; ++id) {
			channels[static_cast< std::size_t >(id)] =
			    model.addChannel(id, channels[static_cast< std::size_t >(parentOf(id))], channelName(id));
		}
		const auto middle = Clock::now();
		for (int i = 0; i < kUsers; ++i) {
			ClientUser *user = model.addUser(static_cast< std::uint32_t >(i + 1), userName(i));
			model.moveUser(user, channels[static_cast< std::size_t >(channelOfUser(i))]);
		}
		const auto end = Clock::now();
		times.channels = nanoseconds(start, middle);
		times.users = nanoseconds(middle, end);
		benchmark::DoNotOptimize(model.rowCount(model.index(root)));
	}
	Channel::destroy(root);
	ModelLifetime::deleteReleased();
	return times;
}

Times referenceRound() {
	QStandardItemModel model;
	Times times;
	const auto start = Clock::now();
	const std::vector< QStandardItem * > channels = fillReferenceChannels(model);
	const auto middle = Clock::now();
	fillReferenceUsers(channels);
	const auto end = Clock::now();
	times.channels = nanoseconds(start, middle);
	times.users = nanoseconds(middle, end);
	benchmark::DoNotOptimize(model.rowCount());
	return times;
}

/// The user objects' own part of an arrival, without any tree: register the user, put it into
/// the root and then into its channel.
double objectsRound() {
	Channel *root = Channel::add(0, QStringLiteral("Root"));
	std::vector< Channel * > channels(kChannels + 1);
	channels[0] = root;
	for (int id = 1; id <= kChannels; ++id) {
		Channel *channel = Channel::add(id, channelName(id));
		channels[static_cast< std::size_t >(parentOf(id))]->addChannel(channel);
		channels[static_cast< std::size_t >(id)] = channel;
	}
	QObject owner;
	const auto start = Clock::now();
	for (int i = 0; i < kUsers; ++i) {
		ClientUser *user = ClientUser::add(static_cast< std::uint32_t >(i + 1), &owner);
		user->name = userName(i);
		root->addClientUser(user);
		channels[static_cast< std::size_t >(channelOfUser(i))]->addClientUser(user);
	}
	const auto end = Clock::now();
	Channel::destroy(root);
	ModelLifetime::deleteReleased();
	return nanoseconds(start, end);
}

void BM_UserTreeFromScratch(benchmark::State &state) {
	QTemporaryDir folder;
	GlobalState globalState(folder.filePath(QStringLiteral("palvor_settings.json")));
	// One untimed round of each first: the allocator's and the caches' first touches count for
	// neither side.
	modelRound(globalState);
	referenceRound();
	objectsRound();
	std::vector< double > overall;
	std::vector< double > tree;
	std::vector< double > channels;
	for (auto _ : state) {
		// The rounds alternate, so that all see the same state of the machine; each pair gives its
		// ratios, and the median of them is reported (a busy machine disturbs single rounds).
		const Times m = modelRound(globalState);
		const Times r = referenceRound();
		const double objects = objectsRound();
		overall.push_back(m.users / r.users);
		tree.push_back((m.users - objects) / r.users);
		channels.push_back(m.channels / r.channels);
	}
	state.counters["ratio_vs_reference"] = median(overall);
	state.counters["tree_ratio_vs_reference"] = median(tree);
	state.counters["channel_ratio"] = median(channels);
}

BENCHMARK(BM_UserTreeFromScratch)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv) {
	keepFreedMemory();
	QCoreApplication app(argc, argv);
	// The tree loads its state icons from the built-in files, as the program does.
	registerUserTreeIcons();
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	RatioReporter reporter("User tree of 1,000 channels and 5,000 users built from scratch, as a ratio of a\n"
	                       "QStandardItemModel given the same rows (aim: overall at most 3):\n",
	                       {{"ratio_vs_reference", "overall per user"},
	                        {"tree_ratio_vs_reference", "rows alone per user"},
	                        {"channel_ratio", "per channel"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return reporter.failed() ? 1 : 0;
}
