/*
 * Holds the channel id that a channel shortcut points at, compared by id alone. Q_DECLARE_METATYPE
 * and the stream operators let it travel in a QVariant and through QDataStream.
 */
#ifndef DRENOT_SETTINGS_CHANNELTARGET_H_
#define DRENOT_SETTINGS_CHANNELTARGET_H_

#include <QtCore/QMetaType>

class QDataStream;

/// The channel named by a channel shortcut.
struct ChannelTarget {
	int channel = 0;

	ChannelTarget() = default;
	explicit ChannelTarget(int channelId) : channel(channelId) {}

	bool operator==(const ChannelTarget &other) const { return channel == other.channel; }
	bool operator!=(const ChannelTarget &other) const { return channel != other.channel; }
};

QDataStream &operator<<(QDataStream &stream, const ChannelTarget &target);
QDataStream &operator>>(QDataStream &stream, ChannelTarget &target);

Q_DECLARE_METATYPE(ChannelTarget)

#endif
