/*
 * Tests the rich text editor and the helpers around it, mostly as tables looped over or run as
 * gtest parameter suites. The sections cover: reducing the rich tab's HTML into the source tab
 * through syncSourceFromRichText and the RichTextXml passes; messageTooLong against
 * ServerTextLimits; the widget's keys, read-only rules, tab syncing, over-limit tooltip and
 * toolbar; the link dialog; pasting through insertFromMimeData with decodeMimeString; elision and
 * image format sniffing; and the TextMessage dialog. Failing checks stream the case's name or
 * input so that the failing row can be found.
 */
#include "ui/log/RichTextEditor.h"
#include "ui/log/TextMessage.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolTip>

#include <gtest/gtest.h>

namespace {

// Converts to std::string so EXPECT_EQ can compare against char literals and print both sides
// readably on failure.
std::string str(const QString &s) {
	return s.toStdString();
}

// --- Reduction of the rich tab into the source tab -------------------------------------------

struct ReductionCase {
	// Printed with each failure and turned into the instance name by the generator at the end of
	// the suite.
	const char *name;
	/// HTML loaded into the rich tab; with `typed`, plain text typed there (a line feed is Enter).
	const char *input;
	// Expected text of the source tab after the sync.
	const char *source;
	bool typed = false;
};

class ReductionTable : public ::testing::TestWithParam< ReductionCase > {};

TEST_P(ReductionTable, ReducesTheExportToTheSentHtml) {
	RichTextEditor editor;
	// Typed input goes through the cursor, so each line feed starts a new block, as Enter would.
	// Other input is parsed as HTML.
	if (GetParam().typed) {
		editor.qteRichText->textCursor().insertText(QString::fromUtf8(GetParam().input));
	} else {
		editor.qteRichText->setHtml(QString::fromUtf8(GetParam().input));
	}
	// Called directly because no tab switch happens here to trigger the sync.
	editor.syncSourceFromRichText();
	EXPECT_EQ(str(editor.qptePlainText->toPlainText()), GetParam().source) << GetParam().name;
}

// The table shows the reduction's rules. The first paragraph stays unwrapped and later ones get p
// tags ("one\ntwo" gives "one\n<p>two</p>"). An empty paragraph keeps Qt's empty-paragraph style
// and a br. Paragraph margins from HTML survive. Bold carrying a colour is split into b around a
// span. Two adjacent bold runs become one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReductionTable,
    ::testing::Values(
        ReductionCase{"plain", "hello", "hello"}, ReductionCase{"two paragraphs", "one\ntwo", "one\n<p>two</p>", true},
        ReductionCase{"leading empty line", "\nx", "<p>x</p>", true},
        ReductionCase{"empty paragraph later", "a\n\nb", "a\n<p style=\"-qt-paragraph-type:empty\"><br/></p>\n<p>b</p>",
                      true},
        ReductionCase{"html paragraph margins stay", "<p>one</p><p>two</p>",
                      "one\n<p style=\"margin-bottom:12px; margin-top:12px\">two</p>"},
        ReductionCase{"bold italic", "<b><i>word</i></b>", "<b><i>word</i></b>"},
        ReductionCase{"underline", "<u>u</u>", "<u>u</u>"},
        ReductionCase{"colour", "<span style=\"color:#ff0000\">red</span>", "<span style=\"color:#ff0000\">red</span>"},
        ReductionCase{"bold and colour", "<b style=\"color:#ff0000\">x</b>",
                      "<b><span style=\"color:#ff0000\">x</span></b>"},
        ReductionCase{"link", "<a href=\"http://example.org/\">site</a>", "<a href=\"http://example.org/\">site</a>"},
        ReductionCase{"escaped text", "a &lt;b&gt; &amp; c", "a &lt;b&gt; &amp; c"},
        ReductionCase{"adjacent bold merged", "<b>a</b><b>b</b>", "<b>ab</b>"}),
    [](const ::testing::TestParamInfo< ReductionCase > &info) {
	    // gtest allows only letters, digits and underscores in parameter names, so "bold italic"
	    // becomes "bold_italic".
	    std::string name = info.param.name;
	    for (char &c : name) {
		    if (!isalnum(static_cast< unsigned char >(c))) {
			    c = '_';
		    }
	    }
	    return name;
    });

