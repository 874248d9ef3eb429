#ifndef DRENOT_BENCH_UI_MAIN_PROGRAMWINDOWS_H_
#define DRENOT_BENCH_UI_MAIN_PROGRAMWINDOWS_H_

#include "model/ChannelListenerManager.h"
#include "settings/GlobalState.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TalkingUI.h"

#include <memory>

/// The main window and the talking window, made and wired to each other as the program's start
/// makes them (the talking window exists before any server's users arrive and follows their
/// states from the start), and taken out of the global state again when destroyed.
class ProgramWindows {
public:
	explicit ProgramWindows(GlobalState &state) : m_state(state) {
		window = std::make_unique< MainWindow >();
		m_state.mainWindow = window.get();
		talking = std::make_unique< TalkingUI >(m_state);
		m_state.talkingUI = talking.get();
		talking->setVisible(m_state.settings.display_talkingui);
		QObject::connect(window.get(), &MainWindow::userAddedChannelListener, talking.get(),
		                 &TalkingUI::on_channelListenerAdded);
		QObject::connect(window.get(), &MainWindow::userRemovedChannelListener, talking.get(),
		                 &TalkingUI::on_channelListenerRemoved);
		if (m_state.channelListenerManager) {
			QObject::connect(m_state.channelListenerManager.get(),
			                 &ChannelListenerManager::localVolumeAdjustmentsChanged, talking.get(),
			                 &TalkingUI::on_channelListenerLocalVolumeAdjustmentChanged);
		}
		QObject::connect(window.get(), &MainWindow::serverSynchronized, talking.get(),
		                 &TalkingUI::on_serverSynchronized);
	}
	~ProgramWindows() {
		m_state.talkingUI = nullptr;
		talking.reset();
		m_state.mainWindow = nullptr;
		window.reset();
	}
	ProgramWindows(const ProgramWindows &) = delete;
	ProgramWindows &operator=(const ProgramWindows &) = delete;

	std::unique_ptr< MainWindow > window;
	std::unique_ptr< TalkingUI > talking;

private:
	GlobalState &m_state;
};

#endif
