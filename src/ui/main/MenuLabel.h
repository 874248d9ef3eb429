#ifndef DRENOT_UI_MAIN_MENULABEL_H_
#define DRENOT_UI_MAIN_MENULABEL_H_

#include <QtWidgets/QWidgetAction>

/// A text inside a menu that keyboard navigation passes over.
class MenuLabel : public QWidgetAction {
	Q_OBJECT
	Q_DISABLE_COPY(MenuLabel)

public:
	MenuLabel(const QString &text, QObject *parent);

protected:
	QWidget *createWidget(QWidget *parent) override;

private:
	const QString m_text;
};

#endif
