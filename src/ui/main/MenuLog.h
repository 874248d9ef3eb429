#ifndef DRENOT_UI_MAIN_MENULOG_H_
#define DRENOT_UI_MAIN_MENULOG_H_

class MainWindow;

/// Development builds, for tests of the whole program: while DRENOT_TEST_MENU_LOG names a file,
/// each time one of the window's menus (Server, Self, Configure, Help and the tree's user,
/// channel and listener menus) is shown, one line of compact JSON is appended to it with the
/// menu as its rebuild left it: {"menu": object name or title, "entries": [{"text", "enabled",
/// "checked"}...]}, a separator as the text "-", a sub-menu by its title. Does nothing otherwise.
/// GUI thread.
void logShownMenus(MainWindow &window);

#endif
