// Slots of the Server menu whose windows do not exist yet: the server information and the access
// tokens. Each body stays empty until its window replaces it.

#include "ui/main/MainWindow.h"

void MainWindow::on_qaServerInformation_triggered() {}
void MainWindow::on_qaServerTokens_triggered() {}
