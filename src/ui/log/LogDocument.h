#ifndef DRENOT_UI_LOG_LOGDOCUMENT_H_
#define DRENOT_UI_LOG_LOGDOCUMENT_H_

#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtGui/QTextDocument>

/// A text document that never fetches anything: inline "data" images are decoded, every other
/// resource (remote or local images, style sheets) becomes a placeholder. Used for every document
/// that shows or measures HTML from outside.
class LogDocument : public QTextDocument {
	Q_OBJECT
	Q_DISABLE_COPY(LogDocument)

public:
	explicit LogDocument(QObject *parent = nullptr);

	/// The largest inline image decoded, in pixels; a larger one is shown as the placeholder dot, so
	/// a small data URL cannot make the client allocate gigabytes.
	static constexpr qint64 maxImagePixels = 2048 * 2048;

protected:
	QVariant loadResource(int type, const QUrl &url) override;
};

#endif
