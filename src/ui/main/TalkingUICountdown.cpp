/*
 * Supplies the default clock: each countdown wraps a QTimer whose timeout calls the callback given
 * at creation, and eventLoop hands out one shared clock that is made on first use.
 */
#include "ui/main/TalkingUICountdown.h"

#include <QtCore/QTimer>

namespace {

class TimerCountdown final : public Countdown {
public:
	explicit TimerCountdown(std::function< void() > expired) {
		// Single-shot, so each start ends in at most one call.
		m_timer.setSingleShot(true);
		QObject::connect(&m_timer, &QTimer::timeout, std::move(expired));
	}
	void setInterval(int milliseconds) override { m_timer.setInterval(milliseconds); }
	void start() override { m_timer.start(); }
	void stop() override { m_timer.stop(); }
	bool isActive() const override { return m_timer.isActive(); }

private:
	QTimer m_timer;
};

class EventLoopClock final : public CountdownClock {
public:
	std::unique_ptr< Countdown > createCountdown(std::function< void() > expired) override {
		return std::make_unique< TimerCountdown >(std::move(expired));
	}
};

} // namespace

CountdownClock &CountdownClock::eventLoop() {
	static EventLoopClock clock;
	return clock;
}
