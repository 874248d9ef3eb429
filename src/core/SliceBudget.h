#ifndef DRENOT_CORE_SLICEBUDGET_H_
#define DRENOT_CORE_SLICEBUDGET_H_

#include <QtCore/QElapsedTimer>

/// The time one pass of the event loop may spend on a long piece of work before it lets the loop
/// run again. The work counts what it has done with `spend`; the clock is read only every
/// `unitsPerReading` units, so that counting costs next to nothing.
class SliceBudget {
public:
	/// A budget of `milliseconds` from now; a negative value is a budget that never runs out.
	explicit SliceBudget(int milliseconds) : m_limit(qint64(milliseconds) * 1000000) { m_clock.start(); }

	static SliceBudget unlimited() { return SliceBudget(-1); }

	/// Counts `units` more units of work; true once the budget is spent. Work that calls this after
	/// each step always makes progress, however small the budget.
	bool spend(int units = 1) {
		if (m_spent || m_limit < 0) {
			return m_spent;
		}
		m_units += units;
		if (m_units >= m_nextReading) {
			m_nextReading = m_units + unitsPerReading;
			m_spent = m_clock.nsecsElapsed() >= m_limit;
		}
		return m_spent;
	}

	bool spent() const { return m_spent; }

	static constexpr qint64 unitsPerReading = 64;

private:
	QElapsedTimer m_clock;
	qint64 m_limit;
	qint64 m_units = 0;
	qint64 m_nextReading = 0;
	bool m_spent = false;
};

#endif
