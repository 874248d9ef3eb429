#ifndef DRENOT_TESTS_UI_MAIN_WINDOWCONNECTIONTEST_H_
#define DRENOT_TESTS_UI_MAIN_WINDOWCONNECTIONTEST_H_

#include "ConnectionFixture.h"

#include "settings/GlobalState.h"
#include "ui/log/Log.h"
#include "ui/main/MainWindow.h"

#include <memory>

/// A connection test whose control messages go to a real main window's handlers, with a log.
class WindowConnectionTest : public ConnectionTest {
protected:
	/// Lets a real main window handle the control messages of the connections made from now on.
	MainWindow &useMainWindow() {
		g_globalState->log = new Log();
		m_window = std::make_unique< MainWindow >();
		g_globalState->mainWindow = m_window.get();
		MainWindow *window = m_window.get();
		m_receiver.dispatch = [window](unsigned int type, const QByteArray &payload) {
			window->dispatchControlMessage(type, payload);
		};
		return *m_window;
	}

	void releaseWindows() override {
		if (m_state) {
			m_state->mainWindow = nullptr;
		}
		m_window.reset();
		if (m_state && m_state->log) {
			delete m_state->log;
			m_state->log = nullptr;
		}
	}

	std::unique_ptr< MainWindow > m_window;
};

#endif
