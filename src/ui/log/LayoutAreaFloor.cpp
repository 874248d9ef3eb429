#include "ui/log/LayoutAreaFloor.h"

#include <QtCore/QHash>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextTable>

#include <algorithm>

namespace {

/// Whether the block lies inside the document and its lines are at least as tall as their fonts.
bool blockCovered(const QTextBlockFormat &format) {
	const bool singleHeight = format.lineHeightType() == QTextBlockFormat::SingleHeight;
	return singleHeight && format.leftMargin() >= 0 && format.rightMargin() >= 0 && format.topMargin() >= 0 &&
	       format.bottomMargin() >= 0 && format.textIndent() >= 0;
}

/// Whether the font's letter spacing leaves the characters at least their own advances (a
/// percentage of 0 is the font's own spacing).
bool spacingWidens(const QFont &font) {
	const qreal spacing = font.letterSpacing();
	if (font.letterSpacingType() == QFont::AbsoluteSpacing) {
		return spacing >= 0;
	}
	return qFuzzyIsNull(spacing) || spacing >= 100;
}

/// Whether the character is of a script written one glyph per character, where shaping changes
/// advances only by kerning and the ligatures of a few letters: not joined, not combined into
/// clusters (conjuncts, Hangul jamo), not a pictograph a sequence of which may be one emoji.
bool oneGlyphEach(QChar c) {
	if (c.isSurrogate() || c.category() == QChar::Symbol_Other) {
		return false;
	}
	switch (c.script()) {
	case QChar::Script_Common:
	case QChar::Script_Latin:
	case QChar::Script_Greek:
	case QChar::Script_Cyrillic:
	case QChar::Script_Han:
	case QChar::Script_Hiragana:
	case QChar::Script_Katakana:
		return true;
	default:
		return false;
	}
}

/// Whether a character of such a script takes room on its line.
bool takesRoom(QChar c) {
	switch (c.category()) {
	case QChar::Mark_NonSpacing:
	case QChar::Mark_SpacingCombining:
	case QChar::Mark_Enclosing:
	case QChar::Other_Control:
	case QChar::Other_Format:
	case QChar::Other_PrivateUse:
	case QChar::Other_NotAssigned:
		return false;
	default:
		// The object replacement character stands for an image, which has its own size.
		return c.unicode() != 0xFFFC;
	}
}

/// The room the fragment's text takes on its lines, white space aside (it may hang past a line's
/// end): the characters' own advances, each character measured once, when all are of scripts
/// written one glyph each; else the text shaped as a whole, as the layout shapes it.
qreal advanceOf(const QString &text, const QFontMetricsF &metrics) {
	QHash< ushort, qreal > advances;
	const auto advance = [&advances, &metrics](QChar c) {
		auto found = advances.constFind(c.unicode());
		if (found == advances.constEnd()) {
			found = advances.insert(c.unicode(), metrics.horizontalAdvance(c));
		}
		return found.value();
	};
	qreal sum = 0;
	qreal white = 0;
	bool shapes = false;
	for (const QChar c : text) {
		if (c.isSpace()) {
			white += advance(c);
		} else if (!oneGlyphEach(c)) {
			shapes = true;
		} else if (takesRoom(c)) {
			sum += advance(c);
		}
	}
	return shapes ? std::max(0.0, metrics.horizontalAdvance(text) - white) : sum;
}

} // namespace

double LayoutAreaFloor::of(const QTextDocument &document) {
	QTextFrame *root = document.rootFrame();
	const QFont defaultFont = document.defaultFont();
	double area = 0;
	for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
		// A table's cells lie side by side inside it, each at least as wide as its lines; other
		// frames are not covered (images are frames too, but without blocks of their own).
		QTextFrame *frame = QTextCursor(block).currentFrame();
		if ((frame != root && !qobject_cast< QTextTable * >(frame)) || !blockCovered(block.blockFormat())) {
			return 0;
		}
		for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
			const QTextFragment fragment = it.fragment();
			const QTextCharFormat format = fragment.charFormat();
			// An image has its own size; a sub- or superscript is drawn smaller than its font.
			if (format.isImageFormat() || format.verticalAlignment() == QTextCharFormat::AlignSubScript ||
			    format.verticalAlignment() == QTextCharFormat::AlignSuperScript) {
				continue;
			}
			const QFont font = format.font().resolve(defaultFont);
			if (!spacingWidens(font)) {
				return 0;
			}
			const QFontMetricsF metrics(font);
			area += advanceOf(fragment.text(), metrics) / 2 * metrics.height();
		}
	}
	return area;
}
