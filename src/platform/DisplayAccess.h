#ifndef DRENOT_PLATFORM_DISPLAYACCESS_H_
#define DRENOT_PLATFORM_DISPLAYACCESS_H_

/// Whether a window can be opened at all: the platform that QT_QPA_PLATFORM names needs no display
/// (offscreen, minimal), or the X11 or Wayland display that the chosen platform needs is named in
/// the environment. Without one, creating the widget application would end the process.
bool displayAvailable();

/// Whether standard output goes to a terminal, where a person reads what is printed.
bool standardOutputIsTerminal();

#endif
