#ifndef DRENOT_CORE_RATELIMITEDWARNING_H_
#define DRENOT_CORE_RATELIMITEDWARNING_H_

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <cstdint>
#include <mutex>

/// One kind of warning that outside input can repeat at will (packets that do not decode, messages
/// about sessions that do not exist): it is logged at most once per interval, and the line that is
/// logged says how many of the kind were left out since the previous one. A flood thus costs one
/// line a second instead of one line per packet.
///
/// Any thread; the state is behind a private lock. Each call site keeps its own instance (usually a
/// function-local static), so kinds never hold each other back.
class RateLimitedWarning {
public:
	explicit RateLimitedWarning(std::uint64_t intervalMicroseconds = 1000000);

	/// Whether an occurrence at nowMicroseconds (monotonic) is to be logged; when it is, leftOut is
	/// the number of occurrences held back since the previous one logged.
	bool admit(std::uint64_t nowMicroseconds, std::uint64_t &leftOut);

	/// Logs the printf-style text as a warning when the monotonic clock admits it; the text is only
	/// formatted then.
	void warn(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);

	/// The logged line: text, followed by the count left out when there is one.
	static QString line(const QString &text, std::uint64_t leftOut);

private:
	const std::uint64_t m_interval;
	std::mutex m_lock;
	bool m_logged = false;
	std::uint64_t m_lastLogged = 0;
	std::uint64_t m_leftOut = 0;
};

#endif
