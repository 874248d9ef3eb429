#ifndef DRENOT_APP_MODELCONNECTIONS_H_
#define DRENOT_APP_MODELCONNECTIONS_H_

/// Connects the server model's notifier (`ModelNotifier`, which the model emits without knowing the
/// layers above it) to the services that exist so far: a channel's filter mode is stored in the
/// local database while a server connection exists. GUI thread, once at start-up;
/// further calls change nothing.
void connectModelNotifier();

#endif
