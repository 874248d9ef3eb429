// Building the user tree of a large server from scratch: 1,000 channels (10 below the root, 99
// below each of those) and 5,000 users arriving in the root and moved into their channels, as the
// session start of such a server does it.
//
// The reference is a plain QStandardItemModel filled with the same rows in the same run: the
// channel rows first, then one appended row per user in that user's channel. "ratio_vs_reference"
// is the tree model's time per inserted user divided by the reference's. Part of that time is not
// the tree's: each arriving user is a registered `ClientUser` with six state signals connected and
// is moved between two channel objects. A third round does only that, and
// "tree_ratio_vs_reference" is the model's time per user without it, divided by the reference's.
// "channel_ratio" is the first ratio for the channel rows (informational: the tree model places
// every channel among its sorted siblings, the reference only appends).

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/ModelLifetime.h"
#include "model/UserModel.h"
#include "model/UserTreeIcons.h"
#include "settings/GlobalState.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QStandardItemModel>

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTopChannels = 10;
constexpr int kChannelsPerTop = 99;
constexpr int kChannels = kTopChannels * (1 + kChannelsPerTop);
constexpr int kUsers = 5000;

QString channelName(int i) {
	return QStringLiteral("Channel %1").arg((i * 7919) % kChannels, 4, 10, QLatin1Char('0'));
}

/// Users arrive in a scrambled name order, so that each one is really sorted into its channel.
QString userName(int i) {
	return QStringLiteral("User %1").arg((i * 7919) % kUsers, 5, 10, QLatin1Char('0'));
}

struct Times {
	double channels = 0;
	double users = 0;
};

Times modelRound(GlobalState &state) {
	Channel *root = Channel::add(0, QStringLiteral("Root"));
	Times times;
	{
		UserModel model(state);
		std::vector< Channel * > channels;
		channels.reserve(kChannels);
		const auto start = Clock::now();
		int id = 1;
		for (int top = 0; top < kTopChannels; ++top) {
			Channel *parent = model.addChannel(id, root, channelName(id));
			channels.push_back(parent);
			++id;
			for (int below = 0; below < kChannelsPerTop; ++below, ++id) {
				channels.push_back(model.addChannel(id, parent, channelName(id)));
			}
		}
		const auto middle = Clock::now();
		for (int i = 0; i < kUsers; ++i) {
			ClientUser *user = model.addUser(static_cast< std::uint32_t >(i + 1), userName(i));
			model.moveUser(user, channels[static_cast< std::size_t >(i % kChannels)]);
		}
		const auto end = Clock::now();
		times.channels = std::chrono::duration< double, std::nano >(middle - start).count();
		times.users = std::chrono::duration< double, std::nano >(end - middle).count();
		benchmark::DoNotOptimize(model.rowCount(model.index(root)));
	}
	Channel::destroy(root);
	ModelLifetime::deleteReleased();
	return times;
}

Times referenceRound() {
	QStandardItemModel model;
	std::vector< QStandardItem * > channels;
	channels.reserve(kChannels);
	Times times;
	const auto start = Clock::now();
	QStandardItem *root = new QStandardItem(QStringLiteral("Root"));
	model.appendRow(root);
	int id = 1;
	for (int top = 0; top < kTopChannels; ++top) {
		QStandardItem *parent = new QStandardItem(channelName(id++));
		root->appendRow(parent);
		channels.push_back(parent);
		for (int below = 0; below < kChannelsPerTop; ++below) {
			QStandardItem *channel = new QStandardItem(channelName(id++));
			parent->appendRow(channel);
			channels.push_back(channel);
		}
	}
	const auto middle = Clock::now();
	for (int i = 0; i < kUsers; ++i) {
		channels[static_cast< std::size_t >(i % kChannels)]->appendRow(new QStandardItem(userName(i)));
	}
	const auto end = Clock::now();
	times.channels = std::chrono::duration< double, std::nano >(middle - start).count();
	times.users = std::chrono::duration< double, std::nano >(end - middle).count();
	benchmark::DoNotOptimize(model.rowCount());
	return times;
}

/// The model objects' own part of an arrival, without any tree: register the user, connect its six
/// state signals, put it into the root and then into its channel.
double objectsRound() {
	Channel *root = Channel::add(0, QStringLiteral("Root"));
	std::vector< Channel * > channels;
	channels.reserve(kChannels);
	for (int id = 1; id <= kChannels; ++id) {
		Channel *channel = Channel::add(id, channelName(id));
		root->addChannel(channel);
		channels.push_back(channel);
	}
	QObject receiver;
	const auto start = Clock::now();
	for (int i = 0; i < kUsers; ++i) {
		ClientUser *user = ClientUser::add(static_cast< std::uint32_t >(i + 1), &receiver);
		user->name = userName(i);
		const auto slot = [] {};
		QObject::connect(user, &ClientUser::talkingStateChanged, &receiver, slot);
		QObject::connect(user, &ClientUser::muteDeafStateChanged, &receiver, slot);
		QObject::connect(user, &ClientUser::prioritySpeakerStateChanged, &receiver, slot);
		QObject::connect(user, &ClientUser::recordingStateChanged, &receiver, slot);
		QObject::connect(user, &ClientUser::localVolumeAdjustmentsChanged, &receiver, slot);
		QObject::connect(user, &ClientUser::localNicknameChanged, &receiver, slot);
		root->addClientUser(user);
		channels[static_cast< std::size_t >(i % kChannels)]->addClientUser(user);
	}
	const auto end = Clock::now();
	Channel::destroy(root);
	ModelLifetime::deleteReleased();
	return std::chrono::duration< double, std::nano >(end - start).count();
}

void BM_UserTreeFromScratch(benchmark::State &state) {
	QTemporaryDir folder;
	GlobalState globalState(folder.filePath(QStringLiteral("palvor_settings.json")));
	// One untimed pair first: the allocator's and the caches' first touches count for neither side.
	modelRound(globalState);
	referenceRound();
	objectsRound();
	Times model;
	Times reference;
	double objects = 0;
	for (auto _ : state) {
		// The rounds alternate, so that all see the same state of the machine.
		const Times m = modelRound(globalState);
		const Times r = referenceRound();
		objects += objectsRound();
		model.channels += m.channels;
		model.users += m.users;
		reference.channels += r.channels;
		reference.users += r.users;
	}
	state.counters["ratio_vs_reference"] = model.users / reference.users;
	state.counters["tree_ratio_vs_reference"] = (model.users - objects) / reference.users;
	state.counters["channel_ratio"] = model.channels / reference.channels;
}

BENCHMARK(BM_UserTreeFromScratch)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) {
	QCoreApplication app(argc, argv);
	// The tree loads its state icons from the built-in files, as the program does.
	registerUserTreeIcons();
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
