#ifndef DRENOT_UI_LOG_LAYOUTAREAFLOOR_H_
#define DRENOT_UI_LOG_LAYOUTAREAFLOOR_H_

class QTextDocument;

/// A lower bound on the area a parsed text document takes once laid out, at whatever width it is
/// laid out: its lines never overlap and each lies inside the document, so their area (the width
/// of the visible characters of each line times the height of the line's font) is covered by the
/// document's. Read from the parsed document before it has a layout, in time linear in its text
/// and far below what the layout costs, so that a text certainly too large is refused before any
/// layout.
///
/// A fragment's text counts as wide as its characters' advances, summed as the font gives them one
/// by one, when all are of scripts written one glyph per character (Latin, Greek, Cyrillic, Han,
/// kana, common punctuation); any other text (joined scripts, clusters, marks, emoji) is shaped
/// as a whole. White space, images, sub- and superscripts count nothing, and the sum is halved:
/// kerning and ligatures, or shaping a fragment apart from its neighbours, never narrow a text to
/// half of it. A document whose layout this reasoning does not cover (frames other than tables, negative margins or
/// indents, reduced line heights, letter spacing) has the floor 0.
///
/// GUI thread (font metrics).
class LayoutAreaFloor {
public:
	static double of(const QTextDocument &document);
};

#endif
