#ifndef DRENOT_BENCH_SUPPORT_LARGESERVERPAYLOADS_H_
#define DRENOT_BENCH_SUPPORT_LARGESERVERPAYLOADS_H_

// The control messages of the large server's session start (support/LargeServer.h), encoded as
// the connection thread hands them to the main window.

#include "net/ProtocolTypes.h"
#include "proto/Palvor.pb.h"
#include "support/LargeServer.h"

#include <QtCore/QByteArray>

#include <utility>
#include <vector>

namespace LargeServer {

using Payloads = std::vector< std::pair< Palvor::Protocol::TCPMessageType, QByteArray > >;

inline QByteArray encode(const google::protobuf::Message &message) {
	return QByteArray::fromStdString(message.SerializeAsString());
}

inline PalvorProto::ChannelState channelState(int id, int parent, int channels) {
	PalvorProto::ChannelState m;
	m.set_channel_id(static_cast< unsigned int >(id));
	m.set_parent(static_cast< unsigned int >(parent));
	m.set_name(channelName(id, channels).toStdString());
	m.set_position(0);
	m.set_description("A channel");
	return m;
}

/// The channel states, parents first, then the user states.
inline Payloads sessionStart() {
	using Palvor::Protocol::TCPMessageType;
	Payloads payloads;
	for (int id = 1; id <= kChannels; ++id) {
		payloads.emplace_back(TCPMessageType::ChannelState, encode(channelState(id, parentOf(id), kChannels)));
	}
	for (int i = 0; i < kUsers; ++i) {
		PalvorProto::UserState m;
		m.set_session(static_cast< unsigned int >(i + 1));
		m.set_name(userName(i).toStdString());
		m.set_channel_id(static_cast< unsigned int >(channelOfUser(i)));
		m.set_self_mute(i % 3 == 0);
		payloads.emplace_back(TCPMessageType::UserState, encode(m));
	}
	return payloads;
}

/// count channel states, all below the root.
inline Payloads flatChannels(int count) {
	Payloads payloads;
	for (int id = 1; id <= count; ++id) {
		payloads.emplace_back(Palvor::Protocol::TCPMessageType::ChannelState, encode(channelState(id, 0, count)));
	}
	return payloads;
}

} // namespace LargeServer

#endif
