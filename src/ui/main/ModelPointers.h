#ifndef DRENOT_UI_MAIN_MODELPOINTERS_H_
#define DRENOT_UI_MAIN_MODELPOINTERS_H_

// The user and channel objects of the server model, as the windows' signals and slots pass them.
#include "model/Channel.h"
#include "model/ClientUser.h"

#endif
