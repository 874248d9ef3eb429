/*
 * Converts ban-list entries between the server's message and Ban, and validates and compares bans.
 * It also turns the start text from the wire into a UTC time. Text fields pass through UTF-8 in
 * both directions. readStart reads the usual fixed-width form directly and falls back to Qt's ISO
 * parser for anything else.
 */
#include "ui/admin/Ban.h"

#include "proto/Palvor.pb.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>

namespace {

// IPv4 prefixes sit in the last 32 of 128 bits, so a /24 is stored as 120.
constexpr int kMappedOffset = 96;

QString fromUtf8(const std::string &text) {
	return QString::fromUtf8(text.data(), static_cast< int >(text.size()));
}

std::string toUtf8(const QString &text) {
	return text.toUtf8().toStdString();
}

// Any non-digit yields -1. That makes the QDate or QTime built from it invalid, which sends
// readStart to its fallback.
int digits(const std::string &text, std::size_t from, std::size_t count) {
	int value = 0;
	for (std::size_t i = from; i < from + count; ++i) {
		if (text[i] < '0' || text[i] > '9') {
			return -1;
		}
		value = value * 10 + (text[i] - '0');
	}
	return value;
}

/// The start as ISO 8601, its date and time taken as UTC; the current local time when it does not
/// parse. The common form ("yyyy-MM-ddTHH:mm:ss", optionally with "Z") is read directly, since
/// a server may list a great many bans.
QDateTime readStart(const std::string &text) {
	// The length is checked before any separator, so a short string never reaches an index past
	// its end.
	if ((text.size() == 19 || (text.size() == 20 && text[19] == 'Z')) && text[4] == '-' && text[7] == '-' &&
	    text[10] == 'T' && text[13] == ':' && text[16] == ':') {
		const QDate date(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
		const QTime time(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2));
		if (date.isValid() && time.isValid()) {
			return QDateTime(date, time, Qt::UTC);
		}
	}
	QDateTime start = QDateTime::fromString(fromUtf8(text), Qt::ISODate);
	if (!start.isValid()) {
		return QDateTime::currentDateTime();
	}
	// setTimeSpec keeps the parsed date and time fields and only marks them as UTC.
	start.setTimeSpec(Qt::UTC);
	return start;
}

} // namespace

bool Ban::isValid() const {
	return !address.isNull() && mask >= 8 && mask <= 128;
}

int Ban::shownMask() const {
	// For example, a mapped IPv4 ban stored with mask 120 is shown as 24.
	return address.isV4Mapped() ? mask - kMappedOffset : mask;
}

QString Ban::displayText() const {
	return userName.isEmpty() ? address.toString() : userName;
}

Ban Ban::fromEntry(const PalvorProto::BanList_BanEntry &entry) {
	Ban ban;
	ban.address = HostAddress(QByteArray::fromStdString(entry.address()));
	// A mask beyond the range of int is as invalid as any other above 128.
	ban.mask = entry.mask() > 128u ? -1 : static_cast< int >(entry.mask());
	ban.userName = fromUtf8(entry.name());
	ban.certHash = fromUtf8(entry.hash());
	ban.reason = fromUtf8(entry.reason());
	ban.start = readStart(entry.start());
	ban.duration = entry.duration();
	return ban;
}

void Ban::toEntry(PalvorProto::BanList_BanEntry &entry) const {
	const QByteArray bytes = address.toByteArray();
	entry.set_address(bytes.constData(), static_cast< std::size_t >(bytes.size()));
	entry.set_mask(static_cast< unsigned int >(mask));
	entry.set_name(toUtf8(userName));
	entry.set_hash(toUtf8(certHash));
	entry.set_reason(toUtf8(reason));
	entry.set_start(toUtf8(start.toString(Qt::ISODate)));
	entry.set_duration(duration);
}

bool Ban::operator==(const Ban &other) const {
	return address == other.address && mask == other.mask && userName == other.userName && certHash == other.certHash &&
	       reason == other.reason && start == other.start && duration == other.duration;
}

bool Ban::operator<(const Ban &other) const {
	// The collator follows the current default locale and is built again for every comparison.
	QCollator collator{QLocale()};
	const int names = collator.compare(userName, other.userName);
	if (names != 0) {
		return names < 0;
	}
	// When the names are equal, including two empty names, the bans are ordered by HostAddress.
	return address < other.address;
}
