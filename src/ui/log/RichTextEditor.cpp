#include "ui/log/RichTextEditor.h"

#include "ui/log/LogDocument.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QVector>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>
#include <QtCore/QtEndian>
#include <QtGui/QCursor>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

namespace {

const QLatin1String kWindowsUrlMime("application/x-qt-windows-mime;value=\"UniformResourceLocatorW\"");
const QLatin1String kWindowsFileGroupMime("application/x-qt-windows-mime;value=\"FileGroupDescriptorW\"");

/// A file-group descriptor holding exactly one file descriptor, and where its file name starts.
constexpr int kFileGroupDescriptorSize = 596;
constexpr int kFileNameOffset = 76;

/// The style attribute's properties that differ from `effective`; `effective` takes them too.
QMap< QString, QString > ownStyle(const QXmlStreamAttributes &attributes, QMap< QString, QString > &effective) {
	QMap< QString, QString > own;
	if (!attributes.hasAttribute(QLatin1String("style"))) {
		return own;
	}
	const QStringList parts =
	    attributes.value(QLatin1String("style")).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
	for (const QString &rawPart : parts) {
		const QString part = rawPart.simplified();
		const int colon = part.indexOf(QLatin1Char(':'));
		QString property;
		QString value;
		if (colon > 0) {
			property = part.left(colon).simplified();
			value = part.mid(colon + 1).simplified();
		} else {
			property = part;
		}
		const auto known = effective.constFind(property);
		if (known == effective.constEnd() || known.value() != value) {
			own.insert(property, value);
			effective.insert(property, value);
		}
	}
	return own;
}

QString styleAttribute(const QMap< QString, QString > &style) {
	QStringList entries;
	for (auto it = style.constBegin(); it != style.constEnd(); ++it) {
		entries << (it.value().isEmpty() ? it.key() : QStringLiteral("%1:%2").arg(it.key(), it.value()));
	}
	return entries.join(QLatin1String("; "));
}

/// Writes `element` and removes the property when the own style sets it to `value`.
int takeCharacterStyle(QXmlStreamWriter &writer, QMap< QString, QString > &own, const QString &property,
                       const QString &value, const char *element) {
	const auto it = own.find(property);
	if (it == own.end() || it.value() != value) {
		return 0;
	}
	writer.writeStartElement(QLatin1String(element));
	own.erase(it);
	return 1;
}

} // namespace

QString decodeMimeString(const QByteArray &data) {
	if (data.isEmpty()) {
		return QString();
	}
	const auto unit = [&data](int index) {
		return qFromLittleEndian< quint16 >(reinterpret_cast< const uchar * >(data.constData()) + 2 * index);
	};
	if (data.size() >= 4 && data.size() % 2 == 0) {
		const quint16 first = unit(0);
		const quint16 second = unit(1);
		if (first >= 1 && first <= 126 && second >= 1 && second <= 126) {
			int units = data.size() / 2;
			while (units > 0 && unit(units - 1) == 0) {
				--units;
			}
			QString text(units, Qt::Uninitialized);
			for (int i = 0; i < units; ++i) {
				text[i] = QChar(unit(i));
			}
			return text;
		}
	}
	int size = data.size();
	while (size > 0 && data.at(size - 1) == '\0') {
		--size;
	}
	return QString::fromUtf8(data.constData(), size);
}

