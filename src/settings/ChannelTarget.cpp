/*
 * Writes a channel target as one signed 32-bit integer and reads it back the same way.
 */
#include "settings/ChannelTarget.h"

#include <QtCore/QDataStream>

QDataStream &operator<<(QDataStream &stream, const ChannelTarget &target) {
	return stream << static_cast< qint32 >(target.channel);
}

QDataStream &operator>>(QDataStream &stream, ChannelTarget &target) {
	qint32 channel = 0;
	stream >> channel;
	target.channel = channel;
	return stream;
}
