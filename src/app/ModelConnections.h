#ifndef DRENOT_APP_MODELCONNECTIONS_H_
#define DRENOT_APP_MODELCONNECTIONS_H_

/// Connects the server model's notifier (`ModelNotifier`, which the model emits without knowing the
/// layers above it) to the services that exist so far: a channel's filter mode is stored in the
/// local database while a server connection exists. GUI thread, once at start-up;
/// further calls change nothing.
void connectModelNotifier();

class LCD;
class UserModel;

/// The LCD redraws its user view once for every change the tree's model reports: the only
/// connection between the two, made where both exist. GUI thread.
void connectUserViewToLcd(const UserModel &model, LCD &lcd);

#endif
