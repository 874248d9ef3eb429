/*
 * Implements the chat input bar: a text edit that shows a greyed HTML placeholder while unused,
 * emits its text on Enter, keeps a bounded history browsed with Ctrl+Up and Ctrl+Down, completes
 * user names and sends dropped or pasted images as HTML. The placeholderShown flag is shared
 * state: while it is set the document holds the placeholder, userText reports empty, and the
 * focus, drag and history code must clear it before real text goes in. sizeHint makes the height
 * follow the content up to ten lines, and doScrollbar settles the scroll bar one turn of the event
 * loop later. Images go through m_services.compressImageToHtml and leave as the pastedImage
 * signal.
 */
#include "ui/log/ChatbarTextEdit.h"

#include "ui/log/Log.h"
#include "ui/log/RichTextEditor.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

#include <algorithm>

ChatbarTextEdit::ChatbarTextEdit(QWidget *parent)
    : QTextEdit(parent), placeholderText(tr("<center>Type chat message here</center>")) {
	setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
	setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	setMinimumHeight(0);
	// Each edit re-evaluates the height, so the bar grows and shrinks with its text.
	connect(this, &QTextEdit::textChanged, this, &ChatbarTextEdit::doResize);
	applyPlaceholder();
	setAcceptDrops(true);
}

// Only stores the HTML unless the placeholder is visible or force is set; a hidden placeholder
// takes the new text the next time it is shown.
void ChatbarTextEdit::setPlaceholder(const QString &html, bool force) {
	placeholderText = html;
	if (placeholderShown || force) {
		applyPlaceholder();
	}
}

// Greys the text by copying the disabled text colour into the active and inactive groups, and
// turns wrapping off and elides the HTML to the current width so that the placeholder stays on one
// line.
void ChatbarTextEdit::applyPlaceholder() {
	QPalette greyed = palette();
	const QColor disabledText = greyed.color(QPalette::Disabled, QPalette::Text);
	greyed.setColor(QPalette::Active, QPalette::Text, disabledText);
	greyed.setColor(QPalette::Inactive, QPalette::Text, disabledText);
	setPalette(greyed);
	setWordWrapMode(QTextOption::NoWrap);
	setHtml(placeholderText);
	// The width is clamped to 0 before the unsigned cast, so a negative width cannot wrap around
	// to a huge value.
	richTextElideToWidth(document(), static_cast< unsigned int >(std::max(0, width())));
	placeholderShown = true;
}

