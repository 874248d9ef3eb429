/*
 * Implements the page base's forced-change loaders: each sets a control from a settings value and,
 * when the value already matches, emits the control's own change signal through intSignal so that
 * its handlers still run.
 */
#include "ui/config/ConfigWidget.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>

ConfigWidget::ConfigWidget(Settings &settingsCopy) : QWidget(nullptr), settings(settingsCopy) {}

void ConfigWidget::accept() const {}

void ConfigWidget::loadSlider(QAbstractSlider *slider, int value) {
	if (value != slider->value()) {
		slider->setValue(value);
		return;
	}
	// Connecting intSignal to the slider's valueChanged signal re-emits it; the disconnect
	// afterwards drops every connection of intSignal, so none is left for the next load.
	connect(this, &ConfigWidget::intSignal, slider, &QAbstractSlider::valueChanged);
	emit intSignal(value);
	disconnect(this, &ConfigWidget::intSignal, nullptr, nullptr);
}

void ConfigWidget::loadCheckBox(QAbstractButton *box, bool checked) {
	if (checked != box->isChecked()) {
		box->setChecked(checked);
		return;
	}
	if (auto *checkBox = qobject_cast< QCheckBox * >(box)) {
		connect(this, &ConfigWidget::intSignal, checkBox, &QCheckBox::stateChanged);
	} else {
		// A button that is not a check box has no stateChanged, so toggled is emitted instead,
		// with the int turned back into a bool.
		connect(this, &ConfigWidget::intSignal, box, [box](int state) { emit box->toggled(state != 0); });
	}
	emit intSignal(checked ? 1 : 0);
	disconnect(this, &ConfigWidget::intSignal, nullptr, nullptr);
}

void ConfigWidget::loadComboBox(QComboBox *box, int index) {
	if (index != box->currentIndex()) {
		box->setCurrentIndex(index);
		return;
	}
	connect(this, &ConfigWidget::intSignal, box, QOverload< int >::of(&QComboBox::currentIndexChanged));
	emit intSignal(index);
	disconnect(this, &ConfigWidget::intSignal, nullptr, nullptr);
}

#include "moc_ConfigWidget.cpp"
