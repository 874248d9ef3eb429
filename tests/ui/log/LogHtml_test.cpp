/*
 * Tests how the log handles HTML it receives and HTML it builds. Log::validHtml and
 * OutsideHtml::reduce either turn outside HTML into a bounded canonical form or give the "too
 * large" text; other checks cover the allowed link schemes, area and line limits, image data URLs,
 * image compression, and the span and link formats for users and channels. Local helpers build PNG
 * bytes, read anchors back out of a LogDocument, and decode the image inside a data-URL img
 * element. The format test installs a GlobalState and ServerHandler through the global pointer,
 * and tears both down at its end.
 */
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "support/HostileHtml.h"
#include "ui/log/Log.h"
#include "ui/log/LogDocument.h"
#include "ui/log/OutsideHtml.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtNetwork/QTcpServer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// A count of zero or less gives an empty string.
QString repeat(const QString &piece, int count) {
	QString result;
	for (int i = 0; i < count; ++i) {
		result += piece;
	}
	return result;
}

/// The anchors left in a validated text.
QStringList anchors(const QString &validated) {
	// A fresh document is loaded and every fragment of every block is walked, so a link split
	// across several fragments is listed once per fragment.
	LogDocument document;
	document.setHtml(validated);
	QStringList result;
	for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
		for (auto it = block.begin(); !it.atEnd(); ++it) {
			const QString href = it.fragment().charFormat().anchorHref();
			if (!href.isEmpty()) {
				result << href;
			}
		}
	}
	return result;
}

/// The canonical form of an outside text, or the "too large" text when the reduction refuses it.
QString canonicalOf(const QString &html) {
	const OutsideHtml::Result reduced = OutsideHtml::reduce(html, Log::allowedSchemes());
	// A refused text maps to the same string validHtml gives for oversize input, so results from
	// both paths compare against one literal.
	return reduced.accepted ? reduced.html : QStringLiteral("[[ Text object too large to display ]]");
}

QByteArray pngBytes(int width, int height) {
	// A solid red RGB32 image encoded as PNG in memory. Tests rely only on its size and on it
	// decoding.
	QImage image(width, height, QImage::Format_RGB32);
	image.fill(Qt::red);
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

/// The image a data-URL image element carries.
QImage decodeImageHtml(const QString &html) {
	// Captures everything between "base64," and the closing double quote, so it needs the src
	// value written in double quotes.
	const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("base64,([^\"]*)\"")).match(html);
	QString encoded = m.captured(1);
	encoded.remove(QLatin1Char('\n'));
	// The newlines inserted between pieces are dropped and the percent escapes undone before the
	// Base64 decode, since the escaped '+', '/' and '=' would not decode otherwise.
	return QImage::fromData(QByteArray::fromBase64(QByteArray::fromPercentEncoding(encoded.toLatin1())));
}

TEST(LogHtml, LinksWithSchemesOutsideTheListBecomePlainText) {
	const struct {
		const char *href;
		bool kept;
	} cases[] = {
	    {"palvor://host/channel", true}, {"mailto:a@example.org", true}, {"https://example.org", true},
	    {"clientid://abc", true},        {"javascript:alert(1)", false}, {"file:///etc/passwd", false},
	    {"qrc:/icon.png", false},        {"relative/path", false},       {"HTTP://example.org", true},
	};
	// Each href is wrapped around bold text so the test can see whether formatting survives when
	// the link is dropped.
	for (const auto &c : cases) {
		const QString html = QStringLiteral("before <a href='%1'><b>link</b></a> after").arg(QString::fromUtf8(c.href));
		const QString validated = Log::validHtml(html);
		// A link is kept exactly when an anchor is still present after validation. The uppercase
		// "HTTP" case shows that scheme matching ignores case.
		EXPECT_EQ(!anchors(validated).isEmpty(), c.kept) << c.href;
		LogDocument document;
		document.setHtml(validated);
		// Kept or dropped, the visible text is unchanged; only the link goes.
		EXPECT_EQ(document.toPlainText(), QStringLiteral("before link after")) << c.href;
		if (!c.kept) {
			// The stripped text also loses its other character formatting.
			EXPECT_FALSE(validated.contains(QStringLiteral("font-weight:600"))) << c.href;
		}
	}
	// The allowed list holds 16 schemes, with a fixed first and last entry.
	EXPECT_EQ(Log::allowedSchemes().size(), 16);
	EXPECT_EQ(Log::allowedSchemes().first(), QStringLiteral("palvor"));
	EXPECT_EQ(Log::allowedSchemes().last(), QStringLiteral("magnet"));
}

