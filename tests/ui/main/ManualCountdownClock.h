/*
 * A test CountdownClock whose time moves only through advance. Each Manual countdown adds itself
 * to the clock's list when built and removes itself when destroyed. start fixes a deadline from
 * the clock's current time plus the interval. advance repeatedly fires the earliest active
 * countdown due within the step, so callbacks run in deadline order.
 */
#ifndef DRENOT_TESTS_UI_MAIN_MANUALCOUNTDOWNCLOCK_H_
#define DRENOT_TESTS_UI_MAIN_MANUALCOUNTDOWNCLOCK_H_

#include "ui/main/TalkingUICountdown.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/// A clock that moves only when the test says so: `advance` fires, in deadline order, every
/// countdown that runs out meanwhile.
class ManualCountdownClock final : public CountdownClock {
public:
	std::unique_ptr< Countdown > createCountdown(std::function< void() > expired) override {
		return std::make_unique< Manual >(*this, std::move(expired));
	}

	// The clock rescans after every firing, so countdowns started or stopped by a callback count.
	// Example: at 0, deadlines 30 and 10, advance(50) fires 10, then 30, then the time rests at
	// 50. With equal deadlines the one registered first wins, since the comparison is strict.
	void advance(std::int64_t milliseconds) {
		const std::int64_t until = m_now + milliseconds;
		for (;;) {
			Manual *next = nullptr;
			for (Manual *countdown : m_countdowns) {
				if (countdown->m_active && countdown->m_deadline <= until &&
				    (!next || countdown->m_deadline < next->m_deadline)) {
					next = countdown;
				}
			}
			if (!next) {
				break;
			}
			// Time is moved to the deadline and the countdown deactivated before the callback. A
			// restart inside the callback therefore counts from the firing time.
			m_now = next->m_deadline;
			next->m_active = false;
			next->m_expired();
		}
		m_now = until;
	}

	/// How many countdowns run now.
	int running() const {
		return static_cast< int >(
		    std::count_if(m_countdowns.begin(), m_countdowns.end(), [](const Manual *c) { return c->m_active; }));
	}

private:
	class Manual final : public Countdown {
	public:
		Manual(ManualCountdownClock &clock, std::function< void() > expired)
		    : m_clock(clock), m_expired(std::move(expired)) {
			// The clock keeps only raw pointers, and the reference back means the clock must
			// outlive every countdown it made.
			m_clock.m_countdowns.push_back(this);
		}
		~Manual() override {
			auto &all = m_clock.m_countdowns;
			all.erase(std::remove(all.begin(), all.end(), this), all.end());
		}
		void setInterval(int milliseconds) override { m_interval = milliseconds; }
		void start() override {
			m_active = true;
			// The deadline is fixed here, so a later setInterval moves nothing until the next
			// start.
			m_deadline = m_clock.m_now + m_interval;
		}
		void stop() override { m_active = false; }
		bool isActive() const override { return m_active; }

		ManualCountdownClock &m_clock;
		std::function< void() > m_expired;
		int m_interval = 0;
		bool m_active = false;
		std::int64_t m_deadline = 0;
	};

	std::int64_t m_now = 0;
	std::vector< Manual * > m_countdowns;
};

#endif
