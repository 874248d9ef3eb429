/*
 * Builds once, and shares, an unanchored pattern that finds a version anywhere in a text.
 */
#include "core/VersionRegEx.h"

const QRegularExpression &versionRegEx() {
	static const QRegularExpression pattern(QStringLiteral("(?:v)?(?:ersion)?[ \\t]*(\\d+)\\.(\\d+)(?:\\.(\\d+))?"),
	                                        QRegularExpression::CaseInsensitiveOption);
	return pattern;
}
