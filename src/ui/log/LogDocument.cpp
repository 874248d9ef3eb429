#include "ui/log/LogDocument.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

namespace {

/// The payload of a "data" URL, or nothing when it is not one that can be read.
bool decodeDataUrl(const QUrl &url, QByteArray &payload) {
	const QByteArray encoded = url.toEncoded();
	if (!encoded.startsWith("data:")) {
		return false;
	}
	const int comma = encoded.indexOf(',');
	if (comma < 0) {
		return false;
	}
	const QByteArray header = encoded.mid(5, comma - 5);
	const QByteArray body = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
	// The non-strict decoder skips line breaks and other characters outside the alphabet.
	payload = header.endsWith(";base64") ? QByteArray::fromBase64(body) : body;
	return true;
}

QImage decodeImage(const QByteArray &payload) {
	QBuffer buffer;
	buffer.setData(payload);
	buffer.open(QIODevice::ReadOnly);
	QImageReader reader(&buffer);
	const QSize size = reader.size();
	if (!size.isValid() || qint64(size.width()) * qint64(size.height()) > LogDocument::maxImagePixels) {
		return QImage();
	}
	return reader.read();
}

QImage placeholderDot() {
	QImage dot(1, 1, QImage::Format_Mono);
	dot.fill(0);
	return dot;
}

} // namespace

LogDocument::LogDocument(QObject *parent) : QTextDocument(parent) {}

QVariant LogDocument::loadResource(int type, const QUrl &url) {
	if (type == QTextDocument::ImageResource) {
		QByteArray payload;
		if (url.isValid() && url.scheme() == QLatin1String("data") && decodeDataUrl(url, payload)) {
			const QImage image = decodeImage(payload);
			if (!image.isNull()) {
				addResource(type, url, image);
				return image;
			}
		}
		const QImage dot = placeholderDot();
		addResource(type, url, dot);
		return dot;
	}
	addResource(type, url, QByteArray());
	return QByteArray();
}

#include "moc_LogDocument.cpp"
