#ifndef DRENOT_UI_LOG_RICHTEXTSERVICES_H_
#define DRENOT_UI_LOG_RICHTEXTSERVICES_H_

#include <QtCore/QString>

#include <functional>

class QImage;
class QObject;
class QTextDocument;
class QWidget;

/// The server's limits for the texts the user sends, as the connection last reported them.
struct ServerTextLimits {
	/// The server accepts HTML (and so images) in messages.
	bool allowHtml = true;
	/// Characters a text message may have; 0 means no limit.
	unsigned int maxMessageLength = 5000;
	/// Characters a message carrying images may have; 0 means no separate limit.
	unsigned int maxImageMessageLength = 131072;
};

/// What the chat bar and the rich-text editor take from the log and the main window. The owner
/// fills it in; a missing function leaves that feature out (no image is converted, no file chosen,
/// the editor keeps its own document).
struct RichTextServices {
	/// An inline "img" element holding the image, at most `maxLength` characters long (0: no
	/// limit); empty when the image cannot be made that short.
	std::function< QString(const QImage &image, unsigned int maxLength) > compressImageToHtml;
	/// Lets the user choose an image file; a null image when cancelled or unusable (after the
	/// chooser's own error message).
	std::function< QImage(QWidget *parent) > openImageFile;
	/// Creates the document of the rich edit, owned by `parent`: the log's document, which loads
	/// no resource but inline "data" images.
	std::function< QTextDocument *(QObject *parent) > createDocument;
};

#endif