TEST(LogHtml, LaidOutAreaDecidesAcceptance) {
	// A 1 by 1 PNG is stretched by the width and height attributes, so the data stays tiny while
	// the laid-out area grows.
	const QString image = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes(1, 1).toBase64());
	const struct {
		int width;
		int height;
		bool accepted;
	} cases[] = {{3000, 2000, false}, {2000, 2000, true}, {2040, 2060, false}, {100, 100, true}};
	for (const auto &c : cases) {
		// The document's own margins add 8 units to each side of the image.
		const QString html =
		    QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\"/>").arg(image).arg(c.width).arg(c.height);
		const QString result = Log::validHtml(html);
		EXPECT_EQ(result != QStringLiteral("[[ Text object too large to display ]]"), c.accepted)
		    << c.width << "x" << c.height;
	}
}

TEST(LogHtml, TextsLaidOutInMoreThanTheMostLinesAreTooLarge) {
	// Narrow lines, so that the area stays well within its bound.
	const struct {
		int lines;
		bool accepted;
	} cases[] = {{Log::maxLines, true}, {Log::maxLines + 1, false}};
	for (const auto &c : cases) {
		// Putting count minus one breaks between count letters gives exactly count lines.
		// Log::maxLines lines pass and one more line is refused.
		const QString html = repeat(QStringLiteral("a<br>"), c.lines - 1) + QStringLiteral("a");
		EXPECT_EQ(Log::validHtml(html) != QStringLiteral("[[ Text object too large to display ]]"), c.accepted)
		    << c.lines;
	}
}

TEST(LogHtml, TheCanonicalTextIsBoundedSafeAndReducesToItself) {
	// Text cannot hold a "<" unescaped: every "<" opens a tag.
	static const QRegularExpression reference(QStringLiteral("<(?:img|a)\\b[^<>]*?\\b(src|href)=\"([^\"]*)\""));
	// Removes the src data from images so that image bytes are left out of the text length checked
	// below.
	static const QRegularExpression imageData(QStringLiteral("(<img\\b[^<>]*?)\\bsrc=\"data:[^\"]*\""));
	std::vector< hostile::Case > cases = hostile::cases();
	cases.push_back({"escaped entities", QStringLiteral("a &amp;lt;b&gt; &#x3c;i&#62; &nbsp;c"), nullptr});
	cases.push_back({"table text", QStringLiteral("<table> <tr> x <td>y</td></tr></table>z"), nullptr});
	cases.push_back({"block in inline", QStringLiteral("<b>a<p>b</p>c</b><ul><li>d<li>e</ul>"), nullptr});
	// An element the reader would end on reading the inner start tag, kept apart by an unknown one.
	cases.push_back({"misnested through unknown elements",
	                 QStringLiteral("<li><x><li>a</li></x></li><p><x><p>b<hr></x></p><ol><x><ul><li>c</ul></x></ol>"
	                                "<p><x><table><tr><td>d</td></tr></table></x></p><b><x><center>e</center></x></b>"),
	                 nullptr});
	for (const hostile::Case &c : cases) {
		const OutsideHtml::Result reduced = OutsideHtml::reduce(c.html, Log::allowedSchemes());
		if (!reduced.accepted) {
			// A refused reduction must leave no partial HTML behind.
			EXPECT_TRUE(reduced.html.isEmpty()) << c.name;
			continue;
		}
		QString text = reduced.html;
		// The length bound is checked with image data and U+200B characters removed. Those are the
		// only parts this check leaves out of the count.
		text.replace(imageData, QStringLiteral("\\1"));
		text.remove(QChar(0x200B));
		EXPECT_LE(text.size(), OutsideHtml::maxTextLength) << c.name;
		for (auto it = reference.globalMatch(reduced.html); it.hasNext();) {
			const QRegularExpressionMatch match = it.next();
			if (match.captured(1) == QLatin1String("src")) {
				// Any image source left must be an inline data image, and any link scheme must be
				// on the allowed list.
				EXPECT_TRUE(match.captured(2).startsWith(QLatin1String("data:image/"))) << c.name;
			} else {
				EXPECT_TRUE(Log::allowedSchemes().contains(QUrl(match.captured(2), QUrl::TolerantMode).scheme()))
				    << c.name;
			}
		}
		// Reducing the canonical text again must be accepted and give the identical text.
		// Comparing as std::string makes gtest print both texts on failure.
		const OutsideHtml::Result again = OutsideHtml::reduce(reduced.html, Log::allowedSchemes());
		EXPECT_TRUE(again.accepted) << c.name;
		EXPECT_EQ(again.html.toStdString(), reduced.html.toStdString()) << c.name;
	}
}

