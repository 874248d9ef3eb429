// The HTML side of the log: span and link formats, link schemes, validation of outside HTML and
// inline images.

#include "core/DisplayText.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "ui/log/LayoutAreaFloor.h"
#include "ui/log/Log.h"
#include "ui/log/LogDocument.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocumentFragment>
#include <QtGui/QTextLayout>
#include <QtGui/QTextOption>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cmath>
#include <utility>
#include <vector>

namespace {

QString spanClass(Log::SpanKind kind) {
	switch (kind) {
	case Log::SpanTime:
		return QStringLiteral("time");
	case Log::SpanServer:
		return QStringLiteral("server");
	case Log::SpanPrivilege:
		return QStringLiteral("privilege");
	case Log::SpanSource:
		return QStringLiteral("source");
	case Log::SpanTarget:
		return QStringLiteral("target");
	}
	return QString();
}

QString serverDigestBase64() {
	if (g_globalState && g_globalState->serverHandler) {
		return QString::fromLatin1(g_globalState->serverHandler->qbaServerDigest.toBase64());
	}
	return QString();
}

/// The width at which outside HTML is measured: half the available width of the window's screen.
qreal measuringWidth(QWidget *window) {
	QScreen *screen = nullptr;
	if (window) {
		QWidget *native = window->windowHandle() ? window : window->nativeParentWidget();
		if (native && native->windowHandle()) {
			screen = native->windowHandle()->screen();
		}
	}
	if (!screen) {
		screen = QGuiApplication::primaryScreen();
	}
	return screen ? screen->availableGeometry().width() / 2.0 : 512.0;
}

/// Turns every link with a scheme outside the allowed list into plain text without formatting. The
/// fragments are gathered in one walk and changed afterwards, which moves no position.
void stripDisallowedLinks(QTextDocument &document, const QStringList &allowed) {
	std::vector< std::pair< int, int > > stripped;
	for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
		for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
			const QTextFragment fragment = it.fragment();
			const QString target = fragment.isValid() ? fragment.charFormat().anchorHref() : QString();
			if (target.isEmpty()) {
				continue;
			}
			const QUrl url(target, QUrl::TolerantMode);
			if (!url.isValid() || !allowed.contains(url.scheme())) {
				stripped.emplace_back(fragment.position(), fragment.position() + fragment.length());
			}
		}
	}
	QTextCursor cursor(&document);
	for (const auto &range : stripped) {
		cursor.setPosition(range.first);
		cursor.setPosition(range.second, QTextCursor::KeepAnchor);
		cursor.setCharFormat(QTextCharFormat());
	}
}

/// The lines of the laid-out document (its own line count is its block count: the document
/// layout does not count lines).
int laidOutLines(const QTextDocument &document) {
	int lines = 0;
	for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
		lines += block.layout() ? block.layout()->lineCount() : 0;
	}
	return lines;
}

} // namespace

QString Log::formatSpan(const QString &text, SpanKind kind) {
	return QStringLiteral("<span class='log-%1'>%2</span>").arg(spanClass(kind), text);
}

QString Log::formatClientUser(ClientUser *user, SpanKind kind, const QString &displayName) {
	const QString className = (kind == SpanSource || kind == SpanTarget) ? spanClass(kind) : QString();
	if (!user) {
		return QStringLiteral("<span class='log-server log-%1'>%2</span>").arg(className, tr("the server"));
	}
	const QString name = DisplayText::cut(displayName.isNull() ? user->name : displayName).toHtmlEscaped();
	// The hash comes from the server: it goes into the link only as the SHA-1 text it must be, so
	// it can neither leave the attribute nor point the link elsewhere.
	static const QRegularExpression sha1Text(QStringLiteral("^[0-9a-fA-F]{40}$"));
	if (sha1Text.match(user->hash).hasMatch()) {
		return QStringLiteral("<a href='clientid://%2' class='log-user log-%1'>%3</a>")
		    .arg(className, user->hash, name);
	}
	return QStringLiteral("<a href='clientid://id.%2/%4' class='log-user log-%1'>%3</a>")
	    .arg(className, QString::number(user->session), name, serverDigestBase64());
}

