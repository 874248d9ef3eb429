#ifndef DRENOT_UI_LOG_LOGDOCUMENT_H_
#define DRENOT_UI_LOG_LOGDOCUMENT_H_

#include <QtCore/QList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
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

protected:
	QVariant loadResource(int type, const QUrl &url) override;

private:
	QList< QUrl > m_images;
};

#endif
