/*
 * Fits an outside text on one display line: it cuts at maxLength, drops a half surrogate pair,
 * turns breaks into spaces and adds an ellipsis only after a cut.
 */
#include "core/DisplayText.h"

namespace DisplayText {

QString cut(const QString &text) {
	const bool tooLong = text.size() > maxLength;
	QString shown = tooLong ? text.left(maxLength) : text;
	// A trailing high surrogate, whether left by the cut or already in the text, would show as
	// half a character.
	if (shown.size() && shown.at(shown.size() - 1).isHighSurrogate()) {
		shown.chop(1);
	}
	for (QChar &c : shown) {
		if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(QChar::LineSeparator) ||
		    c == QChar(QChar::ParagraphSeparator)) {
			c = QLatin1Char(' ');
		}
	}
	if (tooLong) {
		shown += QChar(0x2026);
	}
	return shown;
}

} // namespace DisplayText
