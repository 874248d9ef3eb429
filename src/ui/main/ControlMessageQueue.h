#ifndef DRENOT_UI_MAIN_CONTROLMESSAGEQUEUE_H_
#define DRENOT_UI_MAIN_CONTROLMESSAGEQUEUE_H_

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <deque>
#include <functional>
#include <utility>

/// The server's control messages on their way to their handlers, in the order they arrived. They
/// are handled at once, but at most `sliceMilliseconds` of them in a row: the rest waits until the
/// event loop has run, so that a flood of messages leaves input, painting and the remote-control
/// socket their turn. GUI thread only.
class ControlMessageQueue : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(ControlMessageQueue)

public:
	using Dispatch = std::function< void(unsigned int type, const QByteArray &payload) >;

	static constexpr int sliceMilliseconds = 25;

	ControlMessageQueue(Dispatch dispatch, QObject *parent);

	void enqueue(unsigned int type, const QByteArray &payload);
	/// Forgets every message not handled yet (the connection they came from is gone).
	void clear();
	int pending() const { return int(m_pending.size()); }

private:
	void drain();
	void eventLoopRan();

	Dispatch m_dispatch;
	std::deque< std::pair< unsigned int, QByteArray > > m_pending;
	/// Fires once the event loop runs again: the slice of work in a row is over.
	QTimer m_sliceEnd;
	QElapsedTimer m_slice;
};

#endif
