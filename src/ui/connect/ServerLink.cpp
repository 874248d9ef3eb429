// The link forms of a server entry: what dragging and copying offer, and how dropped or pasted
// data becomes a new favourite.

#include "ui/connect/ServerItem.h"

#include "settings/GlobalState.h"
#include "ui/widgets/ModalDialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QSettings>
#include <QtCore/QUrlQuery>
#include <QtCore/QtEndian>

namespace {

// A link leaves the port out when it equals this value, and fromUrl assumes it when a link has
// none, so both directions depend on the same number.
constexpr quint16 defaultPort = 64738;
/// Link files of this size or more are not read.
constexpr qint64 linkFileLimit = 10240;
/// Characters of a file name field in the Windows file descriptors, the terminating zero included.
constexpr int fileNameField = 260;
// Byte offset of the file name field, after the fixed part that fileDescriptorHeader fills; the A
// form totals 76 + 260 = 336 bytes and the W form 76 + 520 = 596.
constexpr int descriptorHeader = 76;

// Writes four little-endian bytes at offset without growing the array, so the caller must have
// sized bytes to hold offset + 4.
void putLittleEndian32(QByteArray &bytes, int offset, quint32 value) {
	qToLittleEndian< quint32 >(value, bytes.data() + offset);
}

/// The common header of both file descriptors: one item, link UI and file size flags, the size.
QByteArray fileDescriptorHeader(int totalSize, int contentLength) {
	// Zero-filled, so every field not set below, and the unused tail of the name field, stays
	// zero.
	QByteArray bytes(totalSize, '\0');
	putLittleEndian32(bytes, 0, 1);
	putLittleEndian32(bytes, 4, 0x8040);
	putLittleEndian32(bytes, 72, static_cast< quint32 >(contentLength));
	return bytes;
}

// The 8-bit form: the name in the local encoding, one byte per character.
QByteArray fileGroupDescriptorA(const QString &fileName, int contentLength) {
	QByteArray bytes = fileDescriptorHeader(descriptorHeader + fileNameField, contentLength);
	// Longer names are cut so that the terminating zero still fits the field.
	const QByteArray local = fileName.toLocal8Bit().left(fileNameField - 1);
	// Replacing with an equal length overwrites in place, so the array keeps its fixed size; a
	// 300-byte name keeps its first 259 bytes and byte 335 stays zero.
	bytes.replace(descriptorHeader, local.size(), local);
	return bytes;
}

// The wide form: each UTF-16 code unit takes two little-endian bytes, so character i lands at
// offset 76 + 2i inside a 520-byte field.
QByteArray fileGroupDescriptorW(const QString &fileName, int contentLength) {
	QByteArray bytes = fileDescriptorHeader(descriptorHeader + 2 * fileNameField, contentLength);
	const QString name = fileName.left(fileNameField - 1);
	for (int i = 0; i < name.size(); ++i) {
		qToLittleEndian< quint16 >(name.at(i).unicode(), bytes.data() + descriptorHeader + 2 * i);
	}
	return bytes;
}

// Packs each value as a 4-byte little-endian word in the given order: four values give 16 bytes,
// one value gives 4.
QByteArray littleEndianWords(std::initializer_list< quint32 > values) {
	QByteArray bytes(static_cast< int >(4 * values.size()), '\0');
	int offset = 0;
	for (quint32 value : values) {
		putLittleEndian32(bytes, offset, value);
		offset += 4;
	}
	return bytes;
}

/// The link that a local file holds: its whole content as a URL, or an internet shortcut's URL.
QUrl urlFromLinkFile(const QUrl &fileUrl) {
	// A file that cannot be opened, or one of 10240 bytes or more, hands back the file URL itself,
	// which has no host, so fromMimeData then yields null.
	QFile file(fileUrl.toLocalFile());
	if (!file.open(QIODevice::ReadOnly) || file.size() >= linkFileLimit) {
		return fileUrl;
	}
	const QByteArray content = file.read(linkFileLimit);
	// First reading: the whole file is one strictly encoded URL.
	QUrl url = QUrl::fromEncoded(content, QUrl::StrictMode);
	if (!url.isValid()) {
		// Otherwise the file is read as INI and the URL key of its InternetShortcut section is
		// taken, the same shape toMimeData writes as FileContents.
		const QSettings shortcut(fileUrl.toLocalFile(), QSettings::IniFormat);
		url = QUrl::fromEncoded(shortcut.value(QStringLiteral("InternetShortcut/URL")).toByteArray(), QUrl::StrictMode);
	}
	// Either reading may fail and leave an invalid URL, which fromMimeData rejects.
	return url;
}

} // namespace

