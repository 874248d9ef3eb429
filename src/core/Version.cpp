/*
 * Parses dotted version text into 16-bit components and packs them into one 64-bit number, with
 * major in bits 48 to 63, minor in 32 to 47 and patch in 16 to 31, leaving the low 16 bits zero.
 * versionToString unpacks the same fields for display.
 */
#include "core/Version.h"

#include <QtCore/QObject>
#include <QtCore/QRegularExpression>

namespace {

// A digit run too long for int fails toInt and becomes 0. A value above 65535 keeps only its low
// 16 bits, so 70000 becomes 4464.
std::uint16_t component(const QString &digits) {
	bool ok = false;
	const int value = digits.toInt(&ok, 10);
	return static_cast< std::uint16_t >(ok ? value : 0);
}

} // namespace

bool parseVersionNumbers(const QString &text, std::uint16_t &major, std::uint16_t &minor, std::uint16_t &patch) {
	static const QRegularExpression pattern(
	    QRegularExpression::anchoredPattern(QStringLiteral("(\\d+)\\.(\\d+)\\.(\\d+)(?:\\.(\\d+))?")));
	const QRegularExpressionMatch match = pattern.match(text);
	if (!match.hasMatch()) {
		return false;
	}
	major = component(match.captured(1));
	minor = component(match.captured(2));
	patch = component(match.captured(3));
	return true;
}

std::uint64_t versionFromString(const QString &text) {
	std::uint16_t major = 0, minor = 0, patch = 0;
	if (!parseVersionNumbers(text, major, minor, patch)) {
		return 0;
	}
	return std::uint64_t(major) << 48 | std::uint64_t(minor) << 32 | std::uint64_t(patch) << 16;
}

QString versionToString(std::uint64_t version) {
	if (version == 0) {
		return QObject::tr("Unknown Version");
	}
	return QStringLiteral("%1.%2.%3")
	    .arg((version >> 48) & 0xFFFF)
	    .arg((version >> 32) & 0xFFFF)
	    .arg((version >> 16) & 0xFFFF);
}