struct MergeCase {
	const char *input;
	const char *output;
	bool changed;
};

class MergeTable : public ::testing::TestWithParam< MergeCase > {};

TEST_P(MergeTable, MergesAdjacentEqualInlineElements) {
	// Wrapping the input in one root element lets the reader accept several sibling elements as a
	// single document.
	QXmlStreamReader reader(QStringLiteral("<unduplicate>%1</unduplicate>").arg(QString::fromUtf8(GetParam().input)));
	QString out;
	QXmlStreamWriter writer(&out);
	// Returns whether anything merged. Only equal elements with nothing between them merge: a
	// space blocks it, span never merges, and links merge only with the same href. The nested case
	// merges the outer b once and leaves two i siblings.
	EXPECT_EQ(RichTextXml::unduplicateTags(reader, writer), GetParam().changed) << GetParam().input;
	EXPECT_EQ(str(out), GetParam().output) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTable,
    ::testing::Values(MergeCase{"<b>a</b><b>b</b>", "<b>ab</b>", true},
                      MergeCase{"<b>a</b><b>b</b><b>c</b>", "<b>abc</b>", true},
                      MergeCase{"<b>a</b> <b>b</b>", "<b>a</b> <b>b</b>", false},
                      MergeCase{"<span>a</span><span>b</span>", "<span>a</span><span>b</span>", false},
                      MergeCase{"<a href=\"x\">a</a><a href=\"y\">b</a>", "<a href=\"x\">a</a><a href=\"y\">b</a>",
                                false},
                      MergeCase{"<a href=\"x\">a</a><a href=\"x\">b</a>", "<a href=\"x\">ab</a>", true},
                      MergeCase{"<b><i>x</i></b><b><i>y</i></b>", "<b><i>x</i><i>y</i></b>", true},
                      MergeCase{"<i>x</i><i>y</i>", "<i>xy</i>", true}, MergeCase{"plain", "plain", false}));

// The editor repeats the merge pass until nothing changes: the first pass yields
// <b><i>x</i><i>y</i></b>, as in MergeTable, and the second joins the i elements.
TEST(RichTextReduction, NestedMarkupIsMergedUntilNothingChanges) {
	RichTextEditor editor;
	editor.qteRichText->setHtml(QStringLiteral("<b><i>x</i></b><b><i>y</i></b>"));
	editor.syncSourceFromRichText();
	EXPECT_EQ(str(editor.qptePlainText->toPlainText()), "<b><i>xy</i></b>");
}

TEST(RichTextReduction, BrokenInputEndsTheReductionWithoutCrashing) {
	// The p closes while the span is still open, so the reader stops with an error. The call must
	// simply return.
	QXmlStreamReader reader(QStringLiteral("<html><body><p>a<span style=\"font-weight:600\">b</p>"));
	QString out;
	QXmlStreamWriter writer(&out);
	int paragraphs = 0;
	RichTextXml::convertStyleAttributes(reader, writer, paragraphs, {}, 0, true);
	EXPECT_TRUE(reader.hasError());

	QString deep;
	// A hundred thousand open div elements. The call has to return with the reader's error instead
	// of recursing once per level.
	for (int i = 0; i < 100000; ++i) {
		deep += QStringLiteral("<div>");
	}
	QXmlStreamReader deepReader(QStringLiteral("<html><body>%1</body></html>").arg(deep));
	QString deepOut;
	QXmlStreamWriter deepWriter(&deepOut);
	paragraphs = 0;
	RichTextXml::convertStyleAttributes(deepReader, deepWriter, paragraphs, {}, 0, true);
	EXPECT_TRUE(deepReader.hasError()); // never closed; the nesting itself costs no stack
}

// --- Length check ----------------------------------------------------------------------------

