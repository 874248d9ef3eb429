#ifndef DRENOT_UI_AUDIO_AUDIOBAR_H_
#define DRENOT_UI_AUDIO_AUDIOBAR_H_

#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

/// A horizontal level meter: a scale from minValue to maxValue in three zones (below
/// belowThreshold, between the thresholds, above aboveThreshold), filled in bright colours up to
/// value and in dark ones beyond, with a marker at peak. The owner writes the public fields and
/// calls update(). In high-contrast mode the zones are drawn as patterns in the text colour and the
/// level as a solid bar, without a peak marker.
///
/// Every level uses one scale, 0 to 32767: see AudioLevels.h. GUI thread only.
class AudioBar : public QWidget {
	Q_OBJECT
	Q_DISABLE_COPY(AudioBar)

public:
	explicit AudioBar(QWidget *parent = nullptr);

	int minValue = 0;
	int maxValue = 32768;
	int belowThreshold = 2000;
	int aboveThreshold = 22000;
	int value = 1000;
	/// Where the peak marker is drawn; none beyond the end of the scale.
	int peak = -1;

	QColor belowColor = Qt::yellow;
	QColor insideColor = Qt::green;
	QColor aboveColor = Qt::red;

	/// Zone colours that have a pattern in high-contrast mode, and their patterns.
	QList< QColor > replaceableColors;
	QList< Qt::BrushStyle > replacementBrushes;

	/// Patterns instead of colours (the setting high_contrast_mode).
	bool highContrast = false;

	/// Where a value lies on the bar, in pixels from its left edge, for the width it has now.
	int position(int level) const;

protected:
	/// Also brings the fields into order: belowThreshold is lowered to aboveThreshold when it lies
	/// above it, and value is clamped into the scale.
	void paintEvent(QPaintEvent *event) override;

private:
	void paintHighContrast(QPainter &painter, int below, int above, int level, int end);
	void paintColours(QPainter &painter, int below, int above, int level, int end);
};

#endif
