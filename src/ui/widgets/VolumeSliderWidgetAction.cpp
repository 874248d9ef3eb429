/*
 * Builds the menu entry: a horizontal slider and a label in one container. Observers on the slider
 * turn key releases, wheel events and clicks into a completed change, next to the slider's own
 * release. Subclasses act through the two virtual slots, and updateSliderValue shows a stored
 * factor from outside. The container has the parent widget, not the action, as its parent, so the
 * destructor deletes it by hand.
 */
#include "ui/widgets/VolumeSliderWidgetAction.h"

#include "net/VolumeAdjustment.h"
#include "ui/widgets/Decibels.h"
#include "ui/widgets/EventObservers.h"
#include "ui/widgets/FocusFilters.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolTip>

VolumeSliderWidgetAction::VolumeSliderWidgetAction(QWidget *parent)
    : QWidgetAction(parent), m_container(new QWidget(parent)) {
	volumeSlider = new QSlider(Qt::Horizontal, parent);
	label = new QLabel(tr("0 db"), parent);

	volumeSlider->setRange(VolumeAdjustment::kMinimumDecibels, VolumeAdjustment::kMaximumDecibels);
	volumeSlider->setAccessibleName(tr("Local volume adjustment"));
	label->setStyleSheet(QStringLiteral("QLabel { margin-left: 0px; padding: 0px; }"));
	volumeSlider->setStyleSheet(QStringLiteral("QSlider { margin-right: 0px; }"));

	// Only releases of the keys that move the slider count as a finished change.
	auto *keys = new KeyEventObserver(
	    this, QEvent::KeyRelease, false,
	    {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown});
	auto *wheel = new MouseWheelEventObserver(this, {Qt::ScrollUpdate, Qt::ScrollEnd, Qt::ScrollMomentum}, false);
	auto *clicks = new MouseClickEventObserver(this, false);
	volumeSlider->installEventFilter(keys);
	volumeSlider->installEventFilter(wheel);
	volumeSlider->installEventFilter(clicks);
	volumeSlider->installEventFilter(new UpDownKeyEventFilter(this));

	// After a click or a drag the slider takes focus so keys keep working. The label shows the
	// value at once, even while a button is still down.
	const auto focusAndShow = [this]() {
		volumeSlider->setFocus(Qt::TabFocusReason);
		updateLabelValue(false);
	};
	connect(clicks, &MouseClickEventObserver::clickEventObserved, this, focusAndShow);
	connect(volumeSlider, &QSlider::sliderReleased, this, focusAndShow);
	connect(volumeSlider, &QSlider::valueChanged, this, &VolumeSliderWidgetAction::on_VolumeSlider_valueChanged);
	connect(volumeSlider, &QSlider::sliderReleased, this, &VolumeSliderWidgetAction::on_VolumeSlider_changeCompleted);
	connect(keys, &KeyEventObserver::keyEventObserved, this,
	        &VolumeSliderWidgetAction::on_VolumeSlider_changeCompleted);
	connect(wheel, &MouseWheelEventObserver::wheelEventObserved, this,
	        &VolumeSliderWidgetAction::on_VolumeSlider_changeCompleted);
	connect(clicks, &MouseClickEventObserver::clickEventObserved, this,
	        &VolumeSliderWidgetAction::on_VolumeSlider_changeCompleted);

	volumeSlider->setProperty("mouseTracking", true);

	auto *layout = new QHBoxLayout();
	layout->addWidget(volumeSlider);
	layout->addWidget(label);
	layout->setContentsMargins(0, 0, -1, 0);
	layout->setSpacing(3);
	m_container->setLayout(layout);
	// Tabbing to the menu entry lands on the slider.
	m_container->setFocusProxy(volumeSlider);
	m_container->setFocusPolicy(Qt::TabFocus);
	setDefaultWidget(m_container.data());
}

VolumeSliderWidgetAction::~VolumeSliderWidgetAction() {
	// m_container is null here when the parent widget has already deleted it, and deleting null
	// does nothing.
	delete m_container.data();
}

void VolumeSliderWidgetAction::updateSliderValue(float factor) {
	const int value = decibelsForControl(factor, volumeSlider->minimum(), volumeSlider->maximum());
	// setValue emits valueChanged when the value differs, so the subclass slot runs as for a move
	// by the user.
	volumeSlider->setValue(value);
	updateTooltip(value);
	updateLabelValue(false);
}

void VolumeSliderWidgetAction::updateLabelValue(bool checkMouseButtons) {
	// While a button is held the label keeps its old text; the release updates it.
	if (checkMouseButtons && QApplication::mouseButtons() != Qt::NoButton) {
		return;
	}
	label->setText(tr("%01dB").arg(volumeSlider->value()));
}

void VolumeSliderWidgetAction::updateTooltip(int value) {
	volumeSlider->setToolTip(
	    tr("%1: %2%3 dB").arg(tr("Volume Adjustment")).arg(value > 0 ? QStringLiteral("+") : QString()).arg(value));
}

void VolumeSliderWidgetAction::displayTooltip(int value) {
	QToolTip::showText(QCursor::pos(),
	                   QStringLiteral("%1%2 dB").arg(value > 0 ? QStringLiteral("+") : QString()).arg(value));
}

// Empty defaults, so the base entry reacts to no change.
void VolumeSliderWidgetAction::on_VolumeSlider_valueChanged(int) {}

void VolumeSliderWidgetAction::on_VolumeSlider_changeCompleted() {}

#include "moc_VolumeSliderWidgetAction.cpp"
