#ifndef DRENOT_UI_ADMIN_ADMINSEND_H_
#define DRENOT_UI_ADMIN_ADMINSEND_H_

#include "net/ProtocolTypes.h"

#include <functional>

namespace google {
namespace protobuf {
class Message;
}
} // namespace google

/// How an administration dialog hands its result to the current connection. The main window gives
/// each dialog one; a dialog without it sends nothing.
using AdminSend = std::function< void(const ::google::protobuf::Message &, Palvor::Protocol::TCPMessageType) >;

#endif
