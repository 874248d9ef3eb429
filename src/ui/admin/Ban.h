#ifndef DRENOT_UI_ADMIN_BAN_H_
#define DRENOT_UI_ADMIN_BAN_H_

#include "net/HostAddress.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>

namespace PalvorProto {
class BanList_BanEntry;
}

/// One entry of the server's ban list. The address is kept in the 16-byte form; an IPv4 prefix of
/// n bits is kept as n + 96.
struct Ban {
	HostAddress address;
	int mask = 0;
	QString userName;
	QString certHash;
	QString reason;
	QDateTime start;
	/// Seconds; 0 is a ban that never ends.
	std::uint32_t duration = 0;

	/// A non-null address with a mask of 8 to 128 bits.
	bool isValid() const;
	/// The mask the user sees: IPv4 prefixes counted over 32 bits.
	int shownMask() const;
	/// A name when there is one, else the address (dotted for IPv4).
	QString displayText() const;

	/// Reads a received entry; the start falls back to the current local time when it is not ISO
	/// 8601. The result may be invalid.
	static Ban fromEntry(const PalvorProto::BanList_BanEntry &entry);
	/// Writes every field, the start as ISO 8601 to the second.
	void toEntry(PalvorProto::BanList_BanEntry &entry) const;

	bool operator==(const Ban &other) const;
	bool operator!=(const Ban &other) const { return !(*this == other); }
	/// List order: the name by the user's locale (empty names first), then the address bytes.
	bool operator<(const Ban &other) const;
};

#endif
