// The GUI thread's cost of one talk-state change in the talking window, on a server of 5,000 users
// in 1,000 channels of whom 50 are talking (50 rows in 50 boxes), the window shown.
//
// A change reaches the window as the audio threads send it: the state is set on another thread, and
// the model's announcement of it, through the one connection the window holds for every user,
// comes queued through the event loop. One measured change is the state flip of one of the 50 talking
// users (talking and whispering in turn, so that no row expires) on that thread and the GUI
// thread's event loop pass that follows it (the queued signal, the row's new icon, the window's
// deferred resize, the repaint).
//
// The reference is a bare `QLabel` in a shown window whose text flips between two words, the flip
// queued from the same other thread, with the event loop's pass after it (its layout request and
// repaint), in the same run.
// "ratio_vs_label" is the talking window's time per change divided by the label's: the median over
// the rounds, each round of both sides measured in turn (each side first every other time), as the
// GUI thread's CPU time, so that other work on a busy machine moves neither.
// "us_per_change" is the talking window's time per change in microseconds (informational).

#include "ProgramWindows.h"
#include "WindowBenchmarkMain.h"
#include "model/ClientUser.h"
#include "net/ProtocolTypes.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "support/Median.h"
#include "support/RatioReporter.h"
#include "support/ThreadCpuClock.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TalkingUI.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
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

/// The audio threads' stand-in: a thread that runs one job at a time for the GUI thread, which
/// waits until the job is done (so that what it posted is there for the next event loop pass).
class DeliveryThread {
public:
	DeliveryThread() : m_thread([this] { serve(); }) {}
	~DeliveryThread() {
		{
			std::lock_guard< std::mutex > lock(m_mutex);
			m_stopping = true;
		}
		m_changed.notify_all();
		m_thread.join();
	}
	DeliveryThread(const DeliveryThread &) = delete;
	DeliveryThread &operator=(const DeliveryThread &) = delete;

	void run(std::function< void() > job) {
		std::unique_lock< std::mutex > lock(m_mutex);
		m_job = std::move(job);
		m_changed.notify_all();
		m_changed.wait(lock, [this] { return !m_job; });
	}

private:
	void serve() {
		std::unique_lock< std::mutex > lock(m_mutex);
		while (true) {
			m_changed.wait(lock, [this] { return m_stopping || m_job; });
			if (m_stopping) {
				return;
			}
			m_job();
			m_job = nullptr;
			m_changed.notify_all();
		}
	}

	std::mutex m_mutex;
	std::condition_variable m_changed;
	std::function< void() > m_job;
	bool m_stopping = false;
	std::thread m_thread;
};

/// Nanoseconds for the given number of talk-state flips among the talking users, each set on the
/// delivery thread.
double talkRound(DeliveryThread &audio, const std::vector< ClientUser * > &talking, int changes, int &counter) {
	const auto start = Clock::now();
	for (int i = 0; i < changes; ++i, ++counter) {
		ClientUser *user = talking[static_cast< std::size_t >(counter) % talking.size()];
		const bool whisper = (counter / static_cast< int >(talking.size())) % 2 == 0;
		audio.run([user, whisper] {
			user->setTalking(whisper ? Settings::TalkState::Whispering : Settings::TalkState::Talking);
		});
		QCoreApplication::processEvents();
	}
	return std::chrono::duration< double, std::nano >(Clock::now() - start).count();
}

/// Nanoseconds for the given number of text flips of a shown label, each queued from the delivery
/// thread.
double labelRound(DeliveryThread &audio, QLabel &label, int changes, int &counter) {
	const auto start = Clock::now();
	for (int i = 0; i < changes; ++i, ++counter) {
		const bool whisper = counter % 2 == 0;
		audio.run([&label, whisper] {
			QMetaObject::invokeMethod(
			    &label,
			    [&label, whisper] {
				    label.setText(whisper ? QStringLiteral("Whispering") : QStringLiteral("Talking"));
			    },
			    Qt::QueuedConnection);
		});
		QCoreApplication::processEvents();
	}
	return std::chrono::duration< double, std::nano >(Clock::now() - start).count();
}

void BM_TalkStateChange(benchmark::State &state) {
	GlobalState &global = *g_globalState;
	ProgramWindows windows(global);
	TalkingUI &talkingUI = *windows.talking;
	fillServer(*windows.window);
	global.sessionId = 1;

	std::vector< ClientUser * > talking;
	// Sessions 2 to 51 sit in 50 different channels; session 1 is the local user's.
	for (unsigned int session = 2; talking.size() < static_cast< std::size_t >(kTalking); ++session) {
		ClientUser *user = ClientUser::get(session);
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

	DeliveryThread audio;
	int talkCounter = 0;
	int labelCounter = 0;
	talkRound(audio, talking, kChangesPerRound, talkCounter);
	labelRound(audio, label, kChangesPerRound, labelCounter);
	std::vector< double > ratios;
	std::vector< double > perChange;
	bool talkFirst = true;
	for (auto _ : state) {
		double talkTime = 0;
		double labelTime = 0;
		if (talkFirst) {
			talkTime = talkRound(audio, talking, kChangesPerRound, talkCounter);
			labelTime = labelRound(audio, label, kChangesPerRound, labelCounter);
		} else {
			labelTime = labelRound(audio, label, kChangesPerRound, labelCounter);
			talkTime = talkRound(audio, talking, kChangesPerRound, talkCounter);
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
}

BENCHMARK(BM_TalkStateChange)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char **argv) {
	RatioReporter reporter("Talk-state change in the talking window, set on another thread as the audio threads set\n"
	                       "it, against a bare QLabel text change queued from the same thread:\n",
	                       {{"ratio_vs_label", "ratio_vs_label"}, {"us_per_change", "us_per_change"}});
	return runWindowBenchmarks(argc, argv, reporter, BenchmarkLog::KeepsNone);
}
