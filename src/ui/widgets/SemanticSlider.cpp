/*
 * Gives screen readers a slider name built from a value text and the slider's label. The
 * accessible interface reads and sets the slider's value and names it "<value>, <label>". It drops
 * buddy-label relations so the label is not read twice. The free functions store a value text and
 * raise NameChanged so assistive tools read it again. Only widgets reached through the installed
 * factory get this interface.
 */
#include "ui/widgets/SemanticSlider.h"

#include <QtWidgets/QLabel>

SemanticSlider::SemanticSlider(QWidget *parent) : QSlider(parent) {}

AccessibleSlider::AccessibleSlider(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Slider) {
	addControllingSignal(QStringLiteral("valueChanged(int)"));
}

void *AccessibleSlider::interface_cast(QAccessible::InterfaceType type) {
	// Screen readers ask for the value interface through interface_cast; other kinds fall back to
	// the widget's own interfaces.
	if (type == QAccessible::ValueInterface) {
		return static_cast< QAccessibleValueInterface * >(this);
	}
	return QAccessibleWidget::interface_cast(type);
}

// Null when the object is not a SemanticSlider or is gone; each caller in this file checks it
// before use.
SemanticSlider *AccessibleSlider::slider() const {
	return qobject_cast< SemanticSlider * >(object());
}

namespace {

bool isBuddyLabelOf(QObject *object, const QWidget *slider) {
	const auto *label = qobject_cast< QLabel * >(object);
	return label && label->buddy() == slider;
}

} // namespace

QString AccessibleSlider::labelText() const {
	// An explicit accessible name wins; otherwise the first buddy label with text gives it, else
	// the result is empty.
	const QString standard = QAccessibleWidget::text(QAccessible::Name);
	if (!standard.isEmpty()) {
		return standard;
	}
	for (const auto &relation : QAccessibleWidget::relations(QAccessible::Label)) {
		const auto *label = qobject_cast< QLabel * >(relation.first->object());
		if (label && label->buddy() == widget() && !label->text().isEmpty()) {
			return label->text();
		}
	}
	return QString();
}

QString AccessibleSlider::text(QAccessible::Text kind) const {
	if (kind != QAccessible::Name || !slider()) {
		return QAccessibleWidget::text(kind);
	}
	// Example: semanticValue "12 %" and label "Volume" read "12 %, Volume"; with an empty
	// semanticValue and value 7, "7, Volume".
	const QString value =
	    slider()->semanticValue.isEmpty() ? QString::number(slider()->value()) : slider()->semanticValue;
	return value + QStringLiteral(", ") + labelText();
}

QVector< QPair< QAccessibleInterface *, QAccessible::Relation > >
AccessibleSlider::relations(QAccessible::Relation match) const {
	QVector< QPair< QAccessibleInterface *, QAccessible::Relation > > kept;
	for (const auto &relation : QAccessibleWidget::relations(match)) {
		// A buddy label's text is already part of the name.
		if (!isBuddyLabelOf(relation.first->object(), widget())) {
			kept.append(relation);
		}
	}
	return kept;
}

QVariant AccessibleSlider::currentValue() const {
	if (!slider()) {
		return QVariant();
	}
	// The value text replaces the number, so a reader announces "12 %" rather than the raw
	// position.
	if (!slider()->semanticValue.isEmpty()) {
		return slider()->semanticValue;
	}
	return slider()->value();
}

void AccessibleSlider::setCurrentValue(const QVariant &value) {
	if (slider()) {
		// toInt() gives 0 for a value that is not a number; setValue then clamps it to the
		// slider's range.
		slider()->setValue(value.toInt());
	}
}

QVariant AccessibleSlider::maximumValue() const {
	return slider() ? QVariant(slider()->maximum()) : QVariant();
}

QVariant AccessibleSlider::minimumValue() const {
	return slider() ? QVariant(slider()->minimum()) : QVariant();
}

QVariant AccessibleSlider::minimumStepSize() const {
	return slider() ? QVariant(slider()->singleStep()) : QVariant();
}

QAccessibleInterface *AccessibleSlider::factory(const QString &className, QObject *object) {
	// Any other class name returns null, so another factory can answer for that object.
	if (className == QLatin1String("SemanticSlider") && object && object->isWidgetType()) {
		return new AccessibleSlider(static_cast< QWidget * >(object));
	}
	return nullptr;
}

void setSemanticValue(SemanticSlider *slider, const QString &text) {
	slider->semanticValue = text;
	QAccessibleEvent event(slider, QAccessible::NameChanged);
	// The value text is part of the name, so without this event assistive tools keep reading the
	// old value.
	QAccessible::updateAccessibility(&event);
}

void setSemanticValuePercent(SemanticSlider *slider, const QString &unit) {
	const int maximum = slider->maximum();
	// Example: value 25 with maximum 200 gives 12.5, truncated to 12, which reads "12 %" with unit
	// "%".
	const int percent = maximum == 0 ? 0 : static_cast< int >(static_cast< double >(slider->value()) / maximum * 100.0);
	setSemanticValue(slider, QStringLiteral("%1 %2").arg(percent).arg(unit));
}

#include "moc_SemanticSlider.cpp"