QString Log::formatChannel(Channel *channel) {
	return QStringLiteral("<a href='channelid://id.%1/%3' class='log-channel'>%2</a>")
	    .arg(QString::number(channel->id), DisplayText::cut(channel->name).toHtmlEscaped(), serverDigestBase64());
}

QStringList Log::allowedSchemes() {
	return {
	    QStringLiteral("palvor"), QStringLiteral("http"),     QStringLiteral("https"),     QStringLiteral("gemini"),
	    QStringLiteral("ftp"),    QStringLiteral("clientid"), QStringLiteral("channelid"), QStringLiteral("spotify"),
	    QStringLiteral("steam"),  QStringLiteral("irc"),      QStringLiteral("gg"),        QStringLiteral("mailto"),
	    QStringLiteral("xmpp"),   QStringLiteral("skype"),    QStringLiteral("rtmp"),      QStringLiteral("magnet")};
}

QWidget *Log::screenWidget() {
	Log *log = g_globalState ? g_globalState->log : nullptr;
	return log ? log->m_window.data() : nullptr;
}

QString Log::tooLargeText() {
	return tr("[[ Text object too large to display ]]");
}

namespace {

/// The last text `checkedHtml` laid out and accepted, with the images decoded for it: the log line
/// it is about to end gets neither parsed nor laid out a second time.
struct CheckedText {
	QString html;
	QHash< QUrl, QImage > images;
};
CheckedText &lastChecked() {
	static CheckedText checked;
	return checked;
}

/// The largest laid-out area of a text shown, in square units (2048 by 2048).
constexpr quint64 maxArea = 4194304ULL;

/// The longest beginning of a log line in front of a checked text (who sent it, where).
constexpr int maxLinePrefix = 4096;

} // namespace

OutsideHtml::Result Log::reduceOutsideHtml(const QString &html) {
	const CheckedText &checked = lastChecked();
	if (!checked.html.isEmpty() && html.size() - checked.html.size() <= maxLinePrefix && html.endsWith(checked.html)) {
		// Only the line's own beginning is reduced; the checked text is canonical already.
		OutsideHtml::Result line = OutsideHtml::reduce(html.left(html.size() - checked.html.size()), allowedSchemes());
		if (line.accepted) {
			line.html += checked.html;
			line.measured = true;
			return line;
		}
	}
	return OutsideHtml::reduce(html, allowedSchemes());
}

void Log::forgetCheckedText() {
	lastChecked() = CheckedText();
}

QString Log::layOutInto(LogDocument &document, const QString &canonicalHtml) {
	document.setTextWidth(measuringWidth(screenWidget()));
	if (qApp) {
		document.setDefaultStyleSheet(qApp->styleSheet());
	}
	// Parsed before the document has a layout: a text whose lines certainly cover more than the
	// largest area is refused without being laid out even once (adjusting the size lays it out
	// several times). The layout loads (and checks) the inline images through the document.
	document.setHtml(canonicalHtml);
	stripDisallowedLinks(document, allowedSchemes());
	if (LayoutAreaFloor::of(document) > double(maxArea)) {
		return tooLargeText();
	}

	document.adjustSize();
	const QSizeF size = document.size();
	const qreal w = size.width();
	const qreal h = size.height();
	if (!(w > 0) || !(h > 0) || std::isnan(w) || std::isnan(h)) {
		return tr("[[ Invalid size ]]");
	}
	if (!(w < 4294967295.0 / h) || static_cast< quint64 >(w * h) > maxArea || laidOutLines(document) > maxLines) {
		return tooLargeText();
	}
	return QString();
}