void richTextElideToWidth(QTextDocument *document, unsigned int width) {
	if (!document || document->size().width() <= width) {
		return;
	}
	const QString ellipsis(QChar(0x2026));
	const unsigned int ellipsisWidth =
	    static_cast< unsigned int >(QFontMetrics(document->defaultFont()).horizontalAdvance(ellipsis));
	// Unsigned on purpose: when the ellipsis alone is too wide, nothing is removed.
	const unsigned int target = width - ellipsisWidth;
	const qreal rightEdge = qreal(target) - document->documentMargin();

	// The laid-out lines tell where the text first reaches past the target; that and all after it
	// go. One pass over the layout, however long the text.
	int cut = -1;
	for (QTextBlock block = document->begin(); block.isValid() && cut < 0; block = block.next()) {
		const QTextLayout *layout = block.layout();
		if (!layout) {
			continue;
		}
		const qreal limit = rightEdge - layout->position().x();
		for (int i = 0; i < layout->lineCount(); ++i) {
			const QTextLine line = layout->lineAt(i);
			if (line.x() + line.naturalTextWidth() <= limit) {
				continue;
			}
			int position = line.xToCursor(limit, QTextLine::CursorBetweenCharacters);
			while (position > line.textStart() && line.cursorToX(position) > limit) {
				--position;
			}
			cut = block.position() + position;
			break;
		}
	}
	QTextCursor cursor(document);
	if (cut >= 0) {
		cursor.setPosition(cut);
		cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
		cursor.removeSelectedText();
	} else {
		cursor.movePosition(QTextCursor::End);
	}
	// What the lines do not show (frame borders, a table) costs a few more characters at most.
	for (int step = 0; step < 16 && document->size().width() > target && cursor.position() > 0; ++step) {
		cursor.deletePreviousChar();
	}
	cursor.insertText(ellipsis);
}

bool RichTextImage::isSupportedFormat(const QByteArray &data, QByteArray &format) {
	QBuffer buffer;
	buffer.setData(data);
	if (!buffer.open(QIODevice::ReadOnly)) {
		return false;
	}
	const QByteArray detected = QImageReader::imageFormat(&buffer).toLower();
	if (detected == "png" || detected == "jpg" || detected == "jpeg" || detected == "gif") {
		format = detected;
		return true;
	}
	return false;
}

void RichTextXml::convertStyleAttributes(QXmlStreamReader &reader, QXmlStreamWriter &writer, int &paragraphs,
                                         const QMap< QString, QString > &inheritedStyle, int closeCount, bool ignore) {
	// One frame per open element, kept on the heap so that deeply nested input cannot exhaust the stack.
	struct Frame {
		QMap< QString, QString > style;
		int closeCount;
		bool ignore;
	};
	QVector< Frame > frames;
	frames.append({inheritedStyle, closeCount, ignore});

	while (!reader.atEnd()) {
		const QXmlStreamReader::TokenType token = reader.readNext();
		const Frame &current = frames.last();
		QMap< QString, QString > effective = current.style;
		QMap< QString, QString > own = ownStyle(reader.attributes(), effective);

		switch (token) {
		case QXmlStreamReader::StartElement: {
			const QStringRef name = reader.name();
			int childClose = 1;
			bool childIgnore = current.ignore;
			if (name == QLatin1String("body")) {
				childIgnore = false;
				childClose = 0;
			} else if (name == QLatin1String("span")) {
				childClose = 0;
				childClose +=
				    takeCharacterStyle(writer, own, QStringLiteral("font-weight"), QStringLiteral("600"), "b");
				childClose +=
				    takeCharacterStyle(writer, own, QStringLiteral("font-style"), QStringLiteral("italic"), "i");
				childClose += takeCharacterStyle(writer, own, QStringLiteral("text-decoration"),
				                                 QStringLiteral("underline"), "u");
				if (!own.isEmpty()) {
					++childClose;
					writer.writeStartElement(QStringLiteral("span"));
					writer.writeAttribute(QStringLiteral("style"), styleAttribute(own));
				}
			} else if (name == QLatin1String("p")) {
				const int before = paragraphs++;
				if (before > 0) {
					writer.writeStartElement(QStringLiteral("p"));
					if (!own.isEmpty()) {
						writer.writeAttribute(QStringLiteral("style"), styleAttribute(own));
					}
				} else {
					childClose = 0;
					if (own.value(QStringLiteral("-qt-paragraph-type")) == QLatin1String("empty")) {
						reader.skipCurrentElement();
						continue;
					}
				}
			} else if (name == QLatin1String("a")) {
				writer.writeCurrentToken(reader);
				effective.insert(QStringLiteral("text-decoration"), QStringLiteral("underline"));
				effective.insert(QStringLiteral("color"), QStringLiteral("#0000ff"));
			} else if (!current.ignore) {
				writer.writeCurrentToken(reader);
			}
			frames.append({effective, childClose, childIgnore});
			break;
		}
		case QXmlStreamReader::EndElement:
			if (!current.ignore) {
				for (int i = 0; i < current.closeCount; ++i) {
					writer.writeEndElement();
				}
			}
			frames.removeLast();
			if (frames.isEmpty()) {
				return;
			}
			break;
		case QXmlStreamReader::Characters:
			if (!current.ignore) {
				writer.writeCharacters(reader.text().toString());
			}
			break;
		default:
			break;
		}
	}
}

