#ifndef DRENOT_UI_LOG_RICHTEXTEDITOR_H_
#define DRENOT_UI_LOG_RICHTEXTEDITOR_H_

#include "ui/log/RichTextServices.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>

#include <optional>

class QAction;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextDocument;
class QToolBar;
class QVBoxLayout;
class QXmlStreamReader;
class QXmlStreamWriter;

/// The text of a mime payload: UTF-16 (little-endian) when it looks like it, else UTF-8; trailing
/// zero terminators are dropped.
QString decodeMimeString(const QByteArray &data);

/// Shortens a rich-text document that is wider than `width` pixels: characters are taken from the
/// end until it fits together with a trailing "…".
void richTextElideToWidth(QTextDocument *document, unsigned int width);

namespace RichTextImage {
/// True for PNG, JPEG and GIF data; then `format` holds the lower-case format name.
bool isSupportedFormat(const QByteArray &data, QByteArray &format);
} // namespace RichTextImage

namespace RichTextXml {
/// Reduces the text document's HTML export to the HTML sent to servers: head and defaults vanish,
/// bold, italic and underline become "b", "i" and "u", other differing character styles stay in a
/// "span" style, the first paragraph stands without a "p" element. Reads until the element it was
/// called in ends (or the input ends or breaks).
void convertStyleAttributes(QXmlStreamReader &reader, QXmlStreamWriter &writer, int &paragraphs,
                            const QMap< QString, QString > &inheritedStyle, int closeCount, bool ignore);
/// Merges each "b", "i", "u" or "a" element with an immediately following sibling of the same name
/// and attributes. True when anything was merged.
bool unduplicateTags(QXmlStreamReader &reader, QXmlStreamWriter &writer);
} // namespace RichTextXml

/// Whether a message source is over the server's length limits. Inline image data counts only
/// against the image limit; the rest of the text against the message limit. Empty when the text
/// had to be measured without its images but is not well-formed.
std::optional< bool > messageTooLong(const QString &source, const ServerTextLimits &limits);

/// The rich edit of the editor's first tab: pasted and dropped images, links and HTML.
class RichTextHtmlEdit : public QTextEdit {
	Q_OBJECT

public:
	explicit RichTextHtmlEdit(QWidget *parent = nullptr);

	/// The document is created by `services.createDocument` when given.
	void setServices(const RichTextServices &services);
	void setServerLimits(const ServerTextLimits &limits) { m_limits = limits; }

	/// Handles paste and drop: an image, a link (from the shapes browsers and desktops use), HTML,
	/// or the normal insertion.
	void insertFromMimeData(const QMimeData *source) override;

private:
	RichTextServices m_services;
	ServerTextLimits m_limits;
};

namespace Ui {
class RichTextEditorLink {
public:
	QGridLayout *gridLayout = nullptr;
	QLabel *qlUrl = nullptr;
	QLineEdit *qleUrl = nullptr;
	QLabel *qlText = nullptr;
	QLineEdit *qleText = nullptr;
	QDialogButtonBox *buttonBox = nullptr;

	void setupUi(QDialog *dialog);
};

class RichTextEditor {
public:
	QWidget *qwRich = nullptr;
	QVBoxLayout *verticalLayout_2 = nullptr;
	QToolBar *qtbToolBar = nullptr;
	RichTextHtmlEdit *qteRichText = nullptr;
	QWidget *qwPlain = nullptr;
	QVBoxLayout *verticalLayout = nullptr;
	QPlainTextEdit *qptePlainText = nullptr;
	QAction *qaBold = nullptr;
	QAction *qaItalic = nullptr;
	QAction *qaUnderline = nullptr;
	QAction *qaColor = nullptr;
	QAction *qaLink = nullptr;
	QAction *qaImage = nullptr;

	void setupUi(QTabWidget *editor);
};
} // namespace Ui

/// The dialog that asks for a link's address and text.
class RichTextEditorLink : public QDialog, public Ui::RichTextEditorLink {
	Q_OBJECT
	Q_DISABLE_COPY(RichTextEditorLink)

public:
	explicit RichTextEditorLink(const QString &text = QString(), QWidget *parent = nullptr);

	/// The link as HTML; empty when the address is not an absolute URL or the text is empty.
	QString text() const;
};

/// The composer for formatted messages, comments and descriptions: a WYSIWYG tab with a tool bar
/// and a tab with the HTML that will be sent, kept in step lazily. GUI thread only.
class RichTextEditor : public QTabWidget, public Ui::RichTextEditor {
	Q_OBJECT
	Q_DISABLE_COPY(RichTextEditor)

public:
	explicit RichTextEditor(QWidget *parent = nullptr);

	/// Brings the tabs into step and returns the HTML to send.
	QString text();
	/// The user edited the text since the last setText.
	bool isModified() const { return m_modified; }

	/// The server limits for the length check, the tool bar and the source tab.
	void setServerLimits(const ServerTextLimits &limits);
	void setServices(const RichTextServices &services);

	/// Writes the reduced HTML of the rich tab into the source tab.
	void syncSourceFromRichText();

	bool eventFilter(QObject *watched, QEvent *event) override;

signals:
	/// Control+Enter in either tab.
	void accept();

public slots:
	void setText(const QString &text, bool readOnly);
	void setText(const QString &text);
	void updateColor(const QColor &color);
	void updateActions();

	void on_qaBold_triggered(bool checked);
	void on_qaItalic_triggered(bool checked);
	void on_qaUnderline_triggered(bool checked);
	void on_qaColor_triggered();
	void on_qaLink_triggered();
	void on_qaImage_triggered();
	void on_qteRichText_textChanged();
	void on_qptePlainText_textChanged();
	void on_qteRichText_cursorPositionChanged();
	void on_qteRichText_currentCharFormatChanged();
	void onCurrentChanged(int index);

private:
	bool m_modified = false;
	bool m_changed = false;
	bool m_readOnly = false;
	QColor m_lastColor;
	ServerTextLimits m_limits;
	RichTextServices m_services;
};

#endif
