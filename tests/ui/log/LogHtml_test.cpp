#include "model/Channel.h"
#include "model/ClientUser.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "ui/log/HtmlBounds.h"
#include "ui/log/Log.h"
#include "ui/log/LogDocument.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtNetwork/QTcpServer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

QString repeat(const QString &piece, int count) {
	QString result;
	for (int i = 0; i < count; ++i) {
		result += piece;
	}
	return result;
}

/// The anchors left in a validated text.
QStringList anchors(const QString &validated) {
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

QByteArray pngBytes(int width, int height) {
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
	const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("base64,([^\"]*)\"")).match(html);
	QString encoded = m.captured(1);
	encoded.remove(QLatin1Char('\n'));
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
	for (const auto &c : cases) {
		const QString html = QStringLiteral("before <a href='%1'><b>link</b></a> after").arg(QString::fromUtf8(c.href));
		const QString validated = Log::validHtml(html);
		EXPECT_EQ(!anchors(validated).isEmpty(), c.kept) << c.href;
		LogDocument document;
		document.setHtml(validated);
		EXPECT_EQ(document.toPlainText(), QStringLiteral("before link after")) << c.href;
		if (!c.kept) {
			// The stripped text also loses its other character formatting.
			EXPECT_FALSE(validated.contains(QStringLiteral("font-weight:600"))) << c.href;
		}
	}
	EXPECT_EQ(Log::allowedSchemes().size(), 16);
	EXPECT_EQ(Log::allowedSchemes().first(), QStringLiteral("palvor"));
	EXPECT_EQ(Log::allowedSchemes().last(), QStringLiteral("magnet"));
}

TEST(LogHtml, LaidOutAreaDecidesAcceptance) {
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

TEST(LogHtml, OutsideBoundsAreRejectedBeforeLayout) {
	const QString tooLarge = QStringLiteral("[[ Text object too large to display ]]");
	const struct {
		const char *name;
		QString html;
		bool accepted;
	} cases[] = {
	    {"32 nested", repeat(QStringLiteral("<b>"), 32) + QStringLiteral("x"), true},
	    {"33 nested", repeat(QStringLiteral("<b>"), 33) + QStringLiteral("x"), false},
	    {"closed elements do not nest", repeat(QStringLiteral("<b>x</b>"), 200), true},
	    {"open paragraphs close each other", repeat(QStringLiteral("<p>x"), 200), true},
	    {"void elements do not nest", repeat(QStringLiteral("<br>x"), 200), true},
	    {"30 nested tables", repeat(QStringLiteral("<table><tr><td>"), 30) + QStringLiteral("x"), false},
	    {"text at the limit", QString(HtmlBounds::maxTextLength, QLatin1Char(' ')), true},
	    {"text over the limit", QString(HtmlBounds::maxTextLength + 1, QLatin1Char(' ')), false},
	    {"image data set aside",
	     QStringLiteral("<img src=\"data:image/png;base64,%1\"/>").arg(QString(200 * 1024, QLatin1Char('A'))), true},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Log::validHtml(c.html) != tooLarge, c.accepted) << c.name;
	}
}

TEST(LogHtml, HostileTextsAreJudgedByTheBoundsBeforeLayout) {
	// Before the bounds the long texts took seconds to lay out and the nested tables never ended;
	// the bounds refuse them before any layout happens.
	const QString tooLarge = QStringLiteral("[[ Text object too large to display ]]");
	const struct {
		QString html;
		bool refused;
	} cases[] = {
	    {QString(1024 * 1024, QLatin1Char('a')), true},
	    {QString(HtmlBounds::maxTextLength, QLatin1Char('a')), true},
	    {repeat(QStringLiteral("<table><tr><td>"), 10) + QStringLiteral("x"), false},
	    {repeat(QStringLiteral("<table><tr><td>"), 30) + QStringLiteral("x"), true},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Log::validHtml(c.html) == tooLarge, c.refused) << c.html.left(40).toStdString();
	}
}

TEST(LogHtml, ValidationWithACursorInsertsTheResultThere) {
	QTextDocument target;
	QTextCursor cursor(&target);
	cursor.insertText(QStringLiteral("> "));
	EXPECT_TRUE(Log::validHtml(QStringLiteral("<i>fine</i>"), &cursor).isNull());
	EXPECT_TRUE(Log::validHtml(repeat(QStringLiteral("<i>"), 40), &cursor).isNull());
	EXPECT_EQ(target.toPlainText(), QStringLiteral("> fine[[ Text object too large to display ]]"));
}

TEST(LogHtml, TheDocumentLoadsOnlyDataImages) {
	QTcpServer listener;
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
	EXPECT_EQ(imageOf(remote).size(), QSize(1, 1));
	EXPECT_EQ(imageOf(local).size(), QSize(1, 1));
	EXPECT_EQ(imageOf(inlineImage).size(), QSize(3, 2));
	EXPECT_EQ(imageOf(hugeImage).size(), QSize(1, 1));
	EXPECT_TRUE(document.resource(QTextDocument::StyleSheetResource, remote).toByteArray().isEmpty());

	QTest::qWait(200);
	EXPECT_FALSE(listener.hasPendingConnections());
}

