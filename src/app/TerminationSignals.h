#ifndef DRENOT_APP_TERMINATIONSIGNALS_H_
#define DRENOT_APP_TERMINATIONSIGNALS_H_

#include <QtCore/QObject>

#include <memory>

class QSocketNotifier;

/// Turns SIGTERM and SIGINT into an orderly end, as a desktop session ending does: the run is
/// marked to end (the global state's quit flag, which every later start-up step checks), every
/// dialog that is open or opens from then on is cancelled, so that the modal wizards and boxes of
/// the start-up return, and the main window, once it exists, closes without asking, so that the
/// event loop returns and the normal shutdown runs.
///
/// A request must not be lost on a program that cannot act on it, nor on an end that hangs: a
/// second SIGTERM or SIGINT, or a first one after which the process has not ended within 5
/// seconds (the GUI thread is busy, or the shutdown waits on something that does not come), ends
/// the process at once with exit code 1. The settings file on disk is whole either way, since it
/// is only ever replaced in one step.
class TerminationSignals : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(TerminationSignals)

public:
	/// How long the process may take to end after a first request.
	static constexpr unsigned int kAnswerSeconds = 5;

	explicit TerminationSignals(QObject *parent = nullptr);
	~TerminationSignals() override;

protected:
	/// Cancels each dialog that is shown once an end was requested.
	bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
	void onSignal();

private:
	/// Cancels every dialog that is open now.
	static void cancelOpenDialogs();

	std::unique_ptr< QSocketNotifier > m_notifier;
	bool m_requested = false;
};

#endif
