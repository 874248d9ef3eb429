/*
 * Keeps a font size, a background colour and their selectors, and rewrites the widget's whole
 * style sheet whenever a setter changes one of them. styleSheet builds up to two rules; a size of
 * 0 or an empty colour leaves its rule out.
 */
#include "ui/widgets/WidgetStyleWrapper.h"

#include <QtWidgets/QWidget>

void WidgetStyleWrapper::setFontSize(int size, bool isPixels) {
	if (size != m_fontSize || isPixels != m_fontSizeInPixels) {
		m_fontSize = size;
		m_fontSizeInPixels = isPixels;
		updateStyleSheet();
	}
}

void WidgetStyleWrapper::setFontSelector(const QString &selector) {
	if (selector != m_fontSelector) {
		m_fontSelector = selector;
		updateStyleSheet();
	}
}

void WidgetStyleWrapper::setBackgroundColor(const QString &color) {
	if (color != m_backgroundColor) {
		m_backgroundColor = color;
		updateStyleSheet();
	}
}

void WidgetStyleWrapper::setBackgroundSelector(const QString &selector) {
	if (selector != m_backgroundSelector) {
		m_backgroundSelector = selector;
		updateStyleSheet();
	}
}

QString WidgetStyleWrapper::styleSheet() const {
	QString sheet;
	if (m_fontSize != 0) {
		// Example: size 12 in points with selector "*" gives " * { font-size: 12pt; }".
		sheet += QStringLiteral(" %1 { font-size: %2%3; }")
		             .arg(m_fontSelector)
		             .arg(m_fontSize)
		             .arg(m_fontSizeInPixels ? QStringLiteral("px") : QStringLiteral("pt"));
	}
	if (!m_backgroundColor.isEmpty()) {
		sheet += QStringLiteral(" %1 { background-color: %2; }").arg(m_backgroundSelector, m_backgroundColor);
	}
	return sheet;
}

void WidgetStyleWrapper::updateStyleSheet() {
	// With a null widget the setters only store their values.
	if (m_widget) {
		m_widget->setStyleSheet(styleSheet());
	}
}