QString Log::insertReduced(const OutsideHtml::Result &reduced, QTextCursor *cursor) {
	LogDocument document;
	QString error;
	if (!reduced.accepted) {
		error = tooLargeText();
	} else if (reduced.measured) {
		// Laid out by checkedHtml: the document only carries it to the cursor, with its images.
		document.setHtml(reduced.html);
		document.adoptImages(lastChecked().images);
	} else {
		error = layOutInto(document, reduced.html);
	}
	if (!error.isEmpty()) {
		if (cursor) {
			cursor->insertText(error);
			return QString();
		}
		return error;
	}
	if (cursor) {
		QTextCursor all(&document);
		all.select(QTextCursor::Document);
		cursor->insertFragment(all.selection());
		// The images decoded for the layout are the ones the text shows there.
		if (auto *target = qobject_cast< LogDocument * >(cursor->document())) {
			target->adoptImages(document);
		}
		return QString();
	}
	return document.toHtml();
}

QString Log::validHtml(const QString &html, QTextCursor *cursor) {
	return insertReduced(reduceOutsideHtml(html), cursor);
}

QString Log::checkedHtml(const QString &html) {
	const OutsideHtml::Result reduced = OutsideHtml::reduce(html, allowedSchemes());
	if (!reduced.accepted) {
		forgetCheckedText();
		return tooLargeText();
	}
	// Judged on its own, so that a refused text leaves the rest of its line (who sent it) readable.
	LogDocument document;
	const QString error = layOutInto(document, reduced.html);
	if (!error.isEmpty()) {
		forgetCheckedText();
		return error;
	}
	lastChecked() = CheckedText{reduced.html, document.decodedImages()};
	return reduced.html;
}

QString Log::imageBytesToHtml(const QByteArray &format, const QByteArray &imageData) {
	QString formatText = QString::fromLatin1(format);
	if (formatText.isEmpty()) {
		formatText = QStringLiteral("qt");
	}
	const QByteArray base64 = imageData.toBase64();
	QStringList pieces;
	int at = 0;
	do {
		pieces << QString::fromLatin1(base64.mid(at, 72).toPercentEncoding());
		at += 72;
	} while (at < base64.size());
	return QStringLiteral("<img src=\"data:image/%1;base64,%2\" />").arg(formatText, pieces.join(QLatin1Char('\n')));
}

QString Log::compressImageToHtml(QImage image, int maxLength) {
	if (image.width() > 1600 || image.height() > 1000) {
		image = image.scaled(1600, 1000, Qt::KeepAspectRatio, Qt::SmoothTransformation);
	}
	for (int quality = 100; quality >= 10; quality -= 10) {
		QByteArray bytes;
		QBuffer buffer(&bytes);
		buffer.open(QIODevice::WriteOnly);
		image.save(&buffer, "JPEG", quality);
		const QString html = imageBytesToHtml(QByteArrayLiteral("JPEG"), bytes);
		if (maxLength == 0 || html.size() < maxLength) {
			return html;
		}
	}
	return QString();
}

QString Log::simplifyLinksForSpeech(const QString &text) {
	static const QRegularExpression address(QStringLiteral("[a-z-]+://[^ <]*"),
	                                        QRegularExpression::CaseInsensitiveOption);
	static const QRegularExpression leadingWww(QStringLiteral("^www."));
	const QStringList allowed = allowedSchemes();
	QString plain = text;
	int from = 0;
	while (true) {
		const QRegularExpressionMatch match = address.match(plain, from);
		if (!match.hasMatch()) {
			break;
		}
		const QUrl url(match.captured().toLower(), QUrl::TolerantMode);
		if (!url.isValid() || !allowed.contains(url.scheme())) {
			from = match.capturedEnd();
			continue;
		}
		QString host = url.host(QUrl::FullyDecoded);
		host.remove(leadingWww);
		const QString scheme = url.scheme();
		QString replacement;
		if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
			replacement = tr("link to %1").arg(host);
		} else if (scheme == QLatin1String("ftp")) {
			replacement = tr("FTP link to %1").arg(host);
		} else if (scheme == QLatin1String("clientid")) {
			replacement = tr("player link");
		} else if (scheme == QLatin1String("channelid")) {
			replacement = tr("channel link");
		} else {
			replacement = tr("%1 link").arg(scheme);
		}
		plain.replace(match.capturedStart(), match.capturedLength(), replacement);
		from = match.capturedStart();
	}
	return plain;
}
