#include "ui/log/LayoutAreaFloor.h"

#include <QtCore/QHash>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>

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
/// advances only by kerning and the ligatures of a few letters. Joined scripts, scripts whose
/// letters combine into clusters (conjuncts, Hangul jamo) and everything else count nothing.
bool oneGlyphEach(QChar c) {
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

/// Whether the character takes room on its line that shaping cannot give back entirely.
bool takesRoom(QChar c) {
	if (c.isSpace() || c.isSurrogate() || !oneGlyphEach(c)) {
		return false;
	}
	switch (c.category()) {
	case QChar::Mark_NonSpacing:
	case QChar::Mark_SpacingCombining:
	case QChar::Mark_Enclosing:
	case QChar::Other_Control:
	case QChar::Other_Format:
	case QChar::Other_Surrogate:
	case QChar::Other_PrivateUse:
	case QChar::Other_NotAssigned:
	// Pictographs: a sequence of them may be drawn as one emoji.
	case QChar::Symbol_Other:
		return false;
	default:
		// The object replacement character stands for an image, which has its own size.
		return c.unicode() != 0xFFFC;
	}
}

/// Summed advances of the fragment's characters that take room, each character measured once.
qreal advanceOf(const QString &text, const QFontMetricsF &metrics) {
	QHash< ushort, qreal > advances;
	qreal sum = 0;
	for (const QChar c : text) {
		if (!takesRoom(c)) {
			continue;
		}
		auto found = advances.constFind(c.unicode());
		if (found == advances.constEnd()) {
			found = advances.insert(c.unicode(), metrics.horizontalAdvance(c));
		}
		sum += found.value();
	}
	return sum;
}

} // namespace

double LayoutAreaFloor::of(const QTextDocument &document) {
	QTextFrame *root = document.rootFrame();
	const QFont defaultFont = document.defaultFont();
	double area = 0;
	for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
		// Table cells and other frames lay their lines out side by side (images are frames too,
		// but without blocks of their own).
		if (QTextCursor(block).currentFrame() != root || !blockCovered(block.blockFormat())) {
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
