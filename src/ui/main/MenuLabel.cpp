/*
 * Puts plain, non-interactive text into a menu: each menu showing the action gets its own widget
 * with tab focus, a SkipFocusEventFilter and a margin-free label.
 */
#include "ui/main/MenuLabel.h"

#include "ui/widgets/FocusFilters.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

MenuLabel::MenuLabel(const QString &text, QObject *parent) : QWidgetAction(parent), m_text(text) {
	setMenuRole(QAction::NoRole);
}

QWidget *MenuLabel::createWidget(QWidget *parent) {
	auto *widget = new QWidget(parent);
	widget->setFocusPolicy(Qt::TabFocus);
	widget->installEventFilter(new SkipFocusEventFilter(widget));
	auto *layout = new QGridLayout(widget);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addWidget(new QLabel(m_text, widget), 0, 0);
	return widget;
}

#include "moc_MenuLabel.cpp"
