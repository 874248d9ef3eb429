#ifndef DRENOT_CORE_VERSIONREGEX_H_
#define DRENOT_CORE_VERSIONREGEX_H_

#include <QtCore/QRegularExpression>

/// The pattern by which the legacy positional-audio adapter finds a version in a plugin's texts:
/// an optional "v" or "version", blanks, then major.minor and an optional .patch (captures 1 to 3),
/// case-insensitive.
const QRegularExpression &versionRegEx();

#endif
