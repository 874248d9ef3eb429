#ifndef DRENOT_CORE_DEBOUNCER_H_
#define DRENOT_CORE_DEBOUNCER_H_

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <cstdint>
#include <functional>

/// Turns a burst of notifications into one `settled` signal, a fixed delay after the last of them.
/// The clock can be replaced (tests pass their own and call `poll`). GUI thread (or the thread the
/// object lives on) only.
class Debouncer : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(Debouncer)
public:
	/// Monotonic milliseconds.
	using Clock = std::function< std::int64_t() >;

	/// The monotonic clock of the process, in milliseconds.
	static std::int64_t monotonicMilliseconds();

	Debouncer(int delayMs, Clock clock, QObject *parent = nullptr);

	int delay() const { return m_delayMs; }
	/// Whether a notification waits for its delay to pass.
	bool pending() const { return m_pending; }

public slots:
	/// Something happened: `settled` follows once the delay has passed without another notification.
	void notify();
	/// Emits `settled` when a notification waits and the delay has passed since the last one; else
	/// waits for the rest of the delay. The internal timer calls it.
	void poll();

signals:
	void settled();

private:
	const int m_delayMs;
	const Clock m_clock;
	QTimer m_timer;
	std::int64_t m_lastNotification = 0;
	bool m_pending = false;
};

#endif
