#ifndef DRENOT_NET_MAINWINDOWRECEIVER_H_
#define DRENOT_NET_MAINWINDOWRECEIVER_H_

class QObject;

/// The main window of the global state as the receiver of posted events; null while there is none.
QObject *mainWindowReceiver();

#endif
