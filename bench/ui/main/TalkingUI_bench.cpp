// The GUI thread's cost of one talk-state change in the talking window, on a server of 5,000 users
// in 1,000 channels of whom 50 are talking (50 rows in 50 boxes), the window shown.
//
// A change reaches the window as the audio threads send it: queued, through the event loop. One
// measured change is the state flip of one of the 50 talking users (talking and whispering in
// turn, so that no row expires) and the event loop's pass that follows it (the queued signal, the
// row's new icon, the window's deferred resize, the repaint).
//
// The reference is a bare `QLabel` in a shown window whose text flips between two words, with the
// event loop's pass after it (its layout request and repaint), in the same run.
// "ratio_vs_label" is the talking window's time per change divided by the label's: the median over
// the rounds, each round of both sides measured in turn (each side first every other time), as the
// GUI thread's CPU time, so that other work on a busy machine moves neither.
// "us_per_change" is the talking window's time per change in microseconds (informational).

#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ProtocolTypes.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "support/Median.h"
#include "support/RatioReporter.h"
#include "support/ThreadCpuClock.h"
#include "ui/log/Log.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TalkingUI.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <chrono>
#include <vector>

namespace {

using Clock = ThreadCpuClock;
using Palvor::Protocol::TCPMessageType;

constexpr int kTopChannels = 10;
constexpr int kChannelsPerTop = 99;
constexpr int kChannels = kTopChannels * (1 + kChannelsPerTop);
constexpr int kUsers = 5000;
constexpr int kTalking = 50;
constexpr int kChangesPerRound = 400;

void deliver(MainWindow &window, TCPMessageType type, const google::protobuf::Message &message) {
	window.dispatchControlMessage(static_cast< unsigned int >(type),
	                              QByteArray::fromStdString(message.SerializeAsString()));
}

/// The large server's channels and users, handed to the window's handlers.
void fillServer(MainWindow &window) {
	int id = 1;
	for (int top = 0; top < kTopChannels; ++top) {
		const int parent = id;
		for (int below = 0; below <= kChannelsPerTop; ++below, ++id) {
			PalvorProto::ChannelState m;
			m.set_channel_id(static_cast< unsigned int >(id));
			m.set_parent(below == 0 ? 0u : static_cast< unsigned int >(parent));
			m.set_name(
			    QStringLiteral("Channel %1").arg((id * 7919) % kChannels, 4, 10, QLatin1Char('0')).toStdString());
			deliver(window, TCPMessageType::ChannelState, m);
		}
	}
	for (int i = 0; i < kUsers; ++i) {
		PalvorProto::UserState m;
		m.set_session(static_cast< unsigned int >(i + 1));
		m.set_name(QStringLiteral("User %1").arg((i * 7919) % kUsers, 4, 10, QLatin1Char('0')).toStdString());
		m.set_channel_id(static_cast< unsigned int >(1 + (i * 37) % kChannels));
		deliver(window, TCPMessageType::UserState, m);
	}
}

/// Nanoseconds for the given number of talk-state flips among the talking users.
double talkRound(const std::vector< ClientUser * > &talking, int changes, int &counter) {
	const auto start = Clock::now();
	for (int i = 0; i < changes; ++i, ++counter) {
		ClientUser *user = talking[static_cast< std::size_t >(counter) % talking.size()];
		const bool whisper = (counter / static_cast< int >(talking.size())) % 2 == 0;
		user->setTalking(whisper ? Settings::TalkState::Whispering : Settings::TalkState::Talking);
		QCoreApplication::processEvents();
	}
	return std::chrono::duration< double, std::nano >(Clock::now() - start).count();
}

/// Nanoseconds for the given number of text flips of a shown label.
double labelRound(QLabel &label, int changes, int &counter) {
	const auto start = Clock::now();
	for (int i = 0; i < changes; ++i, ++counter) {
		label.setText(counter % 2 == 0 ? QStringLiteral("Whispering") : QStringLiteral("Talking"));
		QCoreApplication::processEvents();
	}
	return std::chrono::duration< double, std::nano >(Clock::now() - start).count();
}

void BM_TalkStateChange(benchmark::State &state) {
	GlobalState &global = *g_globalState;
	MainWindow window;
	global.mainWindow = &window;
	TalkingUI talkingUI(global);
	global.talkingUI = &talkingUI;
	fillServer(window);
	global.sessionId = 1;

	std::vector< ClientUser * > talking;
	// Sessions 2 to 51 sit in 50 different channels; session 1 is the local user's.
	for (unsigned int session = 2; talking.size() < static_cast< std::size_t >(kTalking); ++session) {
		ClientUser *user = ClientUser::get(session);
		// Only the talking window listens, and queued, as it hears the audio threads.
		QObject::disconnect(user, &ClientUser::talkingStateChanged, nullptr, nullptr);
		QObject::connect(user, &ClientUser::talkingStateChanged, &talkingUI, &TalkingUI::on_talkingStateChanged,
		                 Qt::QueuedConnection);
		user->setTalking(Settings::TalkState::Talking);
		talking.push_back(user);
	}
	talkingUI.show();
	QCoreApplication::processEvents();
	if (talkingUI.containers().size() != static_cast< std::size_t >(kTalking)) {
		state.SkipWithError("the talking users did not get their rows");
		return;
	}

	QWidget holder;
	auto *layout = new QVBoxLayout(&holder);
	QLabel label(QStringLiteral("Talking"));
	layout->addWidget(&label);
	holder.show();
	QCoreApplication::processEvents();

	int talkCounter = 0;
	int labelCounter = 0;
	talkRound(talking, kChangesPerRound, talkCounter);
	labelRound(label, kChangesPerRound, labelCounter);
	std::vector< double > ratios;
	std::vector< double > perChange;
	bool talkFirst = true;
	for (auto _ : state) {
		double talkTime = 0;
		double labelTime = 0;
		if (talkFirst) {
			talkTime = talkRound(talking, kChangesPerRound, talkCounter);
			labelTime = labelRound(label, kChangesPerRound, labelCounter);
		} else {
			labelTime = labelRound(label, kChangesPerRound, labelCounter);
			talkTime = talkRound(talking, kChangesPerRound, talkCounter);
		}
		talkFirst = !talkFirst;
		ratios.push_back(talkTime / labelTime);
		perChange.push_back(talkTime / kChangesPerRound / 1000.0);
	}
	state.counters["ratio_vs_label"] = median(ratios);
	state.counters["us_per_change"] = median(perChange);
	if (talkingUI.containers().size() != static_cast< std::size_t >(kTalking)) {
		state.SkipWithError("rows went while their users talked");
	}
	global.talkingUI = nullptr;
	global.mainWindow = nullptr;
}

BENCHMARK(BM_TalkStateChange)->Unit(benchmark::kMillisecond)->Iterations(9);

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
	for (int type = Log::firstMsgType; type <= Log::lastMsgType; ++type) {
		globalState.settings.messageFlags[type] = 0;
	}
	benchmark::Initialize(&argc, argv);
	RatioReporter reporter("Talk-state change in the talking window against a bare QLabel text change",
	                       {{"ratio_vs_label", "ratio_vs_label"}, {"us_per_change", "us_per_change"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	delete globalState.log;
	globalState.log = nullptr;
	g_globalState = nullptr;
	return reporter.failed() ? 1 : 0;
}
