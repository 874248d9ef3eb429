#include "ui/config/ConfigWidget.h"

#include <QtWidgets/QComboBox>

ConfigWidget::ConfigWidget(Settings &settings, QWidget *parent) : QWidget(parent), s(settings) {}

QIcon ConfigWidget::icon() const {
	return QIcon();
}

void ConfigWidget::accept() const {}

void ConfigWidget::loadComboBox(QComboBox *box, int index) {
	if (box->currentIndex() != index) {
		box->setCurrentIndex(index);
	} else {
		emit box->currentIndexChanged(index);
	}
}

#include "moc_ConfigWidget.cpp"
