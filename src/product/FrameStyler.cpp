/*
 * Sets dark mode and fixed caption, text and border colours on native top-level window frames
 * through DwmSetWindowAttribute, found once in dwmapi.dll by platform helpers. updateFrameStyler
 * keeps a single event filter on the application and styles the existing top-level windows at
 * once; the filter then styles each window again on Show or WinIdChange, so recreated native
 * handles get the colours too.
 */
#include "product/FrameStyler.h"

#include "platform/WindowFrameAttributes.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdint>

namespace Drenot {

namespace {

constexpr std::uint32_t immersiveDarkMode = 20;
constexpr std::uint32_t immersiveDarkModeBefore20H1 = 19;
constexpr std::uint32_t borderColor = 34;
constexpr std::uint32_t captionColor = 35;
constexpr std::uint32_t textColor = 36;

// COLORREF values (0x00BBGGRR) of the theme's window, text and button colours.
constexpr std::uint32_t captionColorRef = 0x15110F;
constexpr std::uint32_t textColorRef = 0xECE8E6;
constexpr std::uint32_t borderColorRef = 0x2D231F;

QPointer< FrameStyler > instance;

DwmSetWindowAttributeFn setWindowAttribute() {
	// The lambda runs once; a null result is cached too, so a missing library is not looked up
	// again.
	static const DwmSetWindowAttributeFn entry = [] {
		void *library = loadSystemLibrary("dwmapi.dll");
		return library ? findDwmSetWindowAttribute(library, "DwmSetWindowAttribute") : nullptr;
	}();
	return entry;
}

long setAttribute(DwmSetWindowAttributeFn entry, WId window, std::uint32_t attribute, std::uint32_t value) {
	return entry(window, attribute, &value, sizeof(value));
}

} // namespace

bool FrameStyler::eventFilter(QObject *watched, QEvent *event) {
	if ((event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) && watched->isWidgetType()) {
		styleWindow(static_cast< QWidget * >(watched));
	}
	// False lets every event continue to the window.
	return false;
}

void FrameStyler::styleWindow(QWidget *widget) {
	if (!widget->isWindow() || !widget->testAttribute(Qt::WA_WState_Created) || !widget->internalWinId()) {
		return;
	}
	switch (widget->windowType()) {
	case Qt::Popup:
	case Qt::ToolTip:
	case Qt::SplashScreen:
	case Qt::Desktop:
		return;
	default:
		break;
	}
	const DwmSetWindowAttributeFn entry = setWindowAttribute();
	if (!entry) {
		return;
	}
	const WId window = widget->internalWinId();
	// A negative result means the attribute was refused, so the older attribute id is tried; the
	// colour calls' results are ignored.
	if (setAttribute(entry, window, immersiveDarkMode, 1) < 0) {
		setAttribute(entry, window, immersiveDarkModeBefore20H1, 1);
	}
	setAttribute(entry, window, captionColor, captionColorRef);
	setAttribute(entry, window, textColor, textColorRef);
	setAttribute(entry, window, borderColor, borderColorRef);
}

void updateFrameStyler(const QString &themeName) {
	if (themeName != QLatin1String("Drenot")) {
		if (instance) {
			qApp->removeEventFilter(instance);
		}
		return;
	}
	if (!instance) {
		instance = new FrameStyler(qApp);
	}
	// Removing before installing keeps one registration when the function runs again.
	qApp->removeEventFilter(instance);
	qApp->installEventFilter(instance);
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		FrameStyler::styleWindow(widget);
	}
}

} // namespace Drenot
