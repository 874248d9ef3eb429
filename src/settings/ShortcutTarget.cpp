/*
 * Gives whisper and shout targets equality, a hash and a data-stream form. The writer always puts
 * the "v2" tag first, then three flags. After them it writes only the fields of the chosen kind:
 * the link and child flags for the current selection, the user names for a user list, otherwise
 * the channel, the group and the two flags. The reader peeks for the tag, so it also reads the
 * untagged form. In that form the current-selection flag is not read and keeps whatever value the
 * target already held.
 */
#include "settings/ShortcutTarget.h"

#include <QtCore/QDataStream>
#include <QtCore/QHash>
#include <QtCore/QIODevice>
#include <QtCore/QtDebug>

namespace {
const QString versionTag = QStringLiteral("v2");
constexpr int peekLength = 16;

/// The version tag that stands in front of the data, or empty for data of older clients: the
/// walk over the next bytes skips control bytes (below 31 as signed 8-bit numbers) and reads
/// the tag string whenever it meets a 'v'.
QString readVersionTag(QDataStream &stream) {
	QString version;
	QIODevice *device = stream.device();
	if (!device) {
		qWarning("Settings: Unable to determine version of setting for ShortcutTarget");
		return version;
	}
	// Peeking leaves the bytes in the device, so when no tag is found the flags are still read
	// from the start.
	const QByteArray peeked = device->peek(peekLength);
	for (const char byte : peeked) {
		if (static_cast< qint8 >(byte) < 31) {
			continue;
		}
		if (byte != 'v') {
			break;
		}
		stream >> version;
	}
	return version;
}
} // namespace

bool ShortcutTarget::operator==(const ShortcutTarget &other) const {
	if (users != other.users || ignorePositionalAudio != other.ignorePositionalAudio ||
	    currentSelection != other.currentSelection) {
		return false;
	}
	// A user-list target compares its names and sessions; any other target ignores them and
	// compares the channel fields instead.
	if (users) {
		return userNames == other.userNames && sessions == other.sessions;
	}
	return channel == other.channel && includeLinks == other.includeLinks && includeChildren == other.includeChildren &&
	       group == other.group;
}

uint qHash(const ShortcutTarget &target) {
	uint hash = target.ignorePositionalAudio ? 0x55555555u : 0xAAAAAAAAu;
	if (target.currentSelection) {
		hash ^= 0x20000000u;
	}
	if (target.users) {
		for (const unsigned int session : target.sessions) {
			hash ^= session;
		}
		return hash;
	}
	hash ^= static_cast< uint >(target.channel);
	if (target.includeLinks) {
		hash ^= 0x80000000u;
	}
	if (target.includeChildren) {
		hash ^= 0x40000000u;
	}
	hash ^= qHash(target.group, 0);
	return ~hash;
}

QDataStream &operator<<(QDataStream &stream, const ShortcutTarget &target) {
	stream << versionTag;
	stream << target.currentSelection << target.users << target.ignorePositionalAudio;
	if (target.currentSelection) {
		return stream << target.includeLinks << target.includeChildren;
	}
	if (target.users) {
		return stream << target.userNames;
	}
	return stream << static_cast< qint32 >(target.channel) << target.group << target.includeLinks
	              << target.includeChildren;
}

QDataStream &operator>>(QDataStream &stream, ShortcutTarget &target) {
	if (readVersionTag(stream) == versionTag) {
		stream >> target.currentSelection;
	}
	stream >> target.users >> target.ignorePositionalAudio;
	if (target.currentSelection) {
		return stream >> target.includeLinks >> target.includeChildren;
	}
	if (target.users) {
		return stream >> target.userNames;
	}
	// Read into a fixed 32-bit value to match the writer's cast, then widened to int.
	qint32 channel = 0;
	stream >> channel >> target.group >> target.includeLinks >> target.includeChildren;
	target.channel = channel;
	return stream;
}
