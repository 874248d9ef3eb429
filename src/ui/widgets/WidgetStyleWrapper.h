#ifndef DRENOT_UI_WIDGETS_WIDGETSTYLEWRAPPER_H_
#define DRENOT_UI_WIDGETS_WIDGETSTYLEWRAPPER_H_

#include <QtCore/QString>

class QWidget;

/// Renders a widget's style sheet from a font size and a background colour; each setter re-renders
/// only when its value changes.
class WidgetStyleWrapper {
public:
	explicit WidgetStyleWrapper(QWidget *widget) : m_widget(widget) {}

	void setFontSize(int size, bool isPixels = true);
	void setFontSelector(const QString &selector);
	void setBackgroundColor(const QString &color);
	void setBackgroundSelector(const QString &selector);

	/// Builds the style sheet and applies it; an empty one clears the widget's sheet.
	void updateStyleSheet();
	QString styleSheet() const;

private:
	QWidget *m_widget;
	int m_fontSize = 0;
	bool m_fontSizeInPixels = true;
	QString m_fontSelector = QStringLiteral("*");
	QString m_backgroundColor;
	QString m_backgroundSelector = QStringLiteral("*");
};

#endif