void ChatbarTextEdit::restoreActiveLook() {
	// The bar sets no palette of its own besides the greyed text, so the inherited one is the normal look.
	setPalette(QPalette());
	setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// Focus in clears a shown placeholder and restores the normal look while leaving real text alone;
// focus out brings the placeholder back over empty or blank text, which discards input made only
// of whitespace.
void ChatbarTextEdit::updatePlaceholder(bool focusIn) {
	if (focusIn) {
		if (placeholderShown) {
			restoreActiveLook();
			setPlainText(QString());
			placeholderShown = false;
		}
		return;
	}
	if (placeholderShown || toPlainText().trimmed().isEmpty()) {
		applyPlaceholder();
	} else {
		setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
		placeholderShown = false;
	}
}

QString ChatbarTextEdit::userText() const {
	return placeholderShown ? QString() : toPlainText();
}

bool ChatbarTextEdit::event(QEvent *event) {
	if (event->type() == QEvent::ShortcutOverride) {
		// Not handled here, so the application's shortcuts stay active while the bar has focus.
		return false;
	}
	// Releasing Control ends the Ctrl+V state, so a Ctrl+Enter with Control pressed anew goes to
	// ctrlEnterPressed.
	if (event->type() == QEvent::KeyRelease) {
		if (static_cast< QKeyEvent * >(event)->key() == Qt::Key_Control) {
			pastedWithControl = false;
		}
		return QTextEdit::event(event);
	}
	if (event->type() != QEvent::KeyPress) {
		return QTextEdit::event(event);
	}

	auto *key = static_cast< QKeyEvent * >(event);
	const Qt::KeyboardModifiers modifiers = key->modifiers();
	// The keypad flag is masked out so Ctrl with a keypad arrow still counts as the Ctrl chord;
	// any further modifier makes the comparisons below fail.
	const Qt::KeyboardModifiers chord = modifiers & ~Qt::KeypadModifier;
	switch (key->key()) {
	case Qt::Key_Enter:
	case Qt::Key_Return: {
		// Shift+Enter goes to the text edit, which inserts a line break instead of sending.
		if (modifiers & Qt::ShiftModifier) {
			return QTextEdit::event(event);
		}
		const QString text = userText();
		if (!text.isEmpty()) {
			addToHistory(text);
			// Ctrl+Enter emits ctrlEnterPressed, except right after a Ctrl+V with Control still
			// held, when it emits entered.
			if ((modifiers & Qt::ControlModifier) && !pastedWithControl) {
				emit ctrlEnterPressed(text);
			} else {
				emit entered(text);
			}
			pastedWithControl = false;
		}
		// Enter is consumed even with empty text, so it never inserts a blank line; the bar is not
		// cleared here.
		return true;
	}
	// Tab and Backtab are consumed, so they neither insert a tab nor move focus.
	case Qt::Key_Tab:
		emit tabPressed();
		return true;
	case Qt::Key_Backtab:
		emit backtabPressed();
		return true;
	case Qt::Key_Space:
		if (chord == Qt::ControlModifier) {
			emit ctrlSpacePressed();
			return true;
		}
		break;
	case Qt::Key_Up:
		if (chord == Qt::ControlModifier) {
			historyUp();
			return true;
		}
		break;
	case Qt::Key_Down:
		if (chord == Qt::ControlModifier) {
			historyDown();
			return true;
		}
		break;
	case Qt::Key_V:
		// Ctrl+Shift+V pastes and sends; plain Ctrl+V only marks the paste and still reaches the
		// text edit's own paste.
		if ((modifiers & Qt::ControlModifier) && (modifiers & Qt::ShiftModifier)) {
			pasteAndSend_triggered();
			return true;
		}
		if (modifiers & Qt::ControlModifier) {
			pastedWithControl = true;
		}
		break;
	default:
		break;
	}
	return QTextEdit::event(event);
}

// Newest first: a new entry ends history browsing, duplicates are kept, and the oldest entries
// drop off past maxHistory.
void ChatbarTextEdit::addToHistory(const QString &text) {
	historyIndex = -1;
	history.prepend(text);
	while (history.size() > maxHistory) {
		history.removeLast();
	}
}

void ChatbarTextEdit::showHistoryEntry(const QString &text) {
	if (placeholderShown) {
		restoreActiveLook();
		placeholderShown = false;
	}
	setPlainText(text);
	moveCursor(QTextCursor::End);
}

// historyIndex -1 means not browsing; the first step up saves the current text as a draft, which
// stepping down past index 0 restores.
void ChatbarTextEdit::historyUp() {
	if (history.isEmpty()) {
		return;
	}
	if (historyIndex == -1) {
		historyDraft = userText();
	}
	// At the oldest entry further Up presses do nothing.
	if (historyIndex >= history.size() - 1) {
		return;
	}
	++historyIndex;
	showHistoryEntry(history.at(historyIndex));
}

void ChatbarTextEdit::historyDown() {
	if (historyIndex < 0) {
		return;
	}
	if (historyIndex > 0) {
		--historyIndex;
		showHistoryEntry(history.at(historyIndex));
	} else {
		historyIndex = -1;
		showHistoryEntry(historyDraft);
	}
}

void ChatbarTextEdit::pasteAndSend_triggered() {
	// Clears the placeholder first so the paste goes into an empty document instead of after the
	// placeholder HTML.
	if (placeholderShown) {
		updatePlaceholder(true);
	}
	paste();
	// Any text the bar held before is sent along with the pasted text, and the bar is not cleared
	// here.
	const QString text = userText();
	if (!text.isEmpty()) {
		addToHistory(text);
		emit entered(text);
	}
}

void ChatbarTextEdit::contextMenuEvent(QContextMenuEvent *event) {
	QMenu *menu = createStandardContextMenu();
	auto *action = new QAction(tr("Paste and &Send"), menu);
	action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
	const QClipboard *clipboard = QApplication::clipboard();
	action->setEnabled(!clipboard->text().isEmpty() || !clipboard->image().isNull());
	connect(action, &QAction::triggered, this, &ChatbarTextEdit::pasteAndSend_triggered);
	const QList< QAction * > entries = menu->actions();
	// A menu with fewer than seven entries gets the action appended at the end.
	if (entries.size() >= 7) {
		// Directly after the standard paste entry.
		menu->insertAction(entries.at(6), action);
	} else {
		menu->addAction(action);
	}
	menu->exec(event->globalPos());
	// The menu is deleted after exec returns, and the action, parented to it, goes with it.
	delete menu;
}

// One line of the font, ascent plus descent, with no width required.
QSize ChatbarTextEdit::minimumSizeHint() const {
	const QFontMetrics metrics(font());
	return QSize(0, metrics.ascent() + metrics.descent());
}

// The height is the document height capped at ten font lines but at least one line, plus the frame
// insets; with 16-pixel lines a 400-pixel document gives 160 plus the insets.
QSize ChatbarTextEdit::sizeHint() const {
	const QSize scrollAreaHint = QAbstractScrollArea::sizeHint();
	const int lineHeight = QFontMetrics(font()).height();
	const int contentHeight =
	    std::min(static_cast< int >(document()->documentLayout()->documentSize().height()), 10 * lineHeight);

	// The insets are measured on a 100 by 100 frame: the contents' top offset plus the gap under
	// its bottom; a style that gives no valid rect falls back to twice the frame width.
	QStyleOptionFrame option;
	option.initFrom(this);
	option.rect = QRect(0, 0, 100, 100);
	option.frameShape = frameShape();
	option.lineWidth = lineWidth();
	option.midLineWidth = midLineWidth();
	option.state |= frameShadow() == QFrame::Sunken ? QStyle::State_Sunken : QStyle::State_Raised;
	const QRect contents = style()->subElementRect(QStyle::SE_ShapedFrameContents, &option, this);
	const int insets =
	    contents.isValid() ? contents.top() + (option.rect.bottom() - contents.bottom()) : 2 * frameWidth();

	const int height = std::max(minimumSizeHint().height(), contentHeight) + insets;
	// The hint also sets the maximum height, so the layout cannot stretch the bar past its
	// content; this changes the widget from within a const method.
	const_cast< ChatbarTextEdit * >(this)->setMaximumHeight(height);
	return QSize(scrollAreaHint.width(), height);
}

void ChatbarTextEdit::doResize() {
	updateGeometry();
	// The scroll bar check waits one turn of the event loop, so that it reads height() after the
	// new hint has had a chance to be applied.
	QTimer::singleShot(0, this, &ChatbarTextEdit::doScrollbar);
}

void ChatbarTextEdit::doScrollbar() {
	const int documentHeight = static_cast< int >(document()->documentLayout()->documentSize().height());
	// The scroll bar shows only while the widget is shorter than its document, as happens past the
	// ten-line cap.
	setVerticalScrollBarPolicy(height() < documentHeight ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
	ensureCursorVisible();
}

void ChatbarTextEdit::resizeEvent(QResizeEvent *event) {
	QTextEdit::resizeEvent(event);
	QTimer::singleShot(0, this, &ChatbarTextEdit::doScrollbar);
	if (placeholderShown) {
		// The placeholder is elided again at the new width one turn later, and only if it is still
		// shown by then.
		QTimer::singleShot(0, this, [this] {
			if (placeholderShown) {
				applyPlaceholder();
			}
		});
	}
}

void ChatbarTextEdit::focusInEvent(QFocusEvent *event) {
	updatePlaceholder(true);
	QTextEdit::focusInEvent(event);
}

void ChatbarTextEdit::focusOutEvent(QFocusEvent *event) {
	updatePlaceholder(false);
	QTextEdit::focusOutEvent(event);
}

void ChatbarTextEdit::dragEnterEvent(QDragEnterEvent *event) {
	// Drags clear the placeholder so that a drop lands in an empty document.
	updatePlaceholder(true);
	QTextEdit::dragEnterEvent(event);
}

void ChatbarTextEdit::dragMoveEvent(QDragMoveEvent *event) {
	updatePlaceholder(true);
	QTextEdit::dragMoveEvent(event);
}

void ChatbarTextEdit::dropEvent(QDropEvent *event) {
	updatePlaceholder(true);
	// Images are sent and the drop accepted; anything else the base class inserts as text.
	if (sendImagesFromMimeData(event->mimeData())) {
		event->acceptProposedAction();
	} else {
		QTextEdit::dropEvent(event);
	}
}

bool ChatbarTextEdit::canInsertFromMimeData(const QMimeData *source) const {
	// Also accepts images and URLs, so pasting or dropping them reaches insertFromMimeData.
	return QTextEdit::canInsertFromMimeData(source) || source->hasImage() || source->hasUrls();
}

void ChatbarTextEdit::insertFromMimeData(const QMimeData *source) {
	if (!sendImagesFromMimeData(source)) {
		QTextEdit::insertFromMimeData(source);
	}
}

// True only when at least one image went out; on false the callers insert the data as text
// instead, so a URL list without images, or a refused image, pastes as text.
bool ChatbarTextEdit::sendImagesFromMimeData(const QMimeData *data) {
	if (!data || (!data->hasImage() && !data->hasUrls())) {
		return false;
	}
	// With HTML not allowed nothing is sent and a notice is logged.
	if (!m_limits.allowHtml) {
		Log::log(Log::Information, tr("This server does not allow sending images."));
		return false;
	}
	// Image data in the same data takes precedence over URLs.
	if (data->hasImage()) {
		if (!imageToHtml(qvariant_cast< QImage >(data->imageData()))) {
			Log::log(Log::Information, tr("Unable to send image: too large."));
			return false;
		}
		return true;
	}
	int sent = 0;
	// Non-local URLs and files that do not load as images are skipped without notice; images too
	// large are reported one by one.
	for (const QUrl &url : data->urls()) {
		const QString path = url.toLocalFile();
		if (path.isEmpty()) {
			continue;
		}
		const QImage image(path);
		if (image.isNull()) {
			continue;
		}
		if (imageToHtml(image)) {
			++sent;
		} else {
			Log::log(Log::Information, tr("Unable to send image %1: too large.").arg(path.toHtmlEscaped()));
		}
	}
	return sent > 0;
}

bool ChatbarTextEdit::imageToHtml(const QImage &image) {
	// Fails without a compressor, or when it returns empty for the length limit; on success the
	// HTML goes out behind a line break.
	if (image.isNull() || !m_services.compressImageToHtml) {
		return false;
	}
	const QString html = m_services.compressImageToHtml(image, m_limits.maxImageMessageLength);
	if (html.isEmpty()) {
		return false;
	}
	emit pastedImage(QStringLiteral("<br />") + html);
	return true;
}

// Replaces the word before the cursor with a sorted user name and returns that user's session, or
// 0 when nothing is inserted; with Al, Alan and Bob, the word "al" gives Al, then Alan, then Bob,
// then wraps to Al.
unsigned int ChatbarTextEdit::completeAtCursor(const QVector< ChatCompletionUser > &users) {
	if (users.isEmpty()) {
		return 0;
	}
	QStringList names;
	names.reserve(users.size());
	for (const ChatCompletionUser &user : users) {
		names << user.name;
	}
	std::sort(names.begin(), names.end());

	QTextCursor cursor = textCursor();
	const QString text = toPlainText();
	QString target;
	// With an empty bar or the cursor at the very start, the first sorted name is inserted at the
	// cursor.
	if (text.isEmpty() || cursor.position() == 0) {
		target = names.first();
		cursor.insertText(target);
	} else {
		const int position = std::min(cursor.position(), static_cast< int >(text.size()));
		// start is -1 when no space precedes the cursor, so the word then begins at 0.
		const int start = text.lastIndexOf(QLatin1Char(' '), position - 1);
		const QString base = text.mid(start + 1, position - start - 1);
		// Selects the word so that insertText replaces it.
		cursor.setPosition(start + 1);
		cursor.setPosition(position, QTextCursor::KeepAnchor);

		if (base == names.last()) {
			target = names.first();
		} else {
			bool baseIsName = false;
			// The exact match is case-sensitive; the names after it are searched for one starting
			// with the word, and without one the next name in order is taken.
			const int found = names.indexOf(base);
			if (found >= 0) {
				names.erase(names.begin(), names.begin() + found + 1);
				baseIsName = true;
			}
			for (const QString &name : names) {
				if (name.startsWith(base, Qt::CaseInsensitive)) {
					target = name;
					break;
				}
			}
			if (target.isEmpty() && baseIsName && !names.isEmpty()) {
				target = names.first();
			}
		}
		// Without a match the text is left as it was.
		if (!target.isEmpty()) {
			cursor.insertText(target);
		}
	}
	if (target.isEmpty()) {
		return 0;
	}
	setTextCursor(cursor);
	// When two users share the name, the first of them in the given order supplies the session.
	for (const ChatCompletionUser &user : users) {
		if (user.name == target) {
			return user.session;
		}
	}
	return 0;
}

#include "moc_ChatbarTextEdit.cpp"
