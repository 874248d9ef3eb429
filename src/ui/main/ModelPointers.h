#ifndef DRENOT_UI_MAIN_MODELPOINTERS_H_
#define DRENOT_UI_MAIN_MODELPOINTERS_H_

#include <QtCore/QMetaType>

// The user and channel objects of the server model, as the windows' signals and slots pass them.
#if __has_include("model/ClientUser.h") && __has_include("model/Channel.h")
#include "model/Channel.h"
#include "model/ClientUser.h"
#else
// The server model is not part of this build yet; its objects only pass through as pointers.
class Channel;
class ClientUser;
Q_DECLARE_OPAQUE_POINTER(Channel *)
Q_DECLARE_OPAQUE_POINTER(ClientUser *)
#endif

#endif
