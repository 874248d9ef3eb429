#ifndef DRENOT_UI_LOG_HTMLBOUNDS_H_
#define DRENOT_UI_LOG_HTMLBOUNDS_H_

#include <QtCore/QString>

/// The bounds that HTML from outside must keep before any text document parses or lays it out:
/// laying out deeply nested elements (tables above all) or very long text costs the GUI thread
/// seconds to forever.
struct HtmlBounds {
	/// Deepest element nesting accepted.
	static constexpr int maxDepth = 32;
	/// Longest text accepted, in characters, not counting the values of "data:" attributes (inline
	/// images).
	static constexpr int maxTextLength = 128 * 1024;

	/// A run of text longer than this without white space is measured wrapped anywhere.
	static constexpr int longRun = 1024;

	/// The longest run of characters outside tags without white space between them; tags do not
	/// end a run.
	static int longestRun(const QString &html);
	/// The deepest element nesting of the HTML, as a lenient parser sees it: void elements and
	/// self-closed tags do not nest, an end tag closes up to its open element, and paragraphs, list
	/// items and table cells and rows close an open one of their kind.
	static int depth(const QString &html);
	/// The length of the HTML with the values of "data:" attributes set aside.
	static int textLength(const QString &html);
	/// Whether both stay within the bounds. Linear in the length of the HTML.
	static bool accepts(const QString &html);
};

#endif
