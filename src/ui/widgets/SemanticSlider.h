#ifndef DRENOT_UI_WIDGETS_SEMANTICSLIDER_H_
#define DRENOT_UI_WIDGETS_SEMANTICSLIDER_H_

#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QSlider>

/// A slider that screen readers read with a meaningful value text (for example "12 %").
class SemanticSlider : public QSlider {
	Q_OBJECT
	Q_DISABLE_COPY(SemanticSlider)

public:
	explicit SemanticSlider(QWidget *parent = nullptr);

	/// The text read for the value; empty means the plain number. Set it through setSemanticValue.
	QString semanticValue;
};

/// The accessible interface of a SemanticSlider.
class AccessibleSlider : public QAccessibleWidget, public QAccessibleValueInterface {
public:
	explicit AccessibleSlider(QWidget *widget);

	void *interface_cast(QAccessible::InterfaceType type) override;
	QString text(QAccessible::Text kind) const override;
	QVector< QPair< QAccessibleInterface *, QAccessible::Relation > >
	relations(QAccessible::Relation match = QAccessible::AllRelations) const override;

	QVariant currentValue() const override;
	void setCurrentValue(const QVariant &value) override;
	QVariant maximumValue() const override;
	QVariant minimumValue() const override;
	QVariant minimumStepSize() const override;

	/// The factory the main window installs: an AccessibleSlider for a SemanticSlider widget.
	static QAccessibleInterface *factory(const QString &className, QObject *object);

private:
	SemanticSlider *slider() const;
	QString labelText() const;
};

/// Stores the slider's semantic value and tells assistive technology that its name changed.
void setSemanticValue(SemanticSlider *slider, const QString &text);
/// The semantic value "<percent> <unit>", the percentage of the maximum truncated to an integer; a
/// slider whose maximum is 0 reads 0.
void setSemanticValuePercent(SemanticSlider *slider, const QString &unit);

#endif