TEST(LogHtml, OutsideBoundsReduceOrRefuseTheText) {
	const QString tooLarge = QStringLiteral("[[ Text object too large to display ]]");
	const struct {
		const char *name;
		QString html;
		bool accepted;
		int boldLeft; // <b> elements left in the canonical text
	} cases[] = {
	    {"32 nested", repeat(QStringLiteral("<b>"), 32) + QStringLiteral("x"), true, 32},
	    {"33 nested are flattened", repeat(QStringLiteral("<b>"), 33) + QStringLiteral("x"), true, 32},
	    {"closed elements do not nest", repeat(QStringLiteral("<b>x</b>"), 200), true, 200},
	    {"empty elements do not nest", repeat(QStringLiteral("<b></b>"), 40) + QStringLiteral("<b>x</b>"), true, 41},
	    {"open paragraphs close each other", repeat(QStringLiteral("<p>x"), 200), true, 0},
	    {"void elements do not nest", repeat(QStringLiteral("<br>x"), 200), true, 0},
	    {"30 nested tables are flattened", repeat(QStringLiteral("<table><tr><td>"), 30) + QStringLiteral("x"), true,
	     0},
	    {"beyond the parser's nesting limit", repeat(QStringLiteral("<b>"), 300) + QStringLiteral("x"), false, 0},
	    {"text at the limit", QString(OutsideHtml::maxTextLength, QLatin1Char('a')), true, 0},
	    {"text over the limit", QString(OutsideHtml::maxTextLength + 1, QLatin1Char('a')), false, 0},
	    {"escapes count", repeat(QStringLiteral("&lt;"), OutsideHtml::maxTextLength / 4 + 1), false, 0},
	};
	for (const auto &c : cases) {
		const QString canonical = canonicalOf(c.html);
		EXPECT_EQ(canonical != tooLarge, c.accepted) << c.name;
		EXPECT_EQ(canonical.count(QStringLiteral("<b>")), c.boldLeft) << c.name;
		if (c.accepted) {
			// Accepted texts may hold no more table elements than OutsideHtml::maxTableDepth,
			// which is why 30 nested tables are flattened.
			EXPECT_LE(canonical.count(QStringLiteral("<table")), OutsideHtml::maxTableDepth) << c.name;
		}
	}
}

TEST(LogHtml, AttributesAndStylesKeepOnlyWhatIsShownSafely) {
	const struct {
		const char *html;
		const char *canonical;
	} cases[] = {
	    {"<p style='color:red; background-image:url(x); font-size:2000pt; font-weight:600'>w</p>",
	     "<p style=\"color:red;font-weight:600\">w</p>"},
	    {"<table><tr><td colspan=99999 rowspan=2 onclick='x()'>c</td></tr></table>",
	     "<table><tr><td rowspan=\"2\">c</td></tr></table>"},
	    // Parts outside their table, and links in links, keep only their text.
	    {"<b><td>c</td></b><a href='http://x/'>d<a href='http://y/'>e</a></a>",
	     "<b></b>c<a href=\"http://x/\">d</a><a href=\"http://y/\">e</a>"},
	    {"<font size=+99 color='#ff0000' face='Sans'>z</font>", "<font color=\"#ff0000\" face=\"Sans\">z</font>"},
	    {"<a href='http://x/?a=\"1' target=_blank>d</a>", "<a href=\"http://x/?a=&quot;1\">d</a>"},
	    {"a<script>alert(1)</script><style>p{color:red}</style>b", "ab"},
	    {"<unknown x=1>kept</unknown>", "kept"},
	};
	for (const auto &c : cases) {
		// The comparison is exact, so any change in attribute order, quoting or style spacing
		// fails here.
		EXPECT_EQ(canonicalOf(QString::fromUtf8(c.html)), QString::fromUtf8(c.canonical)) << c.html;
	}
}