bool RichTextXml::unduplicateTags(QXmlStreamReader &reader, QXmlStreamWriter &writer) {
	struct OpenElement {
		QString name;
		QXmlStreamAttributes attributes;
	};
	static const QStringList mergeable = {QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("u"),
	                                      QStringLiteral("a")};
	const QLatin1String wrapper("unduplicate");

	QVector< OpenElement > open;
	bool pending = false;
	bool changed = false;
	const auto closePending = [&] {
		if (!open.isEmpty()) {
			open.removeLast();
		}
		writer.writeEndElement();
	};

	while (!reader.atEnd()) {
		switch (reader.readNext()) {
		case QXmlStreamReader::StartDocument:
		case QXmlStreamReader::EndDocument:
		case QXmlStreamReader::Invalid:
			break;
		case QXmlStreamReader::StartElement: {
			if (reader.name() == wrapper) {
				break;
			}
			const QString name = reader.name().toString();
			if (pending) {
				pending = false;
				if (!open.isEmpty() && open.last().name == name && open.last().attributes == reader.attributes() &&
				    mergeable.contains(name)) {
					// The pending end and this start vanish together.
					changed = true;
					break;
				}
				closePending();
			}
			writer.writeCurrentToken(reader);
			open.append({name, reader.attributes()});
			break;
		}
		case QXmlStreamReader::EndElement:
			if (reader.name() == wrapper) {
				break;
			}
			if (pending) {
				closePending();
			}
			pending = true;
			break;
		default:
			if (pending) {
				closePending();
				pending = false;
			}
			writer.writeCurrentToken(reader);
			break;
		}
	}
	if (pending) {
		closePending();
	}
	return changed;
}

std::optional< bool > messageTooLong(const QString &source, const ServerTextLimits &limits) {
	const auto length = static_cast< unsigned int >(source.size());
	if (limits.maxMessageLength == 0 || length <= limits.maxMessageLength) {
		return false;
	}
	if (limits.maxImageMessageLength != 0 && length > limits.maxImageMessageLength) {
		return true;
	}
	QXmlStreamReader reader(QStringLiteral("<document>%1</document>").arg(source));
	QString withoutImages;
	QXmlStreamWriter writer(&withoutImages);
	while (!reader.atEnd()) {
		const QXmlStreamReader::TokenType token = reader.readNext();
		if (token == QXmlStreamReader::Invalid) {
			return std::nullopt;
		}
		if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("img")) {
			writer.writeStartElement(reader.namespaceUri().toString(), reader.name().toString());
			for (const QXmlStreamAttribute &attribute : reader.attributes()) {
				if (attribute.name() != QLatin1String("src")) {
					writer.writeAttribute(attribute);
				}
			}
		} else {
			writer.writeCurrentToken(reader);
		}
	}
	return static_cast< unsigned int >(withoutImages.size()) > limits.maxMessageLength;
}

RichTextHtmlEdit::RichTextHtmlEdit(QWidget *parent) : QTextEdit(parent) {
	// Loads no resource but bounded raster "data" images, so pasted or shown HTML cannot make it read
	// local files or decode enormous images.
	auto *document = new LogDocument(this);
	document->setDefaultStyleSheet(qApp->styleSheet());
	setDocument(document);
}

