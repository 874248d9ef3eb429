// The GUI thread while the server browser shows and pings a public list of 2,000 servers.
//
// BM_PublicListPings: a browser opened on a shared public list of 2,000 entries (loopback
// addresses; a responder thread answers the pings of those whose address it could bind), its
// public group expanded (merge, filter and lookups) and left to ping for three seconds. A 1 ms
// timer on the GUI thread measures the longest gap between its firings over the whole run, in the
// GUI thread's own CPU time (so that the time a busy machine gives other processes does not count
// as a stall of the window). "worst_stall_vs_frame" is that gap divided by one frame of 16 ms (the
// bound is 50 ms, a ratio of about 3); "worst_stall_ms" gives it in milliseconds,
// "worst_wall_stall_ms" the same gap by the wall clock (informational) and "replies" the pings
// answered.
#include "core/Timer.h"
#include "settings/GlobalState.h"
#include "support/RatioReporter.h"
#include "support/ThreadCpuClock.h"
#include "ui/connect/ConnectDialog.h"
#include "ui/connect/PublicServerList.h"
#include "ui/connect/ServerItem.h"
#include "ui/connect/ServerView.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtWidgets/QApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kEntries = 2000;
constexpr int kHosts = 100;
constexpr quint16 kFirstPort = 41000;

/// Answers legacy pings with the 24-byte extended reply, from the address each one was sent to.
class Responder {
public:
	Responder() {
		for (int i = 0; i < kEntries; ++i) {
			const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
			sockaddr_in address{};
			address.sin_family = AF_INET;
			address.sin_port = htons(port(i));
			address.sin_addr.s_addr = htonl(host(i));
			if (fd < 0 || bind(fd, reinterpret_cast< sockaddr * >(&address), sizeof(address)) != 0) {
				if (fd >= 0) {
					close(fd);
				}
				continue;
			}
			m_polls.push_back({fd, POLLIN, 0});
		}
		m_thread = std::thread([this]() { run(); });
	}
	~Responder() {
		m_stop = true;
		m_thread.join();
		for (const pollfd &entry : m_polls) {
			close(entry.fd);
		}
	}

	static quint32 host(int i) { return 0x7F000001u + static_cast< quint32 >(i % kHosts); }
	static quint16 port(int i) { return static_cast< quint16 >(kFirstPort + i / kHosts); }

	std::atomic< int > replies{0};

private:
	void run() {
		while (!m_stop) {
			if (poll(m_polls.data(), m_polls.size(), 20) <= 0) {
				continue;
			}
			for (pollfd &entry : m_polls) {
				if (!(entry.revents & POLLIN)) {
					continue;
				}
				unsigned char buffer[1024];
				sockaddr_in from{};
				socklen_t length = sizeof(from);
				const ssize_t size =
				    recvfrom(entry.fd, buffer, sizeof(buffer), 0, reinterpret_cast< sockaddr * >(&from), &length);
				if (size != 12) {
					continue;
				}
				unsigned char reply[24] = {0, 1, 4, 0};
				std::copy(buffer + 4, buffer + 12, reply + 4);
				reply[15] = 3;
				reply[19] = 50;
				sendto(entry.fd, reply, sizeof(reply), 0, reinterpret_cast< sockaddr * >(&from), length);
				++replies;
			}
		}
	}

	std::vector< pollfd > m_polls;
	std::atomic< bool > m_stop{false};
	std::thread m_thread;
};

void BM_PublicListPings(benchmark::State &state) {
	Responder responder;
	double worstMs = 0;
	double worstWallMs = 0;
	for (auto _ : state) {
		PublicServerList::clear();
		for (int i = 0; i < kEntries; ++i) {
			PublicInfo info;
			info.name = QStringLiteral("Public server %1").arg(i);
			info.hostname = QHostAddress(Responder::host(i)).toString();
			info.port = Responder::port(i);
			info.country = QStringLiteral("Germany");
			info.countryCode = QStringLiteral("de");
			info.continentCode = QStringLiteral("eu");
			PublicServerList::entries().append(info);
		}
		PublicServerList::setFetchTime(monotonicMicroseconds());

		std::unique_ptr< ConnectDialog > dialog;
		QElapsedTimer clock;
		qint64 last = 0;
		qint64 worst = 0;
		ThreadCpuClock::time_point lastCpu = ThreadCpuClock::now();
		ThreadCpuClock::duration worstCpu{0};
		QTimer probe;
		probe.setTimerType(Qt::PreciseTimer);
		QObject::connect(&probe, &QTimer::timeout, [&]() {
			const qint64 now = clock.nsecsElapsed();
			worst = std::max(worst, now - last);
			last = now;
			const ThreadCpuClock::time_point nowCpu = ThreadCpuClock::now();
			worstCpu = std::max(worstCpu, nowCpu - lastCpu);
			lastCpu = nowCpu;
		});
		QTimer::singleShot(50, [&]() {
			// No favourites: building the dialog expands the public group and merges the list.
			dialog = std::make_unique< ConnectDialog >(nullptr, false);
			dialog->show();
		});
		QEventLoop loop;
		QTimer::singleShot(3050, &loop, &QEventLoop::quit);
		clock.start();
		lastCpu = ThreadCpuClock::now();
		probe.start(1);
		loop.exec();
		probe.stop();
		if (!dialog || dialog->qtwServers->publicRoot->children.size() != kEntries) {
			state.SkipWithError("the public list was not merged");
			return;
		}
		dialog.reset();
		worstMs = std::max(worstMs, static_cast< double >(worstCpu.count()) / 1e6);
		worstWallMs = std::max(worstWallMs, static_cast< double >(worst) / 1e6);
	}
	state.counters["worst_stall_vs_frame"] = worstMs / 16.0;
	state.counters["worst_stall_ms"] = worstMs;
	state.counters["worst_wall_stall_ms"] = worstWallMs;
	state.counters["replies"] = responder.replies.load();
}
BENCHMARK(BM_PublicListPings)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
	qputenv("QT_QPA_PLATFORM", "offscreen");
	qputenv("DRENOT_TEST_MESSAGEBOX", "");
	QApplication application(argc, argv);
	GlobalState state;
	g_globalState = &state;
	state.settings.disable_public_server_list = false;
	state.settings.viewed_server_ping_consent_message = true;
	state.settings.server_filter_mode = Settings::ServerFilterMode::ShowAll;

	benchmark::Initialize(&argc, argv);
	RatioReporter reporter("GUI thread stalls of the server browser pinging 2,000 public servers, against one frame",
	                       {{"worst_stall_vs_frame", "worst_stall_vs_frame"},
	                        {"worst_stall_ms", "worst_stall_ms"},
	                        {"worst_wall_stall_ms", "worst_wall_stall_ms"},
	                        {"replies", "replies"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	g_globalState = nullptr;
	return reporter.failed() ? 1 : 0;
}
