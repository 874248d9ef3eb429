// Self > Audio Statistics.

#include "ui/main/MainWindow.h"

#include "ui/audio/AudioStats.h"

void MainWindow::on_qaAudioStats_triggered() {
	// A new window each time; it deletes itself when closed.
	auto *statistics = new AudioStats(this);
	statistics->show();
}
