/*
 * Builds large or malicious rich-text strings in memory and pairs each with the start of what the
 * log should show. repeated and distinctImages build the bulky parts, pngDataUrl turns a filled
 * image into an inline PNG, and cases() assembles the list. Each call to cases() builds every
 * string afresh, including the encoded images.
 */
#ifndef DRENOT_TESTS_SUPPORT_HOSTILEHTML_H_
#define DRENOT_TESTS_SUPPORT_HOSTILEHTML_H_

// Rich texts that a hostile user or server sends to freeze the client, make it read local files or
// grow its memory, with what the log shows of each. Shared by the log's tests and its benchmark.

#include <QtCore/QBuffer>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <vector>

namespace hostile {

// Reserves the final size up front so the loop never reallocates; a count of zero or less gives an
// empty string.
inline QString repeated(const QString &piece, int count) {
	QString result;
	result.reserve(piece.size() * count);
	for (int i = 0; i < count; ++i) {
		result += piece;
	}
	return result;
}

// Encodes a filled RGB32 image as PNG into an in-memory buffer, then wraps its base64 text in a
// data: URL so the image travels inside the markup.
inline QString pngDataUrl(int width, int height, QRgb colour) {
	QImage image(width, height, QImage::Format_RGB32);
	image.fill(colour);
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The colour is derived from i, so the images differ in content; for example, i = 2 gives qRgb(2,
// 253, 14). The markup grows with count, since each image is encoded in full.
inline QString distinctImages(int count, int edge) {
	QString html;
	for (int i = 0; i < count; ++i) {
		html += QStringLiteral("<img src=\"%1\">").arg(pngDataUrl(edge, edge, qRgb(i, 255 - i, i * 7)));
	}
	return html;
}

struct Case {
	const char *name;
	QString html;
	const char *shown; // the start of the text the log shows after the time stamp; null: refused
};

inline std::vector< Case > cases() {
	// An SVG image whose image element points at a local path, base64-encoded into a data URL so
	// it arrives as an inline image.
	const QString svg = QStringLiteral("data:image/svg+xml;base64,") +
	                    QString::fromLatin1(QByteArray("<svg xmlns='http://www.w3.org/2000/svg'><image "
	                                                   "href='file:///proc/self/fd/0'/></svg>")
	                                            .toBase64());
	// Sizes, traced: "quadratic depth scan" has 21800 × 3 + 16300 × 4 = 130600 characters. "128
	// KiB without breaks" has (64 × 1024 − 8) two-character pieces, which is 131056 characters.
	// "entity flood" has 40000 × 19 = 760000 characters. "long plain text" has 2000 × 10 = 20000
	// characters.
	return {
	    {"quote hides nesting",
	     QStringLiteral("<b x\">") + repeated(QStringLiteral("<table><tr><td>"), 20) + QStringLiteral("x<i y\">z"),
	     "xz"},
	    {"white space after <", repeated(QStringLiteral("< table>< tr>< td>"), 16) + QStringLiteral("x"),
	     "< table>< tr>< td>< table>"},
	    {"data: in text exempts nothing", QStringLiteral("\"data:") + QString(1024 * 1024, QLatin1Char('a')), nullptr},
	    {"quadratic depth scan", repeated(QStringLiteral("<a>"), 21800) + repeated(QStringLiteral("</b>"), 16300),
	     nullptr},
	    {"16 distinct 2048 images", distinctImages(16, 2048), nullptr},
	    {"100 distinct 2048 images", distinctImages(100, 2048), nullptr},
	    {"svg image", QStringLiteral("a<img src=\"%1\">b").arg(svg), "ab"},
	    {"file image", QStringLiteral("a<img src=\"file:///dev/zero\">b<img src=\"/etc/hostname\">c"), "abc"},
	    {"5500 disallowed links", repeated(QStringLiteral("<a href=\"javascript:x\">l</a> "), 5500), "l l l l "},
	    {"128 KiB without breaks", repeated(QStringLiteral("a") + QChar(QChar::Nbsp), 64 * 1024 - 8), nullptr},
	    {"10000 deep lists", repeated(QStringLiteral("<ul><li>"), 10000) + QStringLiteral("x"), nullptr},
	    {"10000 deep quotes", repeated(QStringLiteral("<blockquote>"), 10000) + QStringLiteral("x"), nullptr},
	    {"10000 deep divisions", repeated(QStringLiteral("<div>"), 10000) + QStringLiteral("x"), nullptr},
	    {"10000 deep styled spans", repeated(QStringLiteral("<span style=\"font-size:20pt\">"), 10000) + "x", nullptr},
	    {"100k asterisks", QString(100000, QLatin1Char('*')), nullptr},
	    // Just within the largest area shown: laid out in full, and shown.
	    {"long plain text", repeated(QStringLiteral("abcd efgh "), 2000), "abcd efgh abcd efgh "},
	    {"unclosed tags", repeated(QStringLiteral("<b><i><u><font color=red>"), 20) + QStringLiteral("x"), "x"},
	    {"unclosed comment", QStringLiteral("a<!-- <img src=\"file:///etc/hostname\">"), "a"},
	    {"cdata", QStringLiteral("a<![CDATA[<img src=\"file:///etc/hostname\">]]>b"), "a<![CDATA[]]>b"},
	    {"entity flood", repeated(QStringLiteral("&amp;&#x10FFFF;&lt;"), 40000), nullptr},
	    {"mixed encodings",
	     QStringLiteral("<meta charset=\"iso-8859-1\">") + QString::fromUtf8("\xc4\x9f\xc3\xbc\xc5\x9f") +
	         QChar(0xFEFF) + QStringLiteral("\u00ff"),
	     "\xc4\x9f\xc3\xbc\xc5\x9f\xef\xbb\xbf\xc3\xbf"},
	};
}

} // namespace hostile

#endif
