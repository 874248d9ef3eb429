#ifndef DRENOT_APP_TERMINATIONSIGNALS_H_
#define DRENOT_APP_TERMINATIONSIGNALS_H_

#include <QtCore/QObject>

#include <memory>

class QSocketNotifier;

/// Turns SIGTERM and SIGINT into an orderly end, as a desktop session ending does: the main window
/// closes without asking, so the event loop returns and the normal shutdown runs. Before the main
/// window exists the request only marks the run to end before the event loop.
class TerminationSignals : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(TerminationSignals)

public:
	explicit TerminationSignals(QObject *parent = nullptr);
	~TerminationSignals() override;

private slots:
	void onSignal();

private:
	std::unique_ptr< QSocketNotifier > m_notifier;
};

#endif
