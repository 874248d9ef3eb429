// Slots of the main window that the form and the shortcuts reach but whose features live
// elsewhere: the search window, the context menus and the dialogs of the Server, Self and Configure
// menus. Each body here is empty until its feature
// replaces it.

#include "ui/main/MainWindow.h"

void MainWindow::toggleSearchDialogVisibility() {}
void MainWindow::on_qaServerInformation_triggered() {}
void MainWindow::on_qaServerTokens_triggered() {}
void MainWindow::on_qaServerUserList_triggered() {}
void MainWindow::on_qaServerBanList_triggered() {}
void MainWindow::on_qaSelfPrioritySpeaker_triggered() {}
void MainWindow::on_qaSelfComment_triggered() {}
void MainWindow::on_qaServerTexture_triggered() {}
void MainWindow::on_qaServerTextureRemove_triggered() {}
void MainWindow::on_qaSelfRegister_triggered() {}
void MainWindow::on_qaAudioStats_triggered() {}
void MainWindow::on_qaConfigDialog_triggered() {}
void MainWindow::on_qaAudioWizard_triggered() {}
void MainWindow::on_qaConfigCert_triggered() {}
void MainWindow::on_qaHelpVersionCheck_triggered() {}
void MainWindow::on_qaFilterToggle_triggered() {}
void MainWindow::qmUser_aboutToShow() {}
void MainWindow::qmChannel_aboutToShow() {}
void MainWindow::qmListener_aboutToShow() {}
void MainWindow::on_channelStateChanged(Channel *, bool) {}
void MainWindow::qtvUserCurrentChanged(const QModelIndex &, const QModelIndex &) {}