TEST(MessageLength, ImageDataCountsOnlyAgainstTheImageLimit) {
	// The image element carries 19000 base64 characters; withImage adds 950 plain characters in
	// front.
	const QString image = QStringLiteral("<img src=\"data:image/png;base64,%1\" alt=\"x\"/>").arg(QString(19000, 'A'));
	const QString withImage = QString(950, 'a') + image;
	struct Case {
		QString source;
		ServerTextLimits limits;
		std::optional< bool > tooLong;
	};
	// Limits are HTML allowed, text limit and image limit. The text limit is inclusive: 5000
	// passes and 5001 fails. Image data counts only against the image limit, so 950 characters
	// plus the image pass. A limit of 0 means no limit, as the 9000-character and image-limit-0
	// rows show. Unparseable markup under both limits gives no answer, nullopt.
	const std::vector< Case > cases = {
	    {QString(5000, 'a'), {true, 5000, 131072}, false},
	    {QString(5001, 'a'), {true, 5000, 131072}, true},
	    {withImage, {true, 5000, 131072}, false},
	    {QString(200000, 'a'), {true, 5000, 131072}, true},
	    {withImage, {true, 5000, 0}, false},
	    {QString(6000, 'a') + image, {true, 5000, 0}, true},
	    {QString(9000, 'a'), {true, 0, 131072}, false},
	    {QStringLiteral("<b>") + QString(6000, 'a'), {true, 5000, 131072}, std::nullopt},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(messageTooLong(c.source, c.limits), c.tooLong) << c.source.size();
	}
}

TEST(MessageLength, A200000CharacterMessageIsReportedWithoutParsing) {
	// Not well-formed: measured without images it would give no answer, so the image limit decided.
	const QString source = QStringLiteral("<b>") + QString(200000, 'a');
	// 200000 characters exceed the 131072 image limit even counting everything, so no parse is
	// needed.
	EXPECT_EQ(messageTooLong(source, {true, 5000, 131072}), true);
}

// --- The editor widget -----------------------------------------------------------------------

bool sendKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers) {
	// A synthetic key press delivered straight to the widget; the return value tells whether the
	// widget accepted it.
	QKeyEvent event(QEvent::KeyPress, key, modifiers);
	QApplication::sendEvent(target, &event);
	return event.isAccepted();
}

