#include "ui/log/LogDocument.h"

#include "ui/log/OutsideHtml.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextFormat>

namespace {

/// The inline image of a data URL when it is a raster image within the size bound, else a null
/// image. The size is read from the header first, so an oversized image is never decoded.
QImage decodeDataImage(const QUrl &url) {
	QByteArray bytes;
	if (!OutsideHtml::decodeDataUrl(QString::fromLatin1(url.toEncoded()), bytes)) {
		return QImage();
	}
	const OutsideHtml::ImageHeader header = OutsideHtml::inspectImage(bytes);
	if (header.format.isEmpty()) {
		return QImage();
	}
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::ReadOnly);
	QImageReader reader(&buffer, header.format);
	reader.setDecideFormatFromContent(false);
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
		if (url.isValid() && url.scheme() == QLatin1String("data")) {
			const QImage image = decodeDataImage(url);
			if (!image.isNull()) {
				addResource(type, url, image);
				m_images << url;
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

void LogDocument::releaseUnusedImages() {
	QSet< QString > shown;
	for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
		for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
			const QTextCharFormat format = it.fragment().charFormat();
			if (format.isImageFormat()) {
				shown.insert(format.toImageFormat().name());
			}
		}
	}
	QList< QUrl > kept;
	for (const QUrl &url : qAsConst(m_images)) {
		if (shown.contains(url.toString())) {
			kept << url;
		} else {
			addResource(QTextDocument::ImageResource, url, QVariant());
		}
	}
	m_images = kept;
}

#include "moc_LogDocument.cpp"
