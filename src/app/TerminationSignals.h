#ifndef DRENOT_APP_TERMINATIONSIGNALS_H_
#define DRENOT_APP_TERMINATIONSIGNALS_H_

#include <QtCore/QObject>

#include <memory>

class QSocketNotifier;

/// Turns SIGTERM and SIGINT into an orderly end, as a desktop session ending does: the main window
/// closes without asking, so the event loop returns and the normal shutdown runs. Before the main
/// window exists the request only marks the run to end before the event loop.
///
/// A request must not be lost on a program that cannot act on it: a second SIGTERM or SIGINT, or
/// a first one that the GUI thread has not answered by closing the main window within 5 seconds
/// (it is busy, or there is no window yet), ends the process at once with exit code 1. The
/// settings file on disk is whole either way, since it is only ever replaced in one step.
class TerminationSignals : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(TerminationSignals)

public:
	/// How long a first request may stay unanswered.
	static constexpr unsigned int kAnswerSeconds = 5;

	explicit TerminationSignals(QObject *parent = nullptr);
	~TerminationSignals() override;

private slots:
	void onSignal();

private:
	std::unique_ptr< QSocketNotifier > m_notifier;
};

#endif
