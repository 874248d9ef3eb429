/*
 * Decodes only inline "data" images within a size bound, shows a placeholder for every other
 * resource, and counts the decoded bytes per image name. loadResource decodes and records images
 * through keepImage, adoptImages takes over already decoded images, releaseUnusedImages drops
 * those no text shows any more, and clear empties everything. Each of these keeps m_imageBytes
 * equal to the sum of m_images' values.
 */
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
	// An empty format means the header was refused, so the pixels are never decoded.
	if (header.format.isEmpty()) {
		return QImage();
	}
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::ReadOnly);
	QImageReader reader(&buffer, header.format);
	// The reader is held to the format the header named and does not probe the content for another
	// one.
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
			// A budget of 0 or less means no limit. With a budget of 100, 90 held and an image of
			// 20, 110 exceeds 100, so the placeholder is shown.
			if (!image.isNull() && (m_imageBudget <= 0 || m_imageBytes + image.sizeInBytes() <= m_imageBudget)) {
				keepImage(url, image);
				return image;
			}
		}
		const QImage dot = placeholderDot();
		// The placeholder is registered under the URL so it is not loaded again, but it is not
		// counted in m_images.
		addResource(type, url, dot);
		return dot;
	}
	addResource(type, url, QByteArray());
	return QByteArray();
}

void LogDocument::keepImage(const QUrl &url, const QImage &image) {
	addResource(QTextDocument::ImageResource, url, image);
	const qint64 bytes = image.sizeInBytes();
	auto kept = m_images.find(url);
	// Replacing an image of the same name subtracts its old size first, so the total is not
	// counted twice.
	if (kept != m_images.end()) {
		m_imageBytes -= kept.value();
		kept.value() = bytes;
	} else {
		m_images.insert(url, bytes);
	}
	m_imageBytes += bytes;
}

qint64 LogDocument::adoptImages(const LogDocument &other) {
	return adoptImages(other.decodedImages());
}

qint64 LogDocument::adoptImages(const QHash< QUrl, QImage > &images) {
	qint64 added = 0;
	for (auto it = images.cbegin(); it != images.cend(); ++it) {
		// Names already held are skipped, so the returned bytes count only images newly kept.
		if (m_images.contains(it.key()) || it.value().isNull()) {
			continue;
		}
		// Implicitly shared: the pixels are not copied.
		keepImage(it.key(), it.value());
		added += it.value().sizeInBytes();
	}
	return added;
}

QHash< QUrl, QImage > LogDocument::decodedImages() const {
	QHash< QUrl, QImage > images;
	for (auto it = m_images.cbegin(); it != m_images.cend(); ++it) {
		images.insert(it.key(), qvariant_cast< QImage >(resource(QTextDocument::ImageResource, it.key())));
	}
	return images;
}

void LogDocument::clear() {
	QTextDocument::clear();
	m_images.clear();
	m_imageBytes = 0;
	emit cleared();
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
	for (auto it = m_images.begin(); it != m_images.end();) {
		// Image names are compared as strings, the same way the image format names them.
		if (shown.contains(it.key().toString())) {
			++it;
			continue;
		}
		// A null resource makes the document let go of its copy of the image.
		addResource(QTextDocument::ImageResource, it.key(), QVariant());
		m_imageBytes -= it.value();
		it = m_images.erase(it);
	}
}

#include "moc_LogDocument.cpp"
