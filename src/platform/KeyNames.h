#ifndef DRENOT_PLATFORM_KEYNAMES_H_
#define DRENOT_PLATFORM_KEYNAMES_H_

#include <QtCore/QString>
#include <QtCore/QtGlobal>

/// The name that the keyboard layout gives a key: the upper-case character it types, or the name
/// of its symbol ("Control_L", "space", "F5"). The layout is the X server's when a display
/// answers, else the system's default layout. Empty when the layout has no symbol for the key.
/// Any thread.
QString keyNameForInputKey(quint16 inputCode);

#endif
