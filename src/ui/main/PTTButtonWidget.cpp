/*
 * Builds the push-to-talk window in code: a margin-free vertical layout holding one expanding
 * default button. The button's pressed and released signals reach the two slots by name-based
 * auto-connection, and each slot re-emits them as triggered with down set to true or false.
 */
#include "ui/main/PTTButtonWidget.h"

#include "settings/Settings.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

PTTButtonWidget::PTTButtonWidget(Settings &settings, QWidget *parent) : QWidget(parent), m_settings(settings) {
	if (objectName().isEmpty()) {
		setObjectName(QStringLiteral("qwPTTButtonWidget"));
	}
	resize(100, 100);
	setWindowTitle(tr("Palvor PTT"));

	verticalLayout = new QVBoxLayout(this);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setContentsMargins(0, 0, 0, 0);

	qpbPushToTalk = new QPushButton(this);
	// The object name must be set before connectSlotsByName at the end, since the slots are
	// matched to it by the on_<objectName>_<signal> pattern.
	qpbPushToTalk->setObjectName(QStringLiteral("qpbPushToTalk"));
	qpbPushToTalk->setText(tr("Push to talk"));
	qpbPushToTalk->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	qpbPushToTalk->setDefault(true);
	verticalLayout->addWidget(qpbPushToTalk);

	QMetaObject::connectSlotsByName(this);
}

void PTTButtonWidget::on_qpbPushToTalk_pressed() {
	emit triggered(true, QVariant());
}

void PTTButtonWidget::on_qpbPushToTalk_released() {
	emit triggered(false, QVariant());
}

void PTTButtonWidget::closeEvent(QCloseEvent *event) {
	// When window states are not kept, the geometry stored earlier is left as it was.
	if (!m_settings.prevent_window_states) {
		m_settings.ptt_window_geometry = saveGeometry();
	}
	QWidget::closeEvent(event);
}

#include "moc_PTTButtonWidget.cpp"
