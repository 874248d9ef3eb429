#ifndef DRENOT_SETTINGS_SHORTCUTTARGET_H_
#define DRENOT_SETTINGS_SHORTCUTTARGET_H_

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QDataStream;

/// Target of a whisper or shout shortcut: the current selection, a list of users or a channel.
struct ShortcutTarget {
	bool currentSelection = false;
	bool users = true;
	QStringList userNames;
	/// Session ids of the target users, filled in at run time; never streamed or saved.
	QList< unsigned int > sessions;
	int channel = -3;
	/// When not empty, only members of this group receive the whisper.
	QString group;
	bool includeLinks = false;
	bool includeChildren = false;
	bool ignorePositionalAudio = false;

	bool operator==(const ShortcutTarget &other) const;
	bool operator!=(const ShortcutTarget &other) const { return !(*this == other); }
};

uint qHash(const ShortcutTarget &target);

QDataStream &operator<<(QDataStream &stream, const ShortcutTarget &target);
/// Reads the tagged form ("v2") as well as the untagged form of older clients.
QDataStream &operator>>(QDataStream &stream, ShortcutTarget &target);

Q_DECLARE_METATYPE(ShortcutTarget)

#endif