// Ctrl with Return or Enter accepts in either tab. Adding Shift or the keypad modifier, or using
// no modifier, must not, so the count stays at 2.
TEST(RichTextEditorWidget, ControlEnterInEitherTabAccepts) {
	RichTextEditor editor;
	QSignalSpy accepted(&editor, &RichTextEditor::accept);
	sendKey(editor.qteRichText, Qt::Key_Return, Qt::ControlModifier);
	sendKey(editor.qptePlainText, Qt::Key_Enter, Qt::ControlModifier);
	EXPECT_EQ(accepted.count(), 2);
	sendKey(editor.qteRichText, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
	sendKey(editor.qptePlainText, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
	sendKey(editor.qptePlainText, Qt::Key_Return, Qt::NoModifier);
	EXPECT_EQ(accepted.count(), 2);
}

// Rows: with HTML allowed and the editor writable, the toolbar shows and both tabs are editable.
// Read-only hides the toolbar and locks both tabs. Without HTML, only the source tab is locked and
// the toolbar is hidden. In every row, setText stores the source unchanged and leaves the editor
// unmodified.
TEST(RichTextEditorWidget, SetTextFollowsReadOnlyAndTheServersHtmlRule) {
	struct Case {
		bool allowHtml;
		bool readOnly;
		bool toolBar;
		bool sourceReadOnly;
		bool richReadOnly;
	};
	for (const Case &c : {Case{true, false, true, false, false}, Case{true, true, false, true, true},
	                      Case{false, false, false, true, false}}) {
		RichTextEditor editor;
		editor.setServerLimits({c.allowHtml, 5000, 131072});
		editor.setText(QStringLiteral("<b>hi</b>"), c.readOnly);
		EXPECT_EQ(editor.qtbToolBar->isEnabled(), c.toolBar);
		EXPECT_EQ(editor.qtbToolBar->isVisibleTo(&editor), c.toolBar);
		EXPECT_EQ(editor.qptePlainText->isReadOnly(), c.sourceReadOnly);
		EXPECT_EQ(editor.qteRichText->isReadOnly(), c.richReadOnly);
		EXPECT_FALSE(editor.isModified());
		EXPECT_EQ(str(editor.qptePlainText->toPlainText()), "<b>hi</b>");
	}
}

// Index 0 is the rich tab and 1 the source tab. A format applied in the rich tab appears as markup
// when the source tab is shown.
TEST(RichTextEditorWidget, TabsAreBroughtIntoStepWhenSwitchedOrRead) {
	RichTextEditor editor;
	editor.setText(QStringLiteral("start"));
	editor.qteRichText->selectAll();
	editor.qteRichText->setFontWeight(QFont::Bold);
	EXPECT_TRUE(editor.isModified());
	editor.setCurrentIndex(1);
	EXPECT_EQ(str(editor.qptePlainText->toPlainText()), "<b>start</b>");

	editor.qptePlainText->setPlainText(QStringLiteral("<i>source</i>"));
	editor.setCurrentIndex(0);
	EXPECT_EQ(str(editor.qteRichText->toPlainText()), "source");
	EXPECT_TRUE(editor.qteRichText->fontItalic() || editor.text().contains(QLatin1String("<i>")));

	// The source is set again while the source tab is current, so only the text() call can bring
	// the rich tab in step with it.
	editor.qptePlainText->setPlainText(QStringLiteral("<u>read</u>"));
	editor.setCurrentIndex(1);
	editor.qptePlainText->setPlainText(QStringLiteral("<u>read</u>"));
	EXPECT_EQ(str(editor.text()), "<u>read</u>");
	EXPECT_EQ(str(editor.qteRichText->toPlainText()), "read");
}

// With a text limit of 10, typing 13 characters shows the tooltip at once, and the source tab
// follows each keystroke.
TEST(RichTextEditorWidget, TypingOverTheLimitShowsTheToolTipAndShorteningHidesIt) {
	RichTextEditor editor;
	editor.setServerLimits({true, 10, 131072});
	editor.show();
	QTextCursor cursor = editor.qteRichText->textCursor();
	cursor.insertText(QStringLiteral("0123456789abc"));
	EXPECT_TRUE(QToolTip::isVisible());
	EXPECT_EQ(str(QToolTip::text()), "Message is too long.");
	EXPECT_EQ(str(editor.qptePlainText->toPlainText()), "0123456789abc"); // kept in step while typing
	for (int i = 0; i < 3; ++i) {
		cursor.deletePreviousChar();
	}
	// Three deletions leave 10 characters, within the inclusive limit. qWaitFor runs the event
	// loop for up to 3000 ms until the tooltip has gone.
	EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
	EXPECT_TRUE(editor.isModified());
}

TEST(RichTextEditorWidget, ToolBarMirrorsTheFormatAtTheCursor) {
	RichTextEditor editor;
	editor.qteRichText->setHtml(QStringLiteral("<b><i><u>x</u></i></b>"));
	// At the end of the document the cursor takes the format of the character before it, the bold,
	// italic and underlined x.
	editor.qteRichText->moveCursor(QTextCursor::End);
	editor.updateActions();
	EXPECT_TRUE(editor.qaBold->isChecked());
	EXPECT_TRUE(editor.qaItalic->isChecked());
	EXPECT_TRUE(editor.qaUnderline->isChecked());
	// Unchecking bold changes the format at the cursor, and the next updateActions reads it back
	// as not bold.
	editor.on_qaBold_triggered(false);
	editor.updateActions();
	EXPECT_FALSE(editor.qaBold->isChecked());
}

// text() builds the anchor only for an absolute URL with no space and a non-empty text. Both href
// and text are escaped (& becomes &amp;, < becomes &lt;), and any other input gives an empty
// string.
TEST(RichTextEditorLinkDialog, OnlyAbsoluteUrlsWithTextMakeALink) {
	struct Case {
		const char *url;
		const char *text;
		const char *html;
	};
	for (const Case &c :
	     {Case{"https://example.org/a?b=1&c=2", "Site <1>",
	           "<a href=\"https://example.org/a?b=1&amp;c=2\">Site &lt;1&gt;</a>"},
	      Case{"example.org", "x", ""}, Case{"https://example.org", "", ""}, Case{"http://exa mple.org", "x", ""}}) {
		RichTextEditorLink dialog(QString::fromUtf8(c.text));
		dialog.qleUrl->setText(QString::fromUtf8(c.url));
		EXPECT_EQ(str(dialog.text()), c.html) << c.url;
	}
	// The constructor's argument fills the text field, so a selection becomes the link's text.
	RichTextEditorLink preset(QStringLiteral("selected"));
	EXPECT_EQ(str(preset.qleText->text()), "selected");
}

// --- Paste and drop --------------------------------------------------------------------------

QByteArray utf16(const QString &text, bool terminate = true) {
	// Little-endian UTF-16 bytes, ending in two zero bytes unless terminate is false. For example,
	// "ab" gives 61 00 62 00 00 00.
	QByteArray bytes;
	for (QChar c : text) {
		char unit[2];
		qToLittleEndian< quint16 >(c.unicode(), unit);
		bytes.append(unit, 2);
	}
	if (terminate) {
		bytes.append(2, '\0');
	}
	return bytes;
}

// A zeroed buffer with the count 1 in its first four bytes and the unterminated UTF-16 name from
// byte 76, cut to what fits. A 300-character name gives 600 bytes, cut to 520.
QByteArray fileGroupDescriptor(const QString &name, int size = 596) {
	QByteArray bytes(size, '\0');
	qToLittleEndian< quint32 >(1, bytes.data());
	const QByteArray encoded = utf16(name, false);
	bytes.replace(76, std::min(encoded.size(), size - 76), encoded.left(size - 76));
	return bytes;
}

struct Anchor {
	QString href;
	QString text;
};

// Walks every block's fragments and returns the first anchor's href and text. Without any anchor
// it returns an empty pair, which the no-link case expects.
Anchor firstAnchor(QTextDocument *document) {
	for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
		for (auto it = block.begin(); !it.atEnd(); ++it) {
			const QTextFragment fragment = it.fragment();
			if (fragment.charFormat().isAnchor()) {
				return {fragment.charFormat().anchorHref(), fragment.text()};
			}
		}
	}
	return {};
}

// A moz URL is the address, a line feed, then the title. A file group name loses its .URL ending
// to become the text. A descriptor of another size is ignored, so the address is used as text.
// From a URI list, only the first line is used, with its leading spaces trimmed.
TEST(RichTextPaste, EveryLinkShapeBecomesALink) {
	const QString windowsUrl = QStringLiteral("application/x-qt-windows-mime;value=\"UniformResourceLocatorW\"");
	const QString fileGroup = QStringLiteral("application/x-qt-windows-mime;value=\"FileGroupDescriptorW\"");
	struct Case {
		const char *name;
		std::function< void(QMimeData &) > fill;
		const char *href;
		const char *text;
	};
	const std::vector< Case > cases = {
	    {"moz url with title",
	     [](QMimeData &d) { d.setData("text/x-moz-url", utf16(QStringLiteral("https://a.example/\nA title"))); },
	     "https://a.example/", "A title"},
	    {"moz url data and description",
	     [](QMimeData &d) {
		     d.setData("text/x-moz-url-data", "https://b.example/");
		     d.setData("text/x-moz-url-desc", utf16(QStringLiteral("B <desc>")));
	     },
	     "https://b.example/", "B <desc>"},
	    {"windows shortcut file",
	     [&](QMimeData &d) {
		     d.setData(windowsUrl, utf16(QStringLiteral("https://c.example/")));
		     d.setData(fileGroup, fileGroupDescriptor(QStringLiteral("Shortcut.URL")));
	     },
	     "https://c.example/", "Shortcut"},
	    {"file group of another size is ignored",
	     [&](QMimeData &d) {
		     d.setData(windowsUrl, utf16(QStringLiteral("https://d.example/")));
		     d.setData(fileGroup, fileGroupDescriptor(QStringLiteral("Other.url"), 600));
	     },
	     "https://d.example/", "https://d.example/"},
	    {"file name filling the whole descriptor",
	     [&](QMimeData &d) {
		     d.setData(windowsUrl, utf16(QStringLiteral("https://e.example/")));
		     d.setData(fileGroup, fileGroupDescriptor(QString(300, 'n')));
	     },
	     "https://e.example/", nullptr},
	    {"uri list",
	     [](QMimeData &d) { d.setData("text/uri-list", "  https://f.example/x\r\nhttps://g.example/\r\n"); },
	     "https://f.example/x", "https://f.example/x"},
	    {"plain text address", [](QMimeData &d) { d.setText(QStringLiteral("https://h.example/?q=1")); },
	     "https://h.example/?q=1", "https://h.example/?q=1"},
	    {"markup in address and title stays text",
	     [](QMimeData &d) {
		     d.setData("text/x-moz-url", utf16(QStringLiteral("https://i.example/\"><b>x\n<i>t</i>")));
	     },
	     "https://i.example/\"><b>x", "<i>t</i>"},
	    {"plain text that is no address is no link", [](QMimeData &d) { d.setText(QStringLiteral("just text")); }, "",
	     ""},
	};
	for (const Case &c : cases) {
		RichTextEditor editor;
		QMimeData data;
		c.fill(data);
		// A QTextEdit's paste and drop both hand their data to insertFromMimeData, so one direct
		// call covers both.
		editor.qteRichText->insertFromMimeData(&data);
		const Anchor anchor = firstAnchor(editor.qteRichText->document());
		EXPECT_EQ(str(anchor.href), c.href) << c.name;
		if (c.text) {
			EXPECT_EQ(str(anchor.text), c.text) << c.name;
		} else {
			// The name filled the descriptor without a terminator, so its text is all (596 - 76) /
			// 2 = 260 code units the descriptor holds.
			EXPECT_EQ(anchor.text.size(), (596 - 76) / 2) << c.name;
		}
	}
}

// compressImageToHtml receives the server's image limit and returns HTML, or an empty string when
// the image will not fit. Here that means anything wider than 10 pixels.
TEST(RichTextPaste, HtmlImagesAndPlainTextFollowTheirOwnRules) {
	RichTextEditor editor;
	unsigned int askedLimit = 0;
	RichTextServices services;
	services.compressImageToHtml = [&askedLimit](const QImage &image, unsigned int limit) {
		askedLimit = limit;
		return image.width() > 10 ? QString() : QStringLiteral("<b>image</b>");
	};
	editor.setServices(services);
	editor.setServerLimits({true, 5000, 2048});

	QMimeData image;
	image.setImageData(QImage(4, 4, QImage::Format_RGB32));
	image.setText(QStringLiteral("ignored"));
	// Image data wins over the text in the same data: the text "ignored" never appears.
	editor.qteRichText->insertFromMimeData(&image);
	EXPECT_EQ(askedLimit, 2048u);
	EXPECT_EQ(str(editor.text()), "<b>image</b>");

	// Clears the editor so the failed paste below can be seen to insert nothing.
	editor.setText(QString());
	QMimeData tooLarge;
	tooLarge.setImageData(QImage(40, 40, QImage::Format_RGB32));
	tooLarge.setText(QStringLiteral("ignored"));
	// An empty result from the service inserts nothing at all, and the text is not used instead.
	editor.qteRichText->insertFromMimeData(&tooLarge);
	EXPECT_TRUE(editor.qteRichText->toPlainText().isEmpty());

	QMimeData html;
	html.setHtml(QStringLiteral("<i>styled</i>"));
	html.setText(QStringLiteral("styled"));
	editor.qteRichText->insertFromMimeData(&html);
	EXPECT_EQ(str(editor.text()), "<i>styled</i>");

	RichTextEditor plain;
	QMimeData text;
	text.setText(QStringLiteral("just words"));
	plain.qteRichText->insertFromMimeData(&text);
	EXPECT_EQ(str(plain.text()), "just words");
}

TEST(RichTextPaste, PastedHtmlLoadsNoLocalFiles) {
	QTemporaryDir dir;
	const QString path = dir.filePath(QStringLiteral("secret.png"));
	ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(path));
	RichTextEditor editor;
	QMimeData html;
	html.setHtml(QStringLiteral("<img src=\"%1\"/>").arg(QUrl::fromLocalFile(path).toString()));
	// The document asked for the file's image gets at most a one-pixel placeholder, never the 4 by
	// 4 picture on disk.
	editor.qteRichText->insertFromMimeData(&html);
	const QVariant resource =
	    editor.qteRichText->document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(path));
	// At most the placeholder dot stands in for it: the file itself is never read.
	EXPECT_NE(resource.value< QImage >().size(), QSize(4, 4));
	EXPECT_LE(resource.value< QImage >().width(), 1);
}

