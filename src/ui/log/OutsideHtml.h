#ifndef DRENOT_UI_LOG_OUTSIDEHTML_H_
#define DRENOT_UI_LOG_OUTSIDEHTML_H_

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

/// Rich text from other users or the server, read by libxml2's HTML parser and written out again
/// as canonical HTML that a text document can lay out in bounded time and memory: only elements,
/// attributes and link schemes a text document shows safely survive, elements nested deeper than
/// `maxDepth` are flattened into their text, and inline images are raster data URLs within the
/// count and size bounds. Anything a text document would fetch (files, remote images, style
/// sheets) is gone from the result.
///
/// Linear in the length of the input. Any thread (no Qt object is created).
class OutsideHtml {
public:
	/// Deepest element nesting written out; deeper elements keep only their text.
	static constexpr int maxDepth = 32;
	/// Deepest table nesting written out: a text document's table layout costs time exponential in
	/// it, so deeper tables keep only their text.
	static constexpr int maxTableDepth = 6;
	/// Longest canonical text accepted, in characters, not counting inline image data.
	static constexpr int maxTextLength = 128 * 1024;
	/// Longest input read at all, in characters (images included).
	static constexpr int maxInputLength = 32 * 1024 * 1024;
	/// Inline images kept per text; further ones are dropped.
	static constexpr int maxImages = 16;
	/// Longest edge of an inline image, in pixels.
	static constexpr int maxImageEdge = 2048;
	/// Pixels of all inline images of one text together (each is decoded at its full size when the
	/// text is shown); images beyond the budget are dropped.
	static constexpr qint64 maxImagePixels = qint64(2048) * 2048;
	/// A run of characters without a break opportunity longer than this gets a zero-width space, so
	/// that line breaking does not search it again for every line it fills.
	static constexpr int longestRun = 200;

	struct Result {
		/// The canonical HTML; empty when the text was refused.
		QString html;
		/// False when the text is over the length bound or the parser gave up on it.
		bool accepted = false;
		/// Set by a caller that has laid the text out and found it within the bounds already.
		bool measured = false;
	};

	/// Reduces the HTML; links keep only the given schemes (compared exactly), others become their
	/// plain text.
	static Result reduce(const QString &html, const QStringList &allowedSchemes);

	/// The format ("png", "jpeg", "gif" or "bmp") and size of a raster image, read from its header
	/// without decoding it; an empty format for anything else (SVG and every other format included).
	struct ImageHeader {
		QByteArray format;
		QSize size;
	};
	static ImageHeader inspectImage(const QByteArray &bytes);
	/// The bytes of a "data:" URL (percent-decoded, Base64-decoded when marked so); false when the
	/// text is not a data URL.
	static bool decodeDataUrl(const QString &url, QByteArray &bytes);
};

#endif
