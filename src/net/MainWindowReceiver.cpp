/*
 * Reaches the main window only through the global state, null without one.
 */
#include "net/MainWindowReceiver.h"

#include "settings/GlobalState.h"
#include "ui/main/MainWindow.h"

QObject *mainWindowReceiver() {
	return g_globalState ? g_globalState->mainWindow : nullptr;
}