TEST(MimeStrings, DecodeUtf16AndUtf8) {
	struct Case {
		QByteArray data;
		QString text;
	};
	// Trailing zero bytes are dropped, and UTF-16 is recognised by its zero high bytes. "odd" is
	// three bytes, so it cannot be UTF-16 and is read as 8-bit. Bytes that are not UTF-16 decode
	// as UTF-8.
	const std::vector< Case > cases = {
	    {QByteArray(), QString()},
	    {utf16(QStringLiteral("https://x/")), QStringLiteral("https://x/")},
	    {utf16(QStringLiteral("ab")) + QByteArray(4, '\0'), QStringLiteral("ab")},
	    {QByteArray("plain\0\0", 7), QStringLiteral("plain")},
	    {QByteArray("odd"), QStringLiteral("odd")},
	    {QByteArray("\xc3\xa4rger"), QString::fromUtf8("\xc3\xa4rger")},
	    // A first unit outside 1..126 is not taken for UTF-16.
	    {utf16(QStringLiteral("\x7f!")), QString::fromUtf8("\x7f\0!", 3)},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(decodeMimeString(c.data)), str(c.text)) << c.data.toHex().toStdString();
	}
}

// --- Elision and image formats ---------------------------------------------------------------

TEST(RichTextElide, NarrowDocumentsStayAndLongWordsEndWithAnEllipsis) {
	QTextDocument narrow;
	narrow.setPlainText(QStringLiteral("ok"));
	// A document already within the width stays as it is.
	richTextElideToWidth(&narrow, 1000);
	EXPECT_EQ(str(narrow.toPlainText()), "ok");

	QTextDocument wide;
	wide.setPlainText(QString(300, 'w'));
	// 300 characters are cut until the laid-out width, with the ellipsis (U+2026), fits 120
	// pixels, allowing one pixel of rounding.
	richTextElideToWidth(&wide, 120);
	EXPECT_TRUE(wide.toPlainText().endsWith(QChar(0x2026)));
	EXPECT_LT(wide.toPlainText().size(), 300);
	EXPECT_LE(wide.idealWidth(), 120 + 1);

	// A name of 100,000 characters is cut in one pass (deleting a character at a time and laying
	// the rest out again took minutes).
	QTextDocument huge;
	huge.setHtml(QStringLiteral("<b>") + QString(100000, 'n') + QStringLiteral("</b> and more"));
	richTextElideToWidth(&huge, 200);
	EXPECT_TRUE(huge.toPlainText().endsWith(QChar(0x2026)));
	EXPECT_LE(huge.idealWidth(), 200 + 1);
	// The lower bound checks that the single cut did not remove far more than it needed to.
	EXPECT_GT(huge.idealWidth(), 150);

	QTextDocument tiny;
	tiny.setPlainText(QStringLiteral("abc"));
	richTextElideToWidth(&tiny, 1); // the ellipsis alone is wider: nothing is removed
	EXPECT_EQ(str(tiny.toPlainText()), "abc\xe2\x80\xa6");
}