void RichTextHtmlEdit::setServices(const RichTextServices &services) {
	m_services = services;
	if (m_services.createDocument) {
		QTextDocument *previous = document();
		QTextDocument *replacement = m_services.createDocument(this);
		replacement->setDefaultStyleSheet(qApp->styleSheet());
		setDocument(replacement);
		if (previous->parent() == this) {
			previous->deleteLater();
		}
	}
}

void RichTextHtmlEdit::insertFromMimeData(const QMimeData *source) {
	if (source->hasImage()) {
		const QImage image = qvariant_cast< QImage >(source->imageData());
		const QString html = m_services.compressImageToHtml && !image.isNull()
		                         ? m_services.compressImageToHtml(image, m_limits.maxImageMessageLength)
		                         : QString();
		if (!html.isEmpty()) {
			insertHtml(html);
		}
		return;
	}

	static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]"));
	QString url;
	QString title;

	const QStringList mozillaParts =
	    decodeMimeString(source->data(QStringLiteral("text/x-moz-url"))).split(lineBreaks, Qt::KeepEmptyParts);
	if (mozillaParts.size() >= 2) {
		url = mozillaParts.at(0);
		title = mozillaParts.at(1);
		// Addresses may carry passwords; the developer log never sees them.
		qWarning("RichTextHtmlEdit: dropped link %s (%d parts)", qPrintable(QUrl(url).toString(QUrl::RemoveUserInfo)),
		         mozillaParts.size());
	}
	if (url.isEmpty()) {
		url = decodeMimeString(source->data(QStringLiteral("text/x-moz-url-data")));
	}
	if (title.isEmpty()) {
		title = decodeMimeString(source->data(QStringLiteral("text/x-moz-url-desc")));
	}
	if (url.isEmpty()) {
		QString list = decodeMimeString(source->data(kWindowsUrlMime));
		if (list.isEmpty()) {
			list = decodeMimeString(source->data(QStringLiteral("text/uri-list")));
		}
		url = list.split(lineBreaks).value(0).trimmed();
	}
	if (url.isEmpty()) {
		const QUrl plain(source->text(), QUrl::StrictMode);
		if (plain.isValid() && !plain.isRelative()) {
			url = plain.toString();
		}
	}
	if (title.isEmpty() && source->hasFormat(kWindowsFileGroupMime)) {
		const QByteArray descriptor = source->data(kWindowsFileGroupMime);
		if (descriptor.size() == kFileGroupDescriptorSize) {
			const auto *bytes = reinterpret_cast< const uchar * >(descriptor.constData());
			QString name;
			for (int at = kFileNameOffset; at + 1 < kFileGroupDescriptorSize; at += 2) {
				const quint16 unit = qFromLittleEndian< quint16 >(bytes + at);
				if (unit == 0) {
					break;
				}
				name += QChar(unit);
			}
			if (name.endsWith(QLatin1String(".url"), Qt::CaseInsensitive)) {
				name.chop(4);
			}
			title = name;
		}
	}
	if (!url.isEmpty()) {
		if (title.isEmpty()) {
			title = url;
		}
		insertHtml(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), title.toHtmlEscaped()));
		return;
	}

	const QString html = decodeMimeString(source->data(QStringLiteral("text/html")));
	if (!html.isEmpty()) {
		insertHtml(html);
		return;
	}
	QTextEdit::insertFromMimeData(source);
}

