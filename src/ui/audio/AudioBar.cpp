/*
 * Paints the level meter. paintEvent halves the colours' alpha when the widget is disabled, brings
 * thresholds and value into order, turns them into pixels with position, then hands off to the
 * pattern painter or the colour painter. The colour painter fills each zone brightly up to the
 * level and darker beyond it, then draws the peak marker in the colour of its zone.
 */
#include "ui/audio/AudioBar.h"

#include <QtGui/QPainter>
#include <QtGui/QPalette>

// The two lists pair up by index: yellow with BDiagPattern, red with DiagCrossPattern, green with
// no pattern, blue with FDiagPattern.
AudioBar::AudioBar(QWidget *parent) : QWidget(parent) {
	replaceableColors = {Qt::yellow, Qt::red, Qt::green, Qt::blue};
	replacementBrushes = {Qt::BDiagPattern, Qt::DiagCrossPattern, Qt::NoBrush, Qt::FDiagPattern};
	setMinimumSize(100, 20);
}

// Scales by width over the range and rounds to the nearest pixel: a width of 200 over 0 to 32768
// puts 16384 at 100.
int AudioBar::position(int level) const {
	const float scale = static_cast< float >(width()) / static_cast< float >(maxValue - minValue);
	return static_cast< int >(static_cast< float >(level) * scale + 0.5f);
}

void AudioBar::paintEvent(QPaintEvent *) {
	QPainter painter(this);

	const qreal alpha = isEnabled() ? 1.0 : 0.5;
	belowColor.setAlphaF(alpha);
	insideColor.setAlphaF(alpha);
	aboveColor.setAlphaF(alpha);

	if (aboveThreshold < belowThreshold) {
		belowThreshold = aboveThreshold;
	}
	if (value < minValue) {
		value = minValue;
	} else if (value > maxValue) {
		value = maxValue;
	}

	const int below = position(belowThreshold);
	const int above = position(aboveThreshold);
	const int level = position(value);
	const int end = position(maxValue);
	if (highContrast) {
		paintHighContrast(painter, below, above, level, end);
	} else {
		paintColours(painter, below, above, level, end);
	}
}

// Each zone takes the pattern paired with its colour, or the fallback if the colour is not listed.
// The solid level bar is drawn over the zones, then the outline and the two threshold lines.
void AudioBar::paintHighContrast(QPainter &painter, int below, int above, int level, int end) {
	const int h = height();
	const QColor foreground = QPalette().color(QPalette::WindowText);
	auto pattern = [this](const QColor &zone, Qt::BrushStyle fallback) {
		const int index = replaceableColors.indexOf(zone);
		return index >= 0 && index < replacementBrushes.size() ? replacementBrushes.at(index) : fallback;
	};
	painter.fillRect(0, 0, below, h, QBrush(foreground, pattern(belowColor, Qt::CrossPattern)));
	painter.fillRect(below, 0, above - below, h, QBrush(foreground, pattern(insideColor, Qt::NoBrush)));
	painter.fillRect(above, 0, end - above, h, QBrush(foreground, pattern(aboveColor, Qt::CrossPattern)));
	painter.fillRect(0, 0, level, h, QBrush(foreground, Qt::SolidPattern));

	painter.drawRect(0, 0, end - 1, h - 1);
	painter.drawLine(below, 0, below, h);
	painter.drawLine(above, 0, above, h);
}

void AudioBar::paintColours(QPainter &painter, int below, int above, int level, int end) {
	const int h = height();
	auto fill = [&painter, h](int from, int to, const QColor &colour) {
		painter.fillRect(from, 0, to - from, h, colour);
	};
	// Example: below 20, above 100, level 50 fills 0 to 20 in the below colour, 20 to 50 inside,
	// 50 to 100 dark inside, then 100 to the end dark above. darkFrom moves to the level only when
	// the level passes above.
	int darkFrom = above;
	if (below < level) {
		fill(0, below, belowColor);
		if (above < level) {
			fill(below, above, insideColor);
			fill(above, level, aboveColor);
			darkFrom = level;
		} else {
			fill(below, level, insideColor);
			fill(level, above, insideColor.darker(300));
		}
	} else {
		fill(0, level, belowColor);
		fill(level, below, belowColor.darker(300));
		fill(below, above, insideColor.darker(300));
	}
	fill(darkFrom, end, aboveColor.darker(300));

	// The marker takes the lightened colour of the zone it falls in.
	const int marker = position(peak);
	if (marker >= position(minValue) && marker <= end) {
		const QColor &zone = marker <= below ? belowColor : (marker <= above ? insideColor : aboveColor);
		painter.setPen(zone.lighter(150));
		painter.drawLine(marker, 0, marker, h);
	}
}

#include "moc_AudioBar.cpp"
