#ifndef DRENOT_NET_SERVERHANDLERMESSAGEEVENT_H_
#define DRENOT_NET_SERVERHANDLERMESSAGEEVENT_H_

#include "net/ProtocolTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QEvent>

/// One control message between the connection thread and the main window. Towards the connection
/// it holds a complete frame (an empty one asks the connection to end); towards the main window the
/// bare payload.
class ServerHandlerMessageEvent : public QEvent {
public:
	static constexpr QEvent::Type EventType = static_cast< QEvent::Type >(3501);

	ServerHandlerMessageEvent(const QByteArray &message, Palvor::Protocol::TCPMessageType messageType,
	                          bool flush = false)
	    : QEvent(EventType), qbaMsg(message), type(messageType), bFlush(flush) {}

	QByteArray qbaMsg;
	Palvor::Protocol::TCPMessageType type;
	/// Push the written bytes out at once (tunnelled voice).
	bool bFlush;
};

#endif
