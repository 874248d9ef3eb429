// Slots of the Server and Self menus whose windows do not exist yet: the server information, the
// access tokens and the audio statistics. Each body stays empty until its window replaces it.

#include "ui/main/MainWindow.h"

void MainWindow::on_qaServerInformation_triggered() {}
void MainWindow::on_qaServerTokens_triggered() {}
void MainWindow::on_qaAudioStats_triggered() {}
