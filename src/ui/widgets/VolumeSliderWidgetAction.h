#ifndef DRENOT_UI_WIDGETS_VOLUMESLIDERWIDGETACTION_H_
#define DRENOT_UI_WIDGETS_VOLUMESLIDERWIDGETACTION_H_

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <QtWidgets/QWidgetAction>

class QLabel;
class QSlider;

/// A menu entry with a volume slider from -30 to +30 dB and a label with the value. Subclasses
/// decide what a change means by overriding the two slots; here they do nothing.
///
/// GUI thread only.
class VolumeSliderWidgetAction : public QWidgetAction {
	Q_OBJECT
	Q_DISABLE_COPY(VolumeSliderWidgetAction)

public:
	explicit VolumeSliderWidgetAction(QWidget *parent = nullptr);
	~VolumeSliderWidgetAction() override;

	/// Shows the factor on the slider in whole decibels (round(6 log2 factor), kept within the
	/// slider's range; silence and factors that are no volume stand at the lowest value). A
	/// changed value is reported like a move by the user.
	void updateSliderValue(float factor);

	QSlider *volumeSlider = nullptr;
	QLabel *label = nullptr;

protected:
	/// The label shows the slider's value, unless checkMouseButtons is set and a button is held.
	void updateLabelValue(bool checkMouseButtons = true);
	void updateTooltip(int value);
	/// Shows the value as a tooltip at the mouse cursor at once.
	void displayTooltip(int value);

protected slots:
	virtual void on_VolumeSlider_valueChanged(int value);
	virtual void on_VolumeSlider_changeCompleted();

private:
	/// Holds the slider and the label; the widget parent may delete it first.
	QPointer< QWidget > m_container;
};

#endif