void Ui::RichTextEditorLink::setupUi(QDialog *dialog) {
	dialog->setObjectName(QStringLiteral("RichTextEditorLink"));
	dialog->resize(295, 95);
	dialog->setWindowTitle(QObject::tr("Add Link"));
	gridLayout = new QGridLayout(dialog);
	gridLayout->setObjectName(QStringLiteral("gridLayout"));
	qlUrl = new QLabel(QObject::tr("URL"), dialog);
	qlUrl->setObjectName(QStringLiteral("qlUrl"));
	qleUrl = new QLineEdit(dialog);
	qleUrl->setObjectName(QStringLiteral("qleUrl"));
	qlUrl->setBuddy(qleUrl);
	qlText = new QLabel(QObject::tr("Text"), dialog);
	qlText->setObjectName(QStringLiteral("qlText"));
	qleText = new QLineEdit(dialog);
	qleText->setObjectName(QStringLiteral("qleText"));
	qlText->setBuddy(qleText);
	buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
	buttonBox->setObjectName(QStringLiteral("buttonBox"));
	gridLayout->addWidget(qlUrl, 0, 0);
	gridLayout->addWidget(qleUrl, 0, 1);
	gridLayout->addWidget(qlText, 1, 0);
	gridLayout->addWidget(qleText, 1, 1);
	gridLayout->addWidget(buttonBox, 2, 0, 1, 2);
	QWidget::setTabOrder(qleUrl, qleText);
	QWidget::setTabOrder(qleText, buttonBox);
	QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
	QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
	QMetaObject::connectSlotsByName(dialog);
}

RichTextEditorLink::RichTextEditorLink(const QString &text, QWidget *parent) : QDialog(parent) {
	setupUi(this);
	if (!text.isEmpty()) {
		qleText->setText(text);
	}
}

QString RichTextEditorLink::text() const {
	const QUrl url(qleUrl->text(), QUrl::StrictMode);
	const QString label = qleText->text().toHtmlEscaped();
	if (!url.isValid() || url.isRelative() || label.isEmpty()) {
		return QString();
	}
	return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString().toHtmlEscaped(), label);
}

void Ui::RichTextEditor::setupUi(QTabWidget *editor) {
	editor->setObjectName(QStringLiteral("RichTextEditor"));
	editor->resize(700, 518);
	editor->setTabPosition(QTabWidget::South);

	const auto makeAction = [editor](const char *name, const QString &text, const char *icon, const char *shortcut) {
		auto *action = new QAction(text, editor);
		action->setObjectName(QLatin1String(name));
		if (icon) {
			action->setIcon(QIcon(QLatin1String(icon)));
		}
		if (shortcut) {
			action->setShortcut(QKeySequence(QLatin1String(shortcut)));
		}
		return action;
	};
	qaBold = makeAction("qaBold", QObject::tr("&Bold"), "skin:actions/format-text-bold.svg", "Ctrl+B");
	qaBold->setCheckable(true);
	qaItalic = makeAction("qaItalic", QObject::tr("&Italic"), "skin:actions/format-text-italic.svg", "Ctrl+I");
	qaItalic->setCheckable(true);
	qaItalic->setToolTip(QObject::tr("Italic"));
	qaUnderline =
	    makeAction("qaUnderline", QObject::tr("Underline"), "skin:actions/format-text-underline.svg", "Ctrl+U");
	qaUnderline->setCheckable(true);
	qaColor = makeAction("qaColor", QObject::tr("Color"), nullptr, nullptr);
	qaLink = makeAction("qaLink", QObject::tr("Insert Link"), "skin:mimetypes/text-html.svg", "Ctrl+L");
	qaImage = makeAction("qaImage", QObject::tr("Insert Image"), "skin:mimetypes/image-x-generic.svg", nullptr);

	qwRich = new QWidget();
	qwRich->setObjectName(QStringLiteral("qwRich"));
	verticalLayout_2 = new QVBoxLayout(qwRich);
	verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
	qtbToolBar = new QToolBar(qwRich);
	qtbToolBar->setObjectName(QStringLiteral("qtbToolBar"));
	verticalLayout_2->addWidget(qtbToolBar);
	qteRichText = new RichTextHtmlEdit(qwRich);
	qteRichText->setObjectName(QStringLiteral("qteRichText"));
	qteRichText->setAutoFormatting(QTextEdit::AutoAll);
	verticalLayout_2->addWidget(qteRichText);
	editor->addTab(qwRich, QObject::tr("Display"));

	qwPlain = new QWidget();
	qwPlain->setObjectName(QStringLiteral("qwPlain"));
	verticalLayout = new QVBoxLayout(qwPlain);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	qptePlainText = new QPlainTextEdit(qwPlain);
	qptePlainText->setObjectName(QStringLiteral("qptePlainText"));
	verticalLayout->addWidget(qptePlainText);
	editor->addTab(qwPlain, QObject::tr("Source Text"));

	editor->setCurrentIndex(0);
	QMetaObject::connectSlotsByName(editor);
}