QByteArray encoded(const char *format) {
	// A 6 by 6 red image encoded in memory in the given format, for the format check below.
	QImage image(6, 6, QImage::Format_RGB32);
	image.fill(Qt::red);
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, format);
	return bytes;
}

TEST(RichTextImageFormat, AcceptsPngJpegAndGifOnly) {
	// The smallest GIF: header, screen, one-entry colour table, one 1x1 image, trailer.
	const QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff2c000000000100010000020244"
	                                           "01003b");
	const QByteArray webp = QByteArray::fromHex("524946461a000000574542505650384c0d0000002f0000001007101111888808");
	struct Case {
		QByteArray data;
		bool supported;
		const char *format;
	};
	// PNG, JPEG and GIF are accepted and report png, jpeg and gif. The BMP, WebP, text and empty
	// cases are rejected.
	const std::vector< Case > cases = {
	    {encoded("PNG"), true, "png"},
	    {encoded("JPG"), true, "jpeg"},
	    {gif, true, "gif"},
	    {encoded("BMP"), false, ""},
	    {webp, false, ""},
	    {QByteArray("not an image"), false, ""},
	    {QByteArray(), false, ""},
	};
	for (const Case &c : cases) {
		// isSupportedFormat sets the format name only when it recognises the data, so "unchanged"
		// must survive every rejected case.
		QByteArray format("unchanged");
		EXPECT_EQ(RichTextImage::isSupportedFormat(c.data, format), c.supported)
		    << c.data.left(8).toHex().toStdString();
		EXPECT_EQ(format.toStdString(), c.supported ? std::string(c.format) : std::string("unchanged"));
	}
}

