#ifndef DRENOT_UI_MAIN_TALKINGUICOUNTDOWN_H_
#define DRENOT_UI_MAIN_TALKINGUICOUNTDOWN_H_

#include <functional>
#include <memory>

/// A one-shot countdown that the talking window's silent rows run before they expire. Stopped when
/// made; `start` (re)starts it with the interval set last.
class Countdown {
public:
	virtual ~Countdown() = default;
	virtual void setInterval(int milliseconds) = 0;
	virtual void start() = 0;
	virtual void stop() = 0;
	virtual bool isActive() const = 0;
};

/// Makes the countdowns; the window takes its clock at construction, so tests can drive the rows'
/// lifetimes themselves. GUI thread.
class CountdownClock {
public:
	virtual ~CountdownClock() = default;
	/// A stopped countdown that calls expired once, on the GUI thread, when it runs out.
	virtual std::unique_ptr< Countdown > createCountdown(std::function< void() > expired) = 0;

	/// The clock of the event loop (`QTimer`).
	static CountdownClock &eventLoop();
};

#endif