RichTextEditor::RichTextEditor(QWidget *parent) : QTabWidget(parent) {
	setupUi(this);
	qtbToolBar->addAction(qaBold);
	qtbToolBar->addAction(qaItalic);
	qtbToolBar->addAction(qaUnderline);
	qtbToolBar->addAction(qaColor);
	qtbToolBar->addSeparator();
	qtbToolBar->addAction(qaLink);
	qtbToolBar->addAction(qaImage);

	connect(this, &QTabWidget::currentChanged, this, &RichTextEditor::onCurrentChanged);
	updateActions();
	qteRichText->setFocus();
	qteRichText->installEventFilter(this);
	qptePlainText->installEventFilter(this);
}

void RichTextEditor::setServerLimits(const ServerTextLimits &limits) {
	m_limits = limits;
	qteRichText->setServerLimits(limits);
}

void RichTextEditor::setServices(const RichTextServices &services) {
	m_services = services;
	qteRichText->setServices(services);
}

bool RichTextEditor::eventFilter(QObject *watched, QEvent *event) {
	if ((watched == qteRichText || watched == qptePlainText) && event->type() == QEvent::KeyPress) {
		const auto *key = static_cast< QKeyEvent * >(event);
		if ((key->key() == Qt::Key_Enter || key->key() == Qt::Key_Return) && key->modifiers() == Qt::ControlModifier) {
			emit accept();
			return true;
		}
	}
	return QTabWidget::eventFilter(watched, event);
}

void RichTextEditor::setText(const QString &text, bool readOnly) {
	const bool toolsAllowed = !readOnly && m_limits.allowHtml;
	qtbToolBar->setEnabled(toolsAllowed);
	qtbToolBar->setVisible(toolsAllowed);
	qptePlainText->setReadOnly(readOnly || !m_limits.allowHtml);
	qteRichText->setReadOnly(readOnly);
	qteRichText->setHtml(text);
	qptePlainText->setPlainText(text);
	m_modified = false;
	m_changed = false;
	m_readOnly = readOnly;
}

void RichTextEditor::setText(const QString &text) {
	setText(text, false);
}

QString RichTextEditor::text() {
	if (m_changed) {
		if (currentIndex() == 0) {
			syncSourceFromRichText();
		} else {
			qteRichText->setHtml(qptePlainText->toPlainText());
		}
		m_changed = false;
	}
	return qptePlainText->toPlainText();
}

void RichTextEditor::onCurrentChanged(int index) {
	if (!m_changed) {
		return;
	}
	if (index == 1) {
		syncSourceFromRichText();
	} else {
		qteRichText->setHtml(qptePlainText->toPlainText());
	}
	m_changed = false;
}

void RichTextEditor::syncSourceFromRichText() {
	QXmlStreamReader reader(qteRichText->toHtml());
	QString reduced;
	{
		QXmlStreamWriter writer(&reduced);
		int paragraphs = 0;
		const QMap< QString, QString > paragraphDefaults = {
		    {QStringLiteral("margin-top"), QStringLiteral("0px")},
		    {QStringLiteral("margin-bottom"), QStringLiteral("0px")},
		    {QStringLiteral("margin-left"), QStringLiteral("0px")},
		    {QStringLiteral("margin-right"), QStringLiteral("0px")},
		    {QStringLiteral("-qt-block-indent"), QStringLiteral("0")},
		    {QStringLiteral("text-indent"), QStringLiteral("0px")},
		};
		RichTextXml::convertStyleAttributes(reader, writer, paragraphs, paragraphDefaults, 0, true);
	}
	reduced = reduced.trimmed();

	bool merged = true;
	while (merged) {
		QXmlStreamReader wrapped(QStringLiteral("<unduplicate>%1</unduplicate>").arg(reduced));
		QString next;
		QXmlStreamWriter writer(&next);
		merged = RichTextXml::unduplicateTags(wrapped, writer);
		reduced = next.trimmed();
	}
	qptePlainText->setPlainText(reduced);
}

