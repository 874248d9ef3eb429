/*
 * Shows outside numbers and texts for the information dialogs: "-" for a number that is not
 * finite, long texts cut with an ellipsis, and labels that are plain text and can be selected.
 */
#include "ui/admin/InfoText.h"

#include <QtWidgets/QLabel>

#include <cmath>

namespace InfoText {

QString fixed(double value, int decimals) {
	if (!std::isfinite(value)) {
		return QStringLiteral("-");
	}
	return QString::number(value, 'f', decimals);
}

QString bounded(const QString &text) {
	if (text.size() <= kMaxShownLength) {
		return text;
	}
	return text.left(kMaxShownLength) + QChar(0x2026);
}

void makeValueLabel(QLabel *label) {
	label->setTextFormat(Qt::PlainText);
	label->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

} // namespace InfoText