// --- Text message dialog ---------------------------------------------------------------------

TEST(TextMessageDialog, ControlEnterInEitherTabAcceptsLikeOk) {
	for (int tab = 0; tab < 2; ++tab) {
		// The third argument makes the message go to a channel. The second argument is the window
		// title.
		TextMessage dialog(nullptr, QStringLiteral("To Root"), true);
		EXPECT_EQ(str(dialog.windowTitle()), "To Root");
		// open() shows the dialog without blocking, so the key press can be sent and result() read
		// afterwards.
		dialog.open();
		dialog.rteMessage->setCurrentIndex(tab);
		QWidget *target = tab == 0 ? static_cast< QWidget * >(dialog.rteMessage->qteRichText)
		                           : static_cast< QWidget * >(dialog.rteMessage->qptePlainText);
		// Ctrl+Return in either tab must accept the dialog and close it, as OK does.
		sendKey(target, Qt::Key_Return, Qt::ControlModifier);
		EXPECT_EQ(dialog.result(), QDialog::Accepted) << tab;
		EXPECT_FALSE(dialog.isVisible());
	}
}

TEST(TextMessageDialog, SubchannelOptionOnlyForChannels) {
	// Messages to a user hide the subchannel checkbox and never report treeMessage.
	TextMessage toUser(nullptr, QStringLiteral("To someone"), false);
	EXPECT_TRUE(toUser.qcbTreeMessage->isHidden());
	EXPECT_FALSE(toUser.treeMessage);

	TextMessage toChannel(nullptr, QStringLiteral("To Root"), true);
	EXPECT_FALSE(toChannel.qcbTreeMessage->isHidden());
	// treeMessage follows the checkbox each time it changes.
	toChannel.qcbTreeMessage->setChecked(true);
	EXPECT_TRUE(toChannel.treeMessage);
	toChannel.qcbTreeMessage->setChecked(false);
	EXPECT_FALSE(toChannel.treeMessage);
	EXPECT_EQ(str(toChannel.rteMessage->accessibleName()), "Message");
}

} // namespace
