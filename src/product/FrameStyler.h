#ifndef DRENOT_PRODUCT_FRAMESTYLER_H_
#define DRENOT_PRODUCT_FRAMESTYLER_H_

#include <QtCore/QObject>
#include <QtCore/QString>

class QWidget;

namespace Drenot {

/// Asks the window manager for dark frames matching the "Drenot" theme on every native top-level
/// window: those that exist when it is switched on and each later one when it is shown or gets
/// its native window.
class FrameStyler : public QObject {
public:
	using QObject::QObject;

	bool eventFilter(QObject *watched, QEvent *event) override;

	/// Colours one window's frame; windows without a native handle, pop-ups, tool tips, splash
	/// screens and the desktop are left alone.
	static void styleWindow(QWidget *widget);
};

/// Switches the frame styler on for the theme "Drenot" (exact case), off for any other name.
void updateFrameStyler(const QString &themeName);

} // namespace Drenot

#endif
