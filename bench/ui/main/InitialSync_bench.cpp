// The GUI thread's work for the session start of a large server: 1,000 channel states (10 below
// the root, 99 below each of those) and 5,000 user states, handed to the main window's dispatch
// one message at a time as the connection thread posts them.
//
// The reference is the parse alone of the same payloads into their message objects, in the same
// run. "ratio_vs_parse" is the dispatch's time per message divided by the parse's time per message.
// "us_per_message" is the dispatch's time per message in microseconds (informational).
// "scaling_10k_vs_1k" compares the time per channel state of 10,000 channels below one parent
// with that of 1,000: near 1 when each state costs the same however many came before, near 10 when
// the cost grows with the number of siblings.

#include "model/Channel.h"
#include "model/ModelLifetime.h"
#include "model/UserModel.h"
#include "net/ProtocolTypes.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "ui/log/Log.h"
#include "ui/main/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <chrono>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Palvor::Protocol::TCPMessageType;
using Payloads = std::vector< std::pair< TCPMessageType, QByteArray > >;

constexpr int kTopChannels = 10;
constexpr int kChannelsPerTop = 99;
constexpr int kUsers = 5000;

QByteArray encode(const google::protobuf::Message &message) {
	return QByteArray::fromStdString(message.SerializeAsString());
}

PalvorProto::ChannelState channelState(int id, int parent, int nameSeed, int channels) {
	PalvorProto::ChannelState m;
	m.set_channel_id(static_cast< unsigned int >(id));
	m.set_parent(static_cast< unsigned int >(parent));
	m.set_name(QStringLiteral("Channel %1").arg((nameSeed * 7919) % channels, 5, 10, QLatin1Char('0')).toStdString());
	m.set_position(0);
	m.set_description("A channel");
	return m;
}

/// The session start of the large server: channels parent first, then the users.
Payloads largeServer() {
	const int channels = kTopChannels * (1 + kChannelsPerTop);
	Payloads payloads;
	int id = 1;
	for (int top = 0; top < kTopChannels; ++top) {
		const int parent = id;
		payloads.emplace_back(TCPMessageType::ChannelState, encode(channelState(id, 0, id, channels)));
		++id;
		for (int below = 0; below < kChannelsPerTop; ++below, ++id) {
			payloads.emplace_back(TCPMessageType::ChannelState, encode(channelState(id, parent, id, channels)));
		}
	}
	for (int i = 0; i < kUsers; ++i) {
		PalvorProto::UserState m;
		m.set_session(static_cast< unsigned int >(i + 1));
		m.set_name(QStringLiteral("User %1").arg((i * 7919) % kUsers, 5, 10, QLatin1Char('0')).toStdString());
		m.set_channel_id(static_cast< unsigned int >(1 + i % channels));
		m.set_self_mute(i % 3 == 0);
		payloads.emplace_back(TCPMessageType::UserState, encode(m));
	}
	return payloads;
}

/// count channel states, all below the root.
Payloads flatChannels(int count) {
	Payloads payloads;
	for (int id = 1; id <= count; ++id) {
		payloads.emplace_back(TCPMessageType::ChannelState, encode(channelState(id, 0, id, count)));
	}
	return payloads;
}

/// Nanoseconds for handing every payload to a fresh window's dispatch.
double dispatchRound(const Payloads &payloads) {
	MainWindow window;
	g_globalState->mainWindow = &window;
	const auto start = Clock::now();
	for (const auto &payload : payloads) {
		window.dispatchControlMessage(static_cast< unsigned int >(payload.first), payload.second);
	}
	// The work the messages left for the event loop (the tree's filter pass) counts too; the
	// session start comes as one burst, faster than the GUI thread takes it.
	QCoreApplication::sendPostedEvents();
	const auto end = Clock::now();
	benchmark::DoNotOptimize(window.userModel->rowCount());
	g_globalState->mainWindow = nullptr;
	return std::chrono::duration< double, std::nano >(end - start).count();
}

/// Nanoseconds for parsing every payload into its message object.
double parseRound(const Payloads &payloads) {
	const auto start = Clock::now();
	for (const auto &payload : payloads) {
		if (payload.first == TCPMessageType::ChannelState) {
			PalvorProto::ChannelState m;
			benchmark::DoNotOptimize(m.ParseFromArray(payload.second.constData(), payload.second.size()));
		} else {
			PalvorProto::UserState m;
			benchmark::DoNotOptimize(m.ParseFromArray(payload.second.constData(), payload.second.size()));
		}
	}
	const auto end = Clock::now();
	return std::chrono::duration< double, std::nano >(end - start).count();
}

void BM_InitialSynchronisation(benchmark::State &state) {
	const Payloads server = largeServer();
	const Payloads small = flatChannels(1000);
	const Payloads large = flatChannels(10000);
	dispatchRound(server);
	parseRound(server);
	double dispatch = 0;
	double parse = 0;
	double smallTime = 0;
	double largeTime = 0;
	for (auto _ : state) {
		dispatch += dispatchRound(server);
		parse += parseRound(server);
		smallTime += dispatchRound(small);
		largeTime += dispatchRound(large);
		ModelLifetime::deleteReleased();
	}
	const double messages = double(server.size()) * double(state.iterations());
	state.counters["ratio_vs_parse"] = dispatch / parse;
	state.counters["us_per_message"] = dispatch / messages / 1000.0;
	state.counters["scaling_10k_vs_1k"] = (largeTime / double(large.size())) / (smallTime / double(small.size()));
}

BENCHMARK(BM_InitialSynchronisation)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	QApplication app(argc, argv);
	QTemporaryDir folder;
	GlobalState globalState(folder.filePath(QStringLiteral("palvor_settings.json")));
	g_globalState = &globalState;
	globalState.log = new Log();
	// The log keeps no lines during the run: what is measured is the handlers' own work.
	for (int type = Log::firstMsgType; type <= Log::lastMsgType; ++type) {
		globalState.settings.messageFlags[type] = 0;
	}
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	delete globalState.log;
	globalState.log = nullptr;
	g_globalState = nullptr;
	return 0;
}