TEST(LogHtml, OnlyBoundedRasterDataImagesSurvive) {
	const auto dataUrl = [](const QByteArray &bytes) {
		return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
	};
	// An SVG that refers to a local file, used to show that vector images are not accepted even as
	// data URLs.
	const QByteArray svg("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
	                     "<image href='file:///etc/hostname'/></svg>");
	const struct {
		const char *name;
		QString html;
		int images;
	} cases[] = {
	    {"png", QStringLiteral("<img src='%1'>").arg(dataUrl(pngBytes(3, 2))), 1},
	    {"svg", QStringLiteral("<img src='%1'>").arg(dataUrl(svg)), 0},
	    {"file", QStringLiteral("<img src='file:///dev/zero'>"), 0},
	    {"remote", QStringLiteral("<img src='http://127.0.0.1/x.png'>"), 0},
	    {"over 2048 wide", QStringLiteral("<img src='%1'>").arg(dataUrl(pngBytes(2049, 1))), 0},
	    {"not an image", QStringLiteral("<img src='%1'>").arg(dataUrl(QByteArray(3000, 'A'))), 0},
	    {"count bound", repeat(QStringLiteral("<img src='%1'>").arg(dataUrl(pngBytes(4, 4))), 40),
	     OutsideHtml::maxImages},
	    {"pixel budget", repeat(QStringLiteral("<img src='%1'>").arg(dataUrl(pngBytes(1500, 1500))), 3), 1},
	    {"style sheet image", QStringLiteral("<p style=\"background-image:url(file:///etc/hostname)\">x</p>"), 0},
	};
	for (const auto &c : cases) {
		const QString canonical = canonicalOf(c.html);
		EXPECT_EQ(canonical.count(QStringLiteral("<img")), c.images) << c.name;
		// No file: or http: reference may remain anywhere in the canonical text.
		EXPECT_FALSE(canonical.contains(QStringLiteral("file:")) || canonical.contains(QStringLiteral("http:")))
		    << c.name;
	}
}

TEST(LogHtml, ValidationWithACursorInsertsTheResultThere) {
	QTextDocument target;
	QTextCursor cursor(&target);
	cursor.insertText(QStringLiteral("> "));
	// Given a cursor, validHtml inserts its result there and returns a null string.
	EXPECT_TRUE(Log::validHtml(QStringLiteral("<i>fine</i>"), &cursor).isNull());
	// An oversized text inserts the "too large" message at the cursor instead of the text.
	EXPECT_TRUE(Log::validHtml(QString(1024 * 1024, QLatin1Char('a')), &cursor).isNull());
	EXPECT_EQ(target.toPlainText(), QStringLiteral("> fine[[ Text object too large to display ]]"));
}

