/*
 * Throttles warnings one kind at a time. warn reads the monotonic clock, admit decides under the
 * lock and hands back the held-back count, and line appends that count to the text.
 */
#include "core/RateLimitedWarning.h"

#include "core/Timer.h"

#include <cstdarg>

RateLimitedWarning::RateLimitedWarning(std::uint64_t intervalMicroseconds) : m_interval(intervalMicroseconds) {}

bool RateLimitedWarning::admit(std::uint64_t nowMicroseconds, std::uint64_t &leftOut) {
	const std::lock_guard< std::mutex > guard(m_lock);
	// With an interval of 1 s and a line logged at 0 s, calls at 0.3 s and 0.6 s are held back; a
	// call at 1.0 s is logged with leftOut 2. A reading earlier than the last one logged is always
	// admitted.
	if (m_logged && nowMicroseconds >= m_lastLogged && nowMicroseconds - m_lastLogged < m_interval) {
		++m_leftOut;
		return false;
	}
	m_logged = true;
	m_lastLogged = nowMicroseconds;
	leftOut = m_leftOut;
	m_leftOut = 0;
	return true;
}

void RateLimitedWarning::warn(const char *format, ...) {
	std::uint64_t leftOut = 0;
	// Returns before formatting, so a call that is held back costs only the clock reading and the
	// lock.
	if (!admit(monotonicMicroseconds(), leftOut)) {
		return;
	}
	va_list arguments;
	va_start(arguments, format);
	const QString text = QString::vasprintf(format, arguments);
	va_end(arguments);
	// Passes the text through "%s", so any percent signs in the formatted text are not read as a
	// format again.
	qWarning("%s", qUtf8Printable(line(text, leftOut)));
}

QString RateLimitedWarning::line(const QString &text, std::uint64_t leftOut) {
	if (leftOut == 0) {
		return text;
	}
	return QStringLiteral("%1 (%2 more like it left out)").arg(text).arg(leftOut);
}
