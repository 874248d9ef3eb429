#ifndef DRENOT_UI_LOG_LOGDOCUMENT_H_
#define DRENOT_UI_LOG_LOGDOCUMENT_H_

#include <QtCore/QHash>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtGui/QImage>
#include <QtGui/QTextDocument>

/// A text document that never fetches anything: inline "data" images of a raster format (PNG,
/// JPEG, GIF, BMP) of at most 2048 by 2048 pixels are decoded, every other resource (remote or
/// local images, SVG, style sheets) becomes a placeholder. Used for every document that shows or
/// measures HTML from outside.
class LogDocument : public QTextDocument {
	Q_OBJECT
	Q_DISABLE_COPY(LogDocument)

public:
	explicit LogDocument(QObject *parent = nullptr);

	/// Lets go of every decoded image that no text of the document shows any more (a text document
	/// keeps each image it loaded for as long as it lives).
	void releaseUnusedImages();
	/// The bytes of the decoded images the document holds.
	qint64 imageBytes() const { return m_imageBytes; }
	/// The most bytes of decoded images the document loads by itself (0: no limit); an image that
	/// does not fit any more shows as the placeholder.
	void setImageBudget(qint64 bytes) { m_imageBudget = bytes; }
	/// Takes over the decoded images of another document (which laid out a text about to be inserted
	/// here), so that they are not decoded again; returns the bytes added.
	qint64 adoptImages(const LogDocument &other);
	qint64 adoptImages(const QHash< QUrl, QImage > &images);
	/// The decoded images the document holds, by name.
	QHash< QUrl, QImage > decodedImages() const;
	/// The bytes of a decoded image the document holds by its name, 0 when it holds none.
	qint64 imageBytesOf(const QString &name) const { return m_images.value(QUrl(name), 0); }

	/// Empties the document together with its images.
	void clear() override;

signals:
	/// The document was emptied (by whoever cleared its view).
	void cleared();

protected:
	QVariant loadResource(int type, const QUrl &url) override;

private:
	void keepImage(const QUrl &url, const QImage &image);

	/// The decoded images held, by name, with their sizes in bytes.
	QHash< QUrl, qint64 > m_images;
	qint64 m_imageBytes = 0;
	qint64 m_imageBudget = 0;
};

#endif
