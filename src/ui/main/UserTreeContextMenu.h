#ifndef DRENOT_UI_MAIN_USERTREECONTEXTMENU_H_
#define DRENOT_UI_MAIN_USERTREECONTEXTMENU_H_

class MainWindow;
class QPoint;

/// Asks the main window, queued, for the context menu of its user tree's current item, at a
/// position on the screen (the talking and search windows open their menus this way): the window's
/// slot `showTreeContextMenu(QPoint, bool)` gets the position in the tree viewport's coordinates
/// and false, so that the menu is the current item's whatever row lies under the point. GUI
/// thread.
void requestUserTreeContextMenu(MainWindow &window, const QPoint &globalPos);

#endif
