#include "app/TerminationSignals.h"

#include "settings/GlobalState.h"
#include "ui/main/MainWindow.h"

#include <QtCore/QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void writeSignal(int) {
	const char byte = 1;
	const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
	(void)written;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {
	if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
		qWarning("TerminationSignals: no signal pipe");
		return;
	}
	::fcntl(g_signalPipe[0], F_SETFL, O_NONBLOCK);
	::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
	m_notifier = std::make_unique< QSocketNotifier >(g_signalPipe[0], QSocketNotifier::Read);
	connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::onSignal);

	struct sigaction action {};
	action.sa_handler = writeSignal;
	sigemptyset(&action.sa_mask);
	action.sa_flags = SA_RESTART;
	::sigaction(SIGTERM, &action, nullptr);
	::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
	if (g_signalPipe[0] < 0) {
		return;
	}
	struct sigaction action {};
	action.sa_handler = SIG_DFL;
	sigemptyset(&action.sa_mask);
	::sigaction(SIGTERM, &action, nullptr);
	::sigaction(SIGINT, &action, nullptr);
	m_notifier.reset();
	::close(g_signalPipe[0]);
	::close(g_signalPipe[1]);
	g_signalPipe[0] = g_signalPipe[1] = -1;
}

void TerminationSignals::onSignal() {
	char byte;
	while (::read(g_signalPipe[0], &byte, 1) == 1) {
	}
	if (!g_globalState) {
		return;
	}
	if (MainWindow *window = g_globalState->mainWindow) {
		qWarning("Termination requested. Closing without asking");
		window->forceQuit = true;
		window->close();
	} else {
		g_globalState->quit = true;
	}
}

#include "moc_TerminationSignals.cpp"