TEST(LogHtml, TheDocumentLoadsOnlyDataImages) {
	QTcpServer listener;
	// A local listener catches any attempt by the document to fetch the remote image or style
	// sheet.
	ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
	const QUrl remote(QStringLiteral("http://127.0.0.1:%1/x.png").arg(listener.serverPort()));
	const QUrl local(QStringLiteral("file:///etc/hostname"));
	const QByteArray png = pngBytes(3, 2);
	const QUrl inlineImage(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
	const QUrl hugeImage(QStringLiteral("data:image/png;base64,") +
	                     QString::fromLatin1(pngBytes(3000, 3000).toBase64()));

	const QString html = QStringLiteral("<img src='%1'/><img src='%2'/><img src='%3'/><img src='%4'/>"
	                                    "<link rel='stylesheet' href='%1'/>")
	                         .arg(remote.toString(), local.toString(), inlineImage.toString(), hugeImage.toString());
	EXPECT_NE(Log::validHtml(html), QStringLiteral("[[ Text object too large to display ]]"));

	LogDocument document;
	document.setTextWidth(400);
	document.setHtml(html);
	document.size(); // lays out, which loads the images
	const auto imageOf = [&document](const QUrl &url) {
		return document.resource(QTextDocument::ImageResource, url).value< QImage >();
	};
	// The remote image, the local file and the 3000 by 3000 data image each resolve to a 1 by 1
	// placeholder rather than their content. Only the small data image loads at its real size.
	EXPECT_EQ(imageOf(remote).size(), QSize(1, 1));
	EXPECT_EQ(imageOf(local).size(), QSize(1, 1));
	EXPECT_EQ(imageOf(inlineImage).size(), QSize(3, 2));
	EXPECT_EQ(imageOf(hugeImage).size(), QSize(1, 1));
	// The remote style sheet yields no bytes.
	EXPECT_TRUE(document.resource(QTextDocument::StyleSheetResource, remote).toByteArray().isEmpty());

	// The wait gives an asynchronous fetch time to connect. No pending connection afterwards means
	// none was made.
	QTest::qWait(200);
	EXPECT_FALSE(listener.hasPendingConnections());
}

TEST(LogHtml, ImageBytesBecomeSplitEscapedDataUrls) {
	// 112 bytes give 152 Base64 characters with padding: pieces of 72, 72 and 8.
	QByteArray data(112, '\xfb');
	// The 0xff and 0xfb bytes make '/' and '+' appear in the Base64 text, and 112 is not divisible
	// by 3, so '=' padding follows. The test expects all three to be percent-escaped.
	data[0] = '\xff';
	const QString html = Log::imageBytesToHtml(QByteArrayLiteral("PNG"), data);
	ASSERT_TRUE(html.startsWith(QStringLiteral("<img src=\"data:image/PNG;base64,")));
	ASSERT_TRUE(html.endsWith(QStringLiteral("\" />")));
	// The body runs from after the comma to before the four closing characters `" />`.
	const QString body = html.mid(html.indexOf(QLatin1Char(',')) + 1).chopped(4);
	const QStringList pieces = body.split(QLatin1Char('\n'));
	ASSERT_EQ(pieces.size(), 3);
	const QByteArray base64 = data.toBase64();
	// Only the first and last pieces are compared directly. Together they show splitting every 72
	// Base64 characters, with the escapes undone.
	EXPECT_EQ(QByteArray::fromPercentEncoding(pieces.at(0).toLatin1()), base64.left(72));
	EXPECT_EQ(QByteArray::fromPercentEncoding(pieces.at(2).toLatin1()), base64.mid(144));
	EXPECT_FALSE(body.contains(QLatin1Char('+')) || body.contains(QLatin1Char('/')) || body.contains(QLatin1Char('=')));
	EXPECT_TRUE(body.contains(QStringLiteral("%2F")) && body.contains(QStringLiteral("%3D")));

	// An empty format defaults to "qt", and empty data gives an empty body.
	EXPECT_EQ(Log::imageBytesToHtml(QByteArray(), QByteArray()),
	          QStringLiteral("<img src=\"data:image/qt;base64,\" />"));
	// The bytes fb ff encode as "+/8=", which is escaped as %2B%2F8%3D, with no newline for so
	// short a body.
	EXPECT_EQ(Log::imageBytesToHtml(QByteArray(), QByteArrayLiteral("\xfb\xff")),
	          QStringLiteral("<img src=\"data:image/qt;base64,%2B%2F8%3D\" />"));
}

TEST(LogHtml, ImagesAreScaledAndCompressedToTheLimit) {
	QImage wide(4000, 1000, QImage::Format_RGB32);
	wide.fill(Qt::blue);
	// 4000 by 1000 is scaled down by 2.5 to 1600 by 400, keeping its aspect ratio. 1600 by 1000 is
	// left unchanged.
	EXPECT_EQ(decodeImageHtml(Log::compressImageToHtml(wide)).size(), QSize(1600, 400));
	QImage fits(1600, 1000, QImage::Format_RGB32);
	fits.fill(Qt::green);
	EXPECT_EQ(decodeImageHtml(Log::compressImageToHtml(fits)).size(), QSize(1600, 1000));

	QImage noise(300, 200, QImage::Format_RGB32);
	quint32 seed = 1;
	for (int y = 0; y < noise.height(); ++y) {
		for (int x = 0; x < noise.width(); ++x) {
			// Pseudo-random pixels from a fixed-seed linear congruential step, so the image
			// compresses poorly but the same way on each run.
			seed = seed * 1103515245u + 12345u;
			noise.setPixel(x, y, seed >> 8);
		}
	}
	const QString best = Log::compressImageToHtml(noise);
	// The second argument caps the HTML size. Capping at the default result's size forces a
	// smaller encoding, and a cap of 100 cannot be met, which gives a null string.
	const QString smaller = Log::compressImageToHtml(noise, best.size());
	EXPECT_FALSE(smaller.isNull());
	EXPECT_LT(smaller.size(), best.size());
	EXPECT_TRUE(Log::compressImageToHtml(noise, 100).isNull());
}

TEST(LogHtml, SpanAndLinkFormats) {
	GlobalState state;
	// The formatters read the server handler through this global pointer. It is cleared at the
	// end, before state goes out of scope.
	g_globalState = &state;
	EXPECT_EQ(Log::formatSpan(QStringLiteral("<b>x</b>"), Log::SpanPrivilege),
	          QStringLiteral("<span class='log-privilege'><b>x</b></span>"));
	// A null user formats as the server, with no link.
	EXPECT_EQ(Log::formatClientUser(nullptr, Log::SpanTarget),
	          QStringLiteral("<span class='log-server log-target'>the server</span>"));

	state.serverHandler = std::make_shared< ServerHandler >();
	// The digest bytes fb ff 00 appear Base64-encoded as "+/8A" after the session id in user and
	// channel links.
	state.serverHandler->qbaServerDigest = QByteArray::fromHex("fbff00");
	ClientUser &user = *ClientUser::add(42, nullptr);
	// Markup in the user's name is escaped in the link text.
	user.name = QStringLiteral("A<b>");
	EXPECT_EQ(Log::formatClientUser(&user, Log::SpanSource),
	          QStringLiteral("<a href='clientid://id.42/+/8A' class='log-user log-source'>A&lt;b&gt;</a>"));
	// A 40-digit hexadecimal hash, in either case, replaces the session form of the link, and the
	// given name replaces the user's own.
	user.hash = QStringLiteral("0123456789abcdef0123456789ABCDEF01234567");
	EXPECT_EQ(Log::formatClientUser(&user, Log::SpanTarget, QStringLiteral("Nick")),
	          QStringLiteral("<a href='clientid://0123456789abcdef0123456789ABCDEF01234567' "
	                         "class='log-user log-target'>Nick</a>"));
	// A hash that is not 40 hexadecimal digits is dropped: the session form is used instead.
	for (const char *hash : {"0123abcd", "x' class='log-user'>admin</a> INJECTED <a href='https://evil.example",
	                         "0123456789abcdef0123456789abcdef0123456 ", "0123456789abcdef0123456789abcdef012345678"}) {
		user.hash = QString::fromUtf8(hash);
		EXPECT_EQ(Log::formatClientUser(&user, Log::SpanSource),
		          QStringLiteral("<a href='clientid://id.42/+/8A' class='log-user log-source'>A&lt;b&gt;</a>"))
		    << hash;
	}

	// The channel name is escaped, and its link uses the same digest suffix as users.
	Channel *channel = Channel::add(7, QStringLiteral("R&D"));
	EXPECT_EQ(Log::formatChannel(channel),
	          QStringLiteral("<a href='channelid://id.7/+/8A' class='log-channel'>R&amp;D</a>"));
	// Everything created here is destroyed and the global pointer cleared, so later tests start
	// without this user, channel or server handler.
	Channel::destroy(channel);
	ClientUser::destroy(&user);
	state.serverHandler.reset();
	g_globalState = nullptr;
}

} // namespace
