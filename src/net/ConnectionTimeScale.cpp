/*
 * Reads a time factor from the environment in development builds only, and scales durations by it
 * while keeping any positive duration at one or more.
 */
#include "net/ConnectionTimeScale.h"

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <cmath>

double connectionTimeScale() {
#ifdef DRENOT_DEVELOPMENT_BUILD
	const QByteArray text = qgetenv("DRENOT_TEST_TIME_SCALE");
	if (!text.isEmpty()) {
		bool ok = false;
		const double factor = text.toDouble(&ok);
		if (ok && factor > 0.0 && factor <= 1.0) {
			return factor;
		}
	}
#endif
	return 1.0;
}

std::int64_t scaledDuration(std::int64_t duration, double factor) {
	if (duration <= 0) {
		return duration;
	}
	const auto scaled = static_cast< std::int64_t >(std::llround(static_cast< double >(duration) * factor));
	// For example, duration 3 at factor 0.1 gives 0.3, which rounds to 0 and is raised to 1.
	return scaled < 1 ? 1 : scaled;
}
