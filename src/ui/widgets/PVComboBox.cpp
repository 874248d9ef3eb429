/*
 * Gives the combo box a list pop-up that never elides item texts.
 */
#include "ui/widgets/PVComboBox.h"

#include <QtWidgets/QListView>

PVComboBox::PVComboBox(QWidget *parent) : QComboBox(parent) {
	auto *view = new QListView(this);
	view->setTextElideMode(Qt::ElideNone);
	setView(view);
}

#include "moc_PVComboBox.cpp"