TEST(LogHtml, ImageBytesBecomeSplitEscapedDataUrls) {
	// 112 bytes give 152 Base64 characters with padding: pieces of 72, 72 and 8.
	QByteArray data(112, '\xfb');
	data[0] = '\xff';
	const QString html = Log::imageBytesToHtml(QByteArrayLiteral("PNG"), data);
	ASSERT_TRUE(html.startsWith(QStringLiteral("<img src=\"data:image/PNG;base64,")));
	ASSERT_TRUE(html.endsWith(QStringLiteral("\" />")));
	const QString body = html.mid(html.indexOf(QLatin1Char(',')) + 1).chopped(4);
	const QStringList pieces = body.split(QLatin1Char('\n'));
	ASSERT_EQ(pieces.size(), 3);
	const QByteArray base64 = data.toBase64();
	EXPECT_EQ(QByteArray::fromPercentEncoding(pieces.at(0).toLatin1()), base64.left(72));
	EXPECT_EQ(QByteArray::fromPercentEncoding(pieces.at(2).toLatin1()), base64.mid(144));
	EXPECT_FALSE(body.contains(QLatin1Char('+')) || body.contains(QLatin1Char('/')) || body.contains(QLatin1Char('=')));
	EXPECT_TRUE(body.contains(QStringLiteral("%2F")) && body.contains(QStringLiteral("%3D")));

	EXPECT_EQ(Log::imageBytesToHtml(QByteArray(), QByteArray()),
	          QStringLiteral("<img src=\"data:image/qt;base64,\" />"));
	EXPECT_EQ(Log::imageBytesToHtml(QByteArray(), QByteArrayLiteral("\xfb\xff")),
	          QStringLiteral("<img src=\"data:image/qt;base64,%2B%2F8%3D\" />"));
}

TEST(LogHtml, ImagesAreScaledAndCompressedToTheLimit) {
	QImage wide(4000, 1000, QImage::Format_RGB32);
	wide.fill(Qt::blue);
	EXPECT_EQ(decodeImageHtml(Log::compressImageToHtml(wide)).size(), QSize(1600, 400));
	QImage fits(1600, 1000, QImage::Format_RGB32);
	fits.fill(Qt::green);
	EXPECT_EQ(decodeImageHtml(Log::compressImageToHtml(fits)).size(), QSize(1600, 1000));

	QImage noise(300, 200, QImage::Format_RGB32);
	quint32 seed = 1;
	for (int y = 0; y < noise.height(); ++y) {
		for (int x = 0; x < noise.width(); ++x) {
			seed = seed * 1103515245u + 12345u;
			noise.setPixel(x, y, seed >> 8);
		}
	}
	const QString best = Log::compressImageToHtml(noise);
	const QString smaller = Log::compressImageToHtml(noise, best.size());
	EXPECT_FALSE(smaller.isNull());
	EXPECT_LT(smaller.size(), best.size());
	EXPECT_TRUE(Log::compressImageToHtml(noise, 100).isNull());
}

TEST(LogHtml, SpanAndLinkFormats) {
	GlobalState state;
	g_globalState = &state;
	EXPECT_EQ(Log::formatSpan(QStringLiteral("<b>x</b>"), Log::SpanPrivilege),
	          QStringLiteral("<span class='log-privilege'><b>x</b></span>"));
	EXPECT_EQ(Log::formatClientUser(nullptr, Log::SpanTarget),
	          QStringLiteral("<span class='log-server log-target'>the server</span>"));

	state.serverHandler = std::make_shared< ServerHandler >();
	state.serverHandler->qbaServerDigest = QByteArray::fromHex("fbff00");
	ClientUser &user = *ClientUser::add(42, nullptr);
	user.name = QStringLiteral("A<b>");
	EXPECT_EQ(Log::formatClientUser(&user, Log::SpanSource),
	          QStringLiteral("<a href='clientid://id.42/+/8A' class='log-user log-source'>A&lt;b&gt;</a>"));
	user.hash = QStringLiteral("0123abcd");
	EXPECT_EQ(Log::formatClientUser(&user, Log::SpanTarget, QStringLiteral("Nick")),
	          QStringLiteral("<a href='clientid://0123abcd' class='log-user log-target'>Nick</a>"));

	Channel *channel = Channel::add(7, QStringLiteral("R&D"));
	EXPECT_EQ(Log::formatChannel(channel),
	          QStringLiteral("<a href='channelid://id.7/+/8A' class='log-channel'>R&amp;D</a>"));
	Channel::destroy(channel);
	ClientUser::destroy(&user);
	state.serverHandler.reset();
	g_globalState = nullptr;
}

} // namespace
