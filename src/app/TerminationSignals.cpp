#include "app/TerminationSignals.h"

#include "settings/GlobalState.h"
#include "ui/main/MainWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QSocketNotifier>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Signal handlers can reach nothing but process-wide state; these belong to the one
// TerminationSignals object that installed the handlers.
int g_signalPipe[2] = {-1, -1};
std::atomic< int > g_requests{0};
static_assert(std::atomic< int >::is_always_lock_free, "the handlers need a lock-free counter");

void writeText(const char *text, size_t length) {
	const ssize_t written = ::write(STDERR_FILENO, text, length);
	(void)written;
}

void endAfterUnansweredRequest(int) {
	static const char text[] = "Termination request not carried out within 5 seconds; ending now\n";
	writeText(text, sizeof(text) - 1);
	::_exit(1);
}

void onTerminationSignal(int) {
	if (g_requests.fetch_add(1) > 0) {
		static const char text[] = "Second termination request; ending now\n";
		writeText(text, sizeof(text) - 1);
		::_exit(1);
	}
	// Armed until the process ends: an orderly end that hangs is ended too.
	::alarm(TerminationSignals::kAnswerSeconds);
	const char byte = 1;
	const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
	(void)written;
}

void setHandler(int signal, void (*handler)(int)) {
	struct sigaction action {};
	action.sa_handler = handler;
	sigemptyset(&action.sa_mask);
	// The handlers of the two requests never interrupt each other on one thread.
	sigaddset(&action.sa_mask, SIGTERM);
	sigaddset(&action.sa_mask, SIGINT);
	action.sa_flags = SA_RESTART;
	::sigaction(signal, &action, nullptr);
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

	g_requests = 0;
	setHandler(SIGALRM, endAfterUnansweredRequest);
	setHandler(SIGTERM, onTerminationSignal);
	setHandler(SIGINT, onTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
	if (g_signalPipe[0] < 0) {
		return;
	}
	setHandler(SIGTERM, SIG_DFL);
	setHandler(SIGINT, SIG_DFL);
	// After a request the deadline stays armed for what is left of the process.
	if (g_requests.load() == 0) {
		::alarm(0);
		setHandler(SIGALRM, SIG_DFL);
	}
	m_notifier.reset();
	::close(g_signalPipe[0]);
	::close(g_signalPipe[1]);
	g_signalPipe[0] = g_signalPipe[1] = -1;
}

bool TerminationSignals::eventFilter(QObject *watched, QEvent *event) {
	if (event->type() == QEvent::Show) {
		if (QDialog *dialog = qobject_cast< QDialog * >(watched); dialog && dialog->isWindow()) {
			// Queued: the dialog's own event loop, about to start, carries it out.
			QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
		}
	}
	return QObject::eventFilter(watched, event);
}

void TerminationSignals::cancelOpenDialogs() {
	QList< QPointer< QDialog > > dialogs;
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		if (QDialog *dialog = qobject_cast< QDialog * >(widget); dialog && dialog->isVisible()) {
			dialogs.append(dialog);
		}
	}
	// Rejecting one dialog may close or delete another.
	for (const QPointer< QDialog > &dialog : dialogs) {
		if (dialog && dialog->isVisible()) {
			dialog->reject();
		}
	}
}

void TerminationSignals::onSignal() {
	char byte;
	while (::read(g_signalPipe[0], &byte, 1) == 1) {
	}
	if (m_requested || !g_globalState) {
		return;
	}
	m_requested = true;
	qWarning("Termination requested. Closing without asking");
	// No further start-up step runs, the event loop is skipped and no new connection is opened.
	g_globalState->quit = true;
	if (qobject_cast< QApplication * >(QCoreApplication::instance())) {
		QCoreApplication::instance()->installEventFilter(this);
		cancelOpenDialogs();
	}
	if (MainWindow *window = g_globalState->mainWindow) {
		window->suppressQuitQuestion = true;
		window->close();
	}
}

#include "moc_TerminationSignals.cpp"
