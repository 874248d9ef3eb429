/*
 * Checks LayoutAreaFloor::of, which gives a lower bound on the area a LogDocument's layout will
 * take, worked out from the parsed text before any layout happens. Each test reduces its HTML
 * through OutsideHtml::reduce with the log's allowed schemes and loads the canonical result with
 * parse. It then asks for the floor before any text width is set. The tests check three things:
 * the floor never exceeds the area measured after layout, long texts without breaks get a floor
 * above the largest area, and negative margins or indents make the floor zero.
 */
#include "support/HostileHtml.h"
#include "ui/log/LayoutAreaFloor.h"
#include "ui/log/Log.h"
#include "ui/log/LogDocument.h"
#include "ui/log/OutsideHtml.h"

#include <gtest/gtest.h>

namespace {

using hostile::repeated;

/// The canonical form of the text parsed into a document that has no layout yet.
void parse(LogDocument &document, const QString &html) {
	// The text is reduced exactly as the log would reduce it, so the floor is taken from canonical
	// HTML. ASSERT_TRUE in this void helper returns only from parse, so a refused text leaves the
	// caller with an empty document.
	const OutsideHtml::Result reduced = OutsideHtml::reduce(html, Log::allowedSchemes());
	ASSERT_TRUE(reduced.accepted);
	document.setHtml(reduced.html);
}

// size() lays the document out at its current text width. Any floor must therefore be taken before
// this is called.
double laidOutArea(LogDocument &document) {
	const QSizeF size = document.size();
	return size.width() * size.height();
}

TEST(LayoutAreaFloor, NeverExceedsTheAreaTheTextIsLaidOutIn) {
	// Each text near the largest area shown (2048 by 2048), in the forms that narrow its lines:
	// kerning and ligatures, small and changed fonts, joined and combining scripts, lists, lines
	// that do not wrap, table cells.
	const struct {
		const char *name;
		QString html;
	} cases[] = {
	    {"ordinary words", repeated(QStringLiteral("abcd efgh "), 2000)},
	    {"kerning pairs", repeated(QStringLiteral("AVAWAYTaToVaWaYo"), 1200)},
	    {"ligatures", repeated(QStringLiteral("ffi ffl fi fl "), 1500)},
	    {"asterisks", QString(20000, QLatin1Char('*'))},
	    {"no-break spaces", repeated(QStringLiteral("a") + QChar(QChar::Nbsp), 10000)},
	    {"bold italic heading",
	     QStringLiteral("<h1><b><i>") + repeated(QStringLiteral("word "), 2000) + "</i></b></h1>"},
	    {"small fonts", QStringLiteral("<span style=\"font-size:4px\">") + repeated(QStringLiteral("tiny "), 8000) +
	                        QStringLiteral("</span><font size=\"-7\"><sub>") + repeated(QStringLiteral("x"), 8000) +
	                        QStringLiteral("</sub></font>")},
	    {"monospace and nested lists", QStringLiteral("<ul><li><code>") + repeated(QStringLiteral("i.i.i "), 1500) +
	                                       QStringLiteral("</code><ol><li>") +
	                                       repeated(QStringLiteral("nested "), 1000) + "</li></ol></li></ul>"},
	    {"line that does not wrap",
	     QStringLiteral("<p style=\"white-space:pre\">") + QString(12000, QLatin1Char('m')) + QStringLiteral("</p>")},
	    // Letters of other scripts shape into fewer, narrower glyphs than they are characters.
	    {"joined script",
	     repeated(QString::fromUtf8("word \xd8\xa7\xd9\x84\xd9\x84\xd9\x87\xd9\x84\xd8\xa7\xd9\x84\xd8\xa7"), 2500)},
	    {"conjuncts",
	     repeated(QString::fromUtf8("word \xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7"),
	              2500)},
	    {"hangul jamo",
	     repeated(QString::fromUtf8("word \xe1\x84\x80\xe1\x85\xa1\xe1\x86\xa8\xe1\x84\x82\xe1\x85\xa5\xe1\x86\xab"),
	              2500)},
	    {"table of one cell", "<table><tr><td>" + repeated(QStringLiteral("abcd efgh "), 2000) + "</td></tr></table>"},
	    {"table cells", "<table border=\"3\" cellpadding=\"9\"><tr><td>" + repeated(QStringLiteral("abcd efgh "), 800) +
	                        "</td><td>" + repeated(QStringLiteral("mmmmmmmmm "), 800) +
	                        "</td></tr><tr><td colspan=\"2\">" + QString(3000, 'x') + "</td></tr></table>"},
	    {"narrow table", "<table width=\"50\"><tr><td>" + QString(8000, 'w') + "</td><td nowrap=\"1\">" +
	                         repeated(QStringLiteral("ab "), 1000) + "</td></tr></table>"},
	    {"nested tables", repeated(QStringLiteral("<table><tr><td>abc def ghi jkl "), 5) +
	                          repeated(QStringLiteral("nested words "), 1500)},
	    {"table of shares", "<table width=\"100%\"><tr><td width=\"10%\">" + repeated(QStringLiteral("ab "), 3000) +
	                            "</td><td width=\"90%\">" + repeated(QStringLiteral("cd "), 3000) +
	                            "</td></tr></table>"},
	    {"combining marks", repeated(QStringLiteral("a\u0301\u0302\u0303"), 8000)},
	    {"emoji sequences",
	     repeated(QString::fromUtf8("word \xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7 "
	                                "\xe2\x9b\xb9\xef\xb8\x8f\xe2\x80\x8d\xe2\x99\x80\xef\xb8\x8f "),
	              2000)},
	    {"wide characters", repeated(QString::fromUtf8("\xe6\xbc\xa2\xe5\xad\x97"), 4000)},
	    {"image and text", QStringLiteral("<img src=\"%1\">").arg(hostile::pngDataUrl(64, 64, qRgb(1, 2, 3))) +
	                           repeated(QStringLiteral("pic "), 3000)},
	    {"floating image",
	     QStringLiteral("<img align=\"left\" src=\"%1\">").arg(hostile::pngDataUrl(300, 300, qRgb(1, 2, 3))) +
	         repeated(QStringLiteral("pic "), 3000)},
	};
	// Each case is laid out at three widths, and every layout must be at least as large as the
	// floor computed beforehand.
	for (const auto &c : cases) {
		// Width 0 leaves the width unset and lets adjustSize choose one. 120 and 700 force narrow
		// and wide wrapping of the same text.
		for (const qreal width : {0.0, 120.0, 700.0}) {
			// A fresh document for each width keeps the floor computed on a document that has
			// never been laid out.
			LogDocument document;
			parse(document, c.html);
			const double floor = LayoutAreaFloor::of(document);
			// A zero floor would pass the upper check trivially, so it must also be positive.
			EXPECT_GT(floor, 0) << c.name;
			if (width > 0) {
				document.setTextWidth(width);
			} else {
				document.adjustSize();
			}
			EXPECT_LE(floor, laidOutArea(document)) << c.name << " at width " << width;
		}
	}
}

// Each text is built from no-break spaces, asterisks, a joined script, or no-break spaces inside a
// table cell, so it offers few places to break a line.
TEST(LayoutAreaFloor, RefusesLongTextsWithoutBreaksBeforeTheirLayout) {
	for (const QString &html :
	     {repeated(QStringLiteral("a") + QChar(QChar::Nbsp), 64 * 1024 - 8), QString(100000, QLatin1Char('*')),
	      repeated(QString::fromUtf8("\xd9\x84\xd8\xa7\xd9\x84\xd9\x84\xd9\x87"), 128 * 1024 / 5 - 8),
	      QStringLiteral("<table><tr><td>%1</td></tr></table>")
	          .arg(repeated(QStringLiteral("a") + QChar(QChar::Nbsp), 60 * 1024))}) {
		LogDocument document;
		parse(document, html);
		// The floor alone, without any layout, must exceed 2048 by 2048, so such texts can be
		// refused before their layout.
		EXPECT_GT(LayoutAreaFloor::of(document), 2048.0 * 2048.0);
	}
}

// A negative left margin or a negative text indent are the cases where the floor must claim no
// bound at all and return zero.
TEST(LayoutAreaFloor, IsZeroWhereItsReasoningDoesNotHold) {
	const QString text = repeated(QStringLiteral("word "), 4000);
	for (const QString &html : {QStringLiteral("<p style=\"margin-left:-50px\">%1</p>").arg(text),
	                            QStringLiteral("<p style=\"text-indent:-50px\">%1</p>").arg(text)}) {
		LogDocument document;
		parse(document, html);
		// The first 40 characters of the HTML are enough to tell the two styles apart in a failure
		// message.
		EXPECT_EQ(LayoutAreaFloor::of(document), 0) << html.left(40).toStdString();
	}
}

} // namespace