void RichTextEditor::updateColor(const QColor &color) {
	if (color == m_lastColor) {
		return;
	}
	m_lastColor = color;
	QPixmap pixmap(24, 24);
	pixmap.fill(color);
	QPainter painter(&pixmap);
	painter.setPen(color.darker(200));
	painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
	painter.end();
	qaColor->setIcon(QIcon(pixmap));
}

void RichTextEditor::updateActions() {
	qaBold->setChecked(qteRichText->fontWeight() == QFont::Bold);
	qaItalic->setChecked(qteRichText->fontItalic());
	qaUnderline->setChecked(qteRichText->fontUnderline());
	const bool coloured = qteRichText->currentCharFormat().foreground().style() != Qt::NoBrush;
	updateColor(coloured ? qteRichText->textColor() : qteRichText->palette().color(QPalette::Text));
}

void RichTextEditor::on_qaBold_triggered(bool checked) {
	qteRichText->setFontWeight(checked ? QFont::Bold : QFont::Normal);
}

void RichTextEditor::on_qaItalic_triggered(bool checked) {
	qteRichText->setFontItalic(checked);
}

void RichTextEditor::on_qaUnderline_triggered(bool checked) {
	qteRichText->setFontUnderline(checked);
}

void RichTextEditor::on_qaColor_triggered() {
	const QColor color = QColorDialog::getColor(Qt::white, nullptr, QString(), QColorDialog::ColorDialogOptions());
	if (color.isValid()) {
		qteRichText->setTextColor(color);
	}
}

void RichTextEditor::on_qaLink_triggered() {
	auto *dialog = new RichTextEditorLink(qteRichText->textCursor().selection().toPlainText(), this);
	if (dialog->exec() == QDialog::Accepted) {
		const QString html = dialog->text();
		if (!html.isEmpty()) {
			qteRichText->insertHtml(html);
		}
	}
	delete dialog;
}

void RichTextEditor::on_qaImage_triggered() {
	if (!m_services.openImageFile) {
		return;
	}
	const QImage image = m_services.openImageFile(this);
	if (image.isNull()) {
		return;
	}
	const QString html = m_services.compressImageToHtml
	                         ? m_services.compressImageToHtml(image, m_limits.maxImageMessageLength)
	                         : QString();
	if (html.isEmpty()) {
		QMessageBox::warning(this, tr("Failed to load image"),
		                     tr("Image file too large to embed in document. Please use images smaller than %1 kB.")
		                         .arg(m_limits.maxImageMessageLength / 1024),
		                     QMessageBox::Ok);
		return;
	}
	qteRichText->insertHtml(html);
}

void RichTextEditor::on_qteRichText_textChanged() {
	m_modified = true;
	m_changed = true;
	updateActions();
	if (m_limits.maxMessageLength == 0) {
		return;
	}
	syncSourceFromRichText();
	const std::optional< bool > tooLong = messageTooLong(qptePlainText->toPlainText(), m_limits);
	if (!tooLong) {
		return;
	}
	const QString tip = tr("Message is too long.");
	if (*tooLong) {
		const QPoint pointer = QCursor::pos();
		const bool inside = qteRichText->rect().contains(qteRichText->mapFromGlobal(pointer));
		QToolTip::showText(inside ? pointer : qteRichText->mapToGlobal(qteRichText->rect().center()), tip, qteRichText);
	} else if (QToolTip::isVisible() && QToolTip::text() == tip) {
		QToolTip::hideText();
	}
}

void RichTextEditor::on_qptePlainText_textChanged() {
	m_modified = true;
	m_changed = true;
}

void RichTextEditor::on_qteRichText_cursorPositionChanged() {
	updateActions();
}

void RichTextEditor::on_qteRichText_currentCharFormatChanged() {
	updateActions();
}

#include "moc_RichTextEditor.cpp"