// Builds one palvor link and offers it in several forms at once: a .url shortcut file described by
// the two descriptors, a URL list, plain text and an HTML anchor.
QMimeData *ServerItem::toMimeData(const QString &name, const QString &host, quint16 port, const QString &channel) {
	QUrl url;
	url.setScheme(QStringLiteral("palvor"));
	url.setHost(host);
	if (port != defaultPort) {
		url.setPort(port);
	}
	// An empty channel leaves the path empty, which gives a plain server link.
	url.setPath(channel);
	QUrlQuery query;
	query.addQueryItem(QStringLiteral("title"), name);
	query.addQueryItem(QStringLiteral("version"), QStringLiteral("1.2.0"));
	url.setQuery(query);

	// The fully encoded form is ASCII, so decoding it as Latin-1 loses nothing; this one text
	// fills the shortcut, the plain text and the anchor.
	const QString text = QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
	// The INI-style shortcut body that urlFromLinkFile reads back through its InternetShortcut/URL
	// key.
	const QString contents = QStringLiteral("[InternetShortcut]\r\nURL=%1\r\n").arg(text);
	const QString fileName = QStringLiteral("%1.url").arg(name);

	auto *data = new QMimeData();
	data->setData(QStringLiteral("FileGroupDescriptor"), fileGroupDescriptorA(fileName, contents.size()));
	data->setData(QStringLiteral("FileGroupDescriptorW"), fileGroupDescriptorW(fileName, contents.size()));
	data->setData(QStringLiteral("FileContents"), contents.toLocal8Bit());
	data->setData(QStringLiteral("DragContext"), littleEndianWords({0, 1, 0, 0}));
	data->setData(QStringLiteral("Preferred DropEffect"), littleEndianWords({4}));
	data->setUrls({url});
	data->setText(text);
	// The anchor's href takes the percent-encoded link as it is, while the visible name is
	// HTML-escaped.
	data->setHtml(QStringLiteral("<a href=\"%1\">%2</a>").arg(text, name.toHtmlEscaped()));
	return data;
}

QMimeData *ServerItem::toMimeData() const {
	QMimeData *data = toMimeData(name, hostname, port);
	if (kind == FavoriteKind) {
		// This empty marker format makes fromMimeData refuse a favourite dragged out of this
		// browser, so dropping it back adds no copy.
		data->setData(QStringLiteral("OriginatedInPalvor"), QByteArray());
	}
	return data;
}

ServerItem *ServerItem::fromMimeData(const QMimeData *data, bool defaultTitle, bool convertWebScheme) {
	// Null data and data carrying the favourite marker both yield null.
	if (!data || data->hasFormat(QStringLiteral("OriginatedInPalvor"))) {
		return nullptr;
	}
	QUrl url;
	// A URL list takes precedence over text; text is parsed in tolerant mode, so loosely typed
	// links still parse.
	if (data->hasUrls() && !data->urls().isEmpty()) {
		url = data->urls().constFirst();
	} else if (data->hasText()) {
		url = QUrl::fromEncoded(data->text().toUtf8(), QUrl::TolerantMode);
	}
	// A dropped link file is replaced by the link it holds.
	if (url.isLocalFile()) {
		url = urlFromLinkFile(url);
	}

	if (defaultTitle) {
		QUrlQuery query(url);
		if (!query.hasQueryItem(QStringLiteral("title"))) {
			query.addQueryItem(QStringLiteral("title"), url.host());
			url.setQuery(query);
		}
	}
	// Checked after the title step, so a URL without a host is still rejected although a title was
	// added to it.
	if (!url.isValid() || url.host().isEmpty()) {
		return nullptr;
	}
	// Only when asked: an http or https link keeps its host, port and query, and just its scheme
	// changes so that fromUrl accepts it.
	if (convertWebScheme && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))) {
		url.setScheme(QStringLiteral("palvor"));
	}
	return fromUrl(url);
}

ServerItem *ServerItem::fromUrl(QUrl url) {
	if (!url.isValid() || url.scheme() != QLatin1String("palvor")) {
		return nullptr;
	}
	// A link without a user name takes the saved user name; when none is saved the user is asked,
	// and a non-blank answer is saved for later links.
	if (url.userName().isEmpty()) {
		QString &savedName = g_globalState->settings.username;
		if (savedName.isEmpty()) {
			QString answer = savedName;
			// Cancelling the dialog or entering only blanks yields no entry and leaves the saved
			// name empty.
			if (!askForText(nullptr, QCoreApplication::translate("ConnectDialog", "Adding host %1").arg(url.host()),
			                QCoreApplication::translate("ConnectDialog", "Enter username"), QLineEdit::Normal,
			                answer)) {
				return nullptr;
			}
			answer = answer.trimmed();
			if (answer.isEmpty()) {
				return nullptr;
			}
			// Written through the reference, so this sets g_globalState->settings.username itself.
			savedName = answer;
		}
		url.setUserName(savedName);
	}

	const QUrlQuery query(url);
	// Each part is fully decoded; a missing port falls back to defaultPort, and a missing title
	// gives an empty name.
	auto *item = new ServerItem(query.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded),
	                            url.host(QUrl::FullyDecoded), static_cast< quint16 >(url.port(defaultPort)),
	                            url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded));
	// A url query item fills both url and storedUrl, so the web address a link carries is kept
	// when the favourite is saved.
	if (query.hasQueryItem(QStringLiteral("url"))) {
		item->url = query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
		item->storedUrl = item->url;
	}
	return item;
}
