#ifndef DRENOT_UI_LOG_CHATBARTEXTEDIT_H_
#define DRENOT_UI_LOG_CHATBARTEXTEDIT_H_

#include "ui/log/RichTextServices.h"

#include <QtCore/QStringList>
#include <QtCore/QVector>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTextEdit>

class QImage;
class QMimeData;

/// The read-only view of the message log; the main window gives it the log's document and handles
/// its links and context menu.
class LogTextBrowser : public QTextBrowser {
	Q_OBJECT

public:
	using QTextBrowser::QTextBrowser;
};

/// One connected user as name completion sees it.
struct ChatCompletionUser {
	QString name;
	unsigned int session = 0;
};

/// The chat bar under the log. Enter sends the text (as markdown), Ctrl+Enter as plain text; it
/// keeps the last 50 sent texts, shows a greyed placeholder while empty and unfocused, completes
/// user names, grows with its text up to ten lines and sends pasted or dropped images at once.
/// GUI thread only.
class ChatbarTextEdit : public QTextEdit {
	Q_OBJECT
	Q_DISABLE_COPY(ChatbarTextEdit)

public:
	static constexpr int maxHistory = 50;

	explicit ChatbarTextEdit(QWidget *parent = nullptr);

	/// Stores the placeholder (HTML) and shows it at once when the placeholder is showing or
	/// `force` is set (which replaces whatever the field holds).
	void setPlaceholder(const QString &html, bool force = false);
	/// Greys the field and shows the placeholder, shortened to the widget's width.
	void applyPlaceholder();
	/// Takes the placeholder away on focus in; on focus out brings it back when the field is blank.
	void updatePlaceholder(bool focusIn);
	bool isPlaceholderShown() const { return placeholderShown; }
	/// The placeholder's HTML as last set.
	const QString &placeholder() const { return placeholderText; }

	/// Completes the user name before the cursor from `users` (in the order of the server's user
	/// registry). Returns the session of the user whose name was inserted, 0 when nothing was.
	unsigned int completeAtCursor(const QVector< ChatCompletionUser > &users);

	/// Sends the images (or image files) the data holds; false when nothing was sent, so that the
	/// normal insertion follows.
	bool sendImagesFromMimeData(const QMimeData *data);
	/// Emits `pastedImage` with the image as inline HTML; false when it cannot be made small enough.
	bool imageToHtml(const QImage &image);

	void setServerLimits(const ServerTextLimits &limits) { m_limits = limits; }
	void setServices(RichTextServices services) { m_services = std::move(services); }

	/// Sent texts, newest first.
	const QStringList &historyEntries() const { return history; }

	QSize sizeHint() const override;
	QSize minimumSizeHint() const override;

signals:
	void tabPressed();
	void backtabPressed();
	void ctrlSpacePressed();
	/// Enter (or Paste and Send) with a non-empty text: to be sent as markdown.
	void entered(QString text);
	/// Ctrl+Enter with a non-empty text: to be sent as plain text.
	void ctrlEnterPressed(QString text);
	/// "<br />" followed by the HTML of a pasted or dropped image.
	void pastedImage(QString html);

public slots:
	void pasteAndSend_triggered();
	void doResize();
	void doScrollbar();
	void addToHistory(const QString &text);
	void historyUp();
	void historyDown();

protected:
	bool event(QEvent *event) override;
	void focusInEvent(QFocusEvent *event) override;
	void focusOutEvent(QFocusEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void contextMenuEvent(QContextMenuEvent *event) override;
	void dragEnterEvent(QDragEnterEvent *event) override;
	void dragMoveEvent(QDragMoveEvent *event) override;
	void dropEvent(QDropEvent *event) override;
	bool canInsertFromMimeData(const QMimeData *source) const override;
	void insertFromMimeData(const QMimeData *source) override;

private:
	/// The text the user wrote: empty while the placeholder is showing.
	QString userText() const;
	void showHistoryEntry(const QString &text);
	void restoreActiveLook();

	/// Sent texts, newest first, at most maxHistory.
	QStringList history;
	/// What the bar held when browsing the history began.
	QString historyDraft;
	/// The history entry shown; -1 when not browsing.
	int historyIndex = -1;
	/// Ctrl+V pasted during the current press of Control, so Enter sends as markdown.
	bool pastedWithControl = false;
	QString placeholderText;
	bool placeholderShown = false;
	ServerTextLimits m_limits;
	RichTextServices m_services;
};

#endif
