/*
 * Tests for the chat input field. They cover the Enter and paste shortcuts, keys turned into
 * signals, sent-message history, name completion, images sent through a replaceable compression
 * service, the placeholder text, and height that follows the text. The fixture focuses the bar,
 * spies on its send, plain-send and image signals, and drains deferred log messages before and
 * after each test, so loggedTexts sees only what that test produced.
 */
#include "ui/log/ChatbarTextEdit.h"

#include "core/LogDispatch.h"

#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QClipboard>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace {

// Makes the protected canInsertFromMimeData callable from a test.
class TestBar : public ChatbarTextEdit {
public:
	using ChatbarTextEdit::canInsertFromMimeData;
};

class ChatbarTest : public ::testing::Test {
protected:
	void SetUp() override {
		// A focus-in event removes the placeholder and leaves the bar empty, so typed text does
		// not mix with it.
		LogDispatch::takeDeferred();
		QFocusEvent focusIn(QEvent::FocusIn);
		QApplication::sendEvent(&bar, &focusIn);
	}
	void TearDown() override { LogDispatch::takeDeferred(); }

	/// A whole key stroke: modifiers pressed, the key pressed and released, modifiers released.
	void press(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
		QTest::keyClick(&bar, code, modifiers);
	}

	// Replaces the text and presses Return, which sends it and records it in history.
	void send(const QString &text) {
		bar.setPlainText(text);
		press(Qt::Key_Return);
	}

	// Taking the deferred messages also clears them; only their console text is returned.
	static QStringList loggedTexts() {
		QStringList texts;
		for (const LogDispatch::DeferredLogMessage &message : LogDispatch::takeDeferred()) {
			texts << message.console;
		}
		return texts;
	}

	TestBar bar;
	QSignalSpy entered{&bar, &ChatbarTextEdit::entered};
	QSignalSpy ctrlEntered{&bar, &ChatbarTextEdit::ctrlEnterPressed};
	QSignalSpy images{&bar, &ChatbarTextEdit::pastedImage};
};

// Enter sends the text as typed, markdown marks included, through entered. Ctrl+Enter on the
// keypad sends through ctrlEnterPressed. Both go into history, newest first.
TEST_F(ChatbarTest, EnterSendsAsMarkdownAndCtrlEnterAsPlainText) {
	QTest::keyClicks(&bar, QStringLiteral("hi *there*"));
	press(Qt::Key_Return);
	ASSERT_EQ(entered.count(), 1);
	EXPECT_EQ(entered.at(0).at(0).toString(), QStringLiteral("hi *there*"));

	bar.setPlainText(QStringLiteral("plain"));
	press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
	ASSERT_EQ(ctrlEntered.count(), 1);
	EXPECT_EQ(ctrlEntered.at(0).at(0).toString(), QStringLiteral("plain"));
	EXPECT_EQ(bar.historyEntries(), QStringList({QStringLiteral("plain"), QStringLiteral("hi *there*")}));
}

// Enter on an empty bar neither sends nor records anything. Shift+Return inserts a newline instead
// of sending.
TEST_F(ChatbarTest, EnterInAnEmptyBarSendsNothingAndShiftEnterBreaksTheLine) {
	press(Qt::Key_Return);
	EXPECT_EQ(entered.count(), 0);
	EXPECT_TRUE(bar.historyEntries().isEmpty());

	QTest::keyClicks(&bar, QStringLiteral("a"));
	press(Qt::Key_Return, Qt::ShiftModifier);
	QTest::keyClicks(&bar, QStringLiteral("b"));
	EXPECT_EQ(entered.count(), 0);
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("a\nb"));
}

TEST_F(ChatbarTest, CtrlEnterAfterCtrlVInTheSameControlPressSendsAsMarkdown) {
	QApplication::clipboard()->setText(QStringLiteral("pasted"));
	// Control stays down from the paste to the Enter.
	QTest::keyPress(&bar, Qt::Key_V, Qt::ControlModifier);
	QTest::keyRelease(&bar, Qt::Key_V, Qt::NoModifier);
	QTest::keyPress(&bar, Qt::Key_Return, Qt::ControlModifier);
	ASSERT_EQ(entered.count(), 1);
	EXPECT_EQ(entered.at(0).at(0).toString(), QStringLiteral("pasted"));
	EXPECT_EQ(ctrlEntered.count(), 0);
	// Releasing Control ends the held press before the second part starts.
	QTest::keyRelease(&bar, Qt::Key_Control, Qt::NoModifier);

	// Releasing Control in between ends it: the text goes as plain text.
	bar.clear();
	// Each keyClick is a full stroke, so Control goes up between the paste and the Enter.
	QTest::keyClick(&bar, Qt::Key_V, Qt::ControlModifier);
	QTest::keyClick(&bar, Qt::Key_Return, Qt::ControlModifier);
	ASSERT_EQ(ctrlEntered.count(), 1);
	EXPECT_EQ(ctrlEntered.at(0).at(0).toString(), QStringLiteral("pasted"));
}

// Tab, Backtab and Ctrl+Space become signals and add no text. A shortcut override for Ctrl+B is
// left unaccepted, so the application's shortcut keeps priority.
TEST_F(ChatbarTest, KeysThatBecomeSignalsAreConsumed) {
	QSignalSpy tab(&bar, &ChatbarTextEdit::tabPressed);
	QSignalSpy backtab(&bar, &ChatbarTextEdit::backtabPressed);
	QSignalSpy ctrlSpace(&bar, &ChatbarTextEdit::ctrlSpacePressed);
	press(Qt::Key_Tab);
	press(Qt::Key_Backtab, Qt::ShiftModifier);
	press(Qt::Key_Space, Qt::ControlModifier);
	press(Qt::Key_Space);
	EXPECT_EQ(tab.count(), 1);
	EXPECT_EQ(backtab.count(), 1);
	EXPECT_EQ(ctrlSpace.count(), 1);
	EXPECT_EQ(bar.toPlainText(), QStringLiteral(" ")); // only the plain space went to the text

	QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_B, Qt::ControlModifier);
	EXPECT_FALSE(QApplication::sendEvent(&bar, &override));
	EXPECT_FALSE(override.isAccepted());
}

// Sending 51 messages leaves 50 entries, newest first, so 0 has dropped out. Ctrl+Up from a draft
// shows the newest entry and stops at the oldest. Ctrl+Down walks back past the newest to the
// saved draft and stays there.
TEST_F(ChatbarTest, HistoryKeepsFiftyAndBrowsesBackToTheDraft) {
	for (int i = 0; i < 51; ++i) {
		send(QString::number(i));
	}
	ASSERT_EQ(bar.historyEntries().size(), ChatbarTextEdit::maxHistory);
	EXPECT_EQ(bar.historyEntries().first(), QStringLiteral("50"));
	EXPECT_EQ(bar.historyEntries().last(), QStringLiteral("1"));

	bar.setPlainText(QStringLiteral("draft"));
	press(Qt::Key_Up, Qt::ControlModifier);
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("50"));
	// The cursor is placed at the end of the recalled entry: position 2 in "50".
	EXPECT_EQ(bar.textCursor().position(), 2);
	for (int i = 0; i < 60; ++i) {
		press(Qt::Key_Up, Qt::ControlModifier);
	}
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("1")); // the oldest stays
	// 49 presses move from the oldest entry, index 49, to the newest, index 0.
	for (int i = 0; i < 49; ++i) {
		press(Qt::Key_Down, Qt::ControlModifier);
	}
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("50"));
	press(Qt::Key_Down, Qt::ControlModifier);
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("draft"));
	press(Qt::Key_Down, Qt::ControlModifier);
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("draft"));
}

// The word before the cursor is matched against user names regardless of case, so r finds Red.
// Each further call puts the next user in list order in place of the inserted name, and every call
// returns that user's id, or 0 when nothing is inserted.
TEST_F(ChatbarTest, NameCompletionCyclesThroughMatchesThenFollowingNames) {
	const QVector< ChatCompletionUser > users = {
	    {QStringLiteral("Red"), 7}, {QStringLiteral("blue"), 8}, {QStringLiteral("Green"), 9}};
	QTest::keyClicks(&bar, QStringLiteral("hey r"));
	EXPECT_EQ(bar.completeAtCursor(users), 7u);
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("hey Red"));
	EXPECT_EQ(bar.completeAtCursor(users), 8u);
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("hey blue"));
	EXPECT_EQ(bar.completeAtCursor(users), 9u); // wraps around after the last name
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("hey Green"));

	bar.setPlainText(QStringLiteral("xyz"));
	bar.moveCursor(QTextCursor::End);
	EXPECT_EQ(bar.completeAtCursor(users), 0u);
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("xyz"));

	bar.moveCursor(QTextCursor::Start);
	EXPECT_EQ(bar.completeAtCursor(users), 9u);
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("Greenxyz"));
	// An empty user list can never complete.
	EXPECT_EQ(bar.completeAtCursor({}), 0u);
}

// Images are compressed with the third server limit, 4242, and sent through pastedImage behind a
// leading line break. A failed compression logs that the image is too large. When the first limit
// value is false, Ctrl+V logs that images are not allowed and pastes the clipboard text instead.
TEST_F(ChatbarTest, PastedImagesAreSentWithTheServerLimitAndTheNormalPasteFollowsFailures) {
	QVector< unsigned int > limits;
	RichTextServices services;
	// The stub records each limit it receives and fails for any image wider than 50 pixels.
	services.compressImageToHtml = [&limits](const QImage &image, unsigned int maxLength) {
		limits << maxLength;
		return image.width() > 50 ? QString() : QStringLiteral("<img src=\"data:image/png;base64,AA\" />");
	};
	bar.setServices(services);
	bar.setServerLimits({true, 5000, 4242});

	QMimeData small;
	small.setImageData(QImage(8, 8, QImage::Format_RGB32));
	small.setText(QStringLiteral("text"));
	ASSERT_TRUE(bar.sendImagesFromMimeData(&small));
	ASSERT_EQ(images.count(), 1);
	EXPECT_EQ(images.at(0).at(0).toString(), QStringLiteral("<br /><img src=\"data:image/png;base64,AA\" />"));
	EXPECT_EQ(limits, QVector< unsigned int >({4242}));

	QMimeData large;
	large.setImageData(QImage(100, 100, QImage::Format_RGB32));
	EXPECT_FALSE(bar.sendImagesFromMimeData(&large));
	EXPECT_EQ(loggedTexts(), QStringList({QStringLiteral("Unable to send image: too large.")}));

	bar.setServerLimits({false, 5000, 131072});
	QApplication::clipboard()->setMimeData([] {
		auto *data = new QMimeData;
		data->setImageData(QImage(8, 8, QImage::Format_RGB32));
		data->setText(QStringLiteral("fallback"));
		return data;
	}());
	press(Qt::Key_V, Qt::ControlModifier);
	EXPECT_EQ(images.count(), 1);
	EXPECT_EQ(loggedTexts(), QStringList({QStringLiteral("This server does not allow sending images.")}));
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("fallback"));
}

// Only local files that load as images are tried: the text file and the remote URL are skipped.
// The small PNG is sent and the large one logs an error with its path, and the call reports true
// because one image went. A drop with no image reports false, yet canInsertFromMimeData still
// accepts it.
TEST_F(ChatbarTest, DroppedFilesSendTheImagesAmongThemAndSkipTheRest) {
	RichTextServices services;
	services.compressImageToHtml = [](const QImage &image, unsigned int) {
		return image.width() > 50 ? QString() : QStringLiteral("<img />");
	};
	bar.setServices(services);
	QTemporaryDir dir;
	const QString small = dir.filePath(QStringLiteral("small.png"));
	const QString large = dir.filePath(QStringLiteral("large.png"));
	const QString text = dir.filePath(QStringLiteral("notes.txt"));
	ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(small));
	ASSERT_TRUE(QImage(60, 60, QImage::Format_RGB32).save(large));
	QFile file(text);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write("not an image");
	file.close();

	QMimeData data;
	data.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(small), QUrl::fromLocalFile(large),
	              QUrl(QStringLiteral("https://example.org/a.png"))});
	EXPECT_TRUE(bar.sendImagesFromMimeData(&data));
	EXPECT_EQ(images.count(), 1);
	EXPECT_EQ(loggedTexts(), QStringList({QStringLiteral("Unable to send image %1: too large.").arg(large)}));

	QMimeData onlyText;
	onlyText.setUrls({QUrl::fromLocalFile(text)});
	EXPECT_FALSE(bar.sendImagesFromMimeData(&onlyText));
	EXPECT_TRUE(bar.canInsertFromMimeData(&onlyText));
}

// Ctrl+Shift+V sends the clipboard at once, even while a forced placeholder is set, and records it
// in history.
TEST_F(ChatbarTest, PasteAndSendSendsTheClipboardAtOnce) {
	bar.setPlaceholder(QStringLiteral("<center>Not connected</center>"), true);
	QApplication::clipboard()->setText(QStringLiteral("from clipboard"));
	press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
	ASSERT_EQ(entered.count(), 1);
	EXPECT_EQ(entered.at(0).at(0).toString(), QStringLiteral("from clipboard"));
	EXPECT_EQ(bar.historyEntries().first(), QStringLiteral("from clipboard"));
}

// A new bar shows the default placeholder. A forced placeholder replaces the text at once and is
// never sent, and focus-in clears it. A non-forced one keeps the draft and appears on focus-out
// only when the text is blank, where spaces count as blank.
TEST_F(ChatbarTest, PlaceholderFollowsFocusAndIsNeverSent) {
	ChatbarTextEdit fresh;
	EXPECT_TRUE(fresh.isPlaceholderShown());
	EXPECT_EQ(fresh.toPlainText(), QStringLiteral("Type chat message here"));

	// A forced placeholder replaces what the field holds; Enter does not send it.
	bar.setPlainText(QStringLiteral("typed"));
	bar.setPlaceholder(QStringLiteral("<center>Not connected</center>"), true);
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("Not connected"));
	press(Qt::Key_Return);
	EXPECT_EQ(entered.count(), 0);

	QFocusEvent focusIn(QEvent::FocusIn);
	QApplication::sendEvent(&bar, &focusIn);
	EXPECT_FALSE(bar.isPlaceholderShown());
	EXPECT_TRUE(bar.toPlainText().isEmpty());

	// Not forced: only shown while the placeholder is.
	bar.setPlainText(QStringLiteral("draft"));
	bar.setPlaceholder(QStringLiteral("<center>Type message to channel 'Root' here</center>"));
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("draft"));
	QFocusEvent focusOut(QEvent::FocusOut);
	QApplication::sendEvent(&bar, &focusOut);
	EXPECT_FALSE(bar.isPlaceholderShown());
	bar.setPlainText(QStringLiteral("  "));
	QApplication::sendEvent(&bar, &focusOut);
	EXPECT_TRUE(bar.isPlaceholderShown());
	EXPECT_EQ(bar.toPlainText(), QStringLiteral("Type message to channel 'Root' here"));
}

// At 120 pixels the 200-character placeholder is cut and ends in an ellipsis. After widening to
// 400 it must be cut again to show more, still ending in the ellipsis. Events are processed twice
// after each change before the text is read.
TEST_F(ChatbarTest, PlaceholderIsElidedAgainAfterAResize) {
	ChatbarTextEdit narrow;
	narrow.setFocusPolicy(Qt::NoFocus); // showing the window must not take the placeholder away
	narrow.setPlaceholder(QStringLiteral("<center>%1</center>").arg(QString(200, QLatin1Char('w'))), true);
	narrow.resize(120, 30);
	narrow.show();
	QApplication::processEvents();
	QApplication::processEvents();
	const QString shown = narrow.toPlainText();
	EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
	EXPECT_LT(shown.size(), 200);

	narrow.resize(400, 30);
	QApplication::processEvents();
	QApplication::processEvents();
	EXPECT_GT(narrow.toPlainText().size(), shown.size());
	EXPECT_TRUE(narrow.toPlainText().endsWith(QChar(0x2026)));
}

// The size hint grows by more than a line per added line. With 30 lines it is capped at ten lines
// above a single line, and the cap becomes the maximum height. The vertical scrollbar is turned on
// at the cap and off again for short text.
TEST_F(ChatbarTest, GrowsWithItsTextUpToTenLines) {
	bar.resize(300, 30);
	bar.show();
	const int line = QFontMetrics(bar.font()).height();
	const int oneLine = bar.sizeHint().height();
	bar.setPlainText(QStringLiteral("1\n2\n3"));
	const int threeLines = bar.sizeHint().height();
	EXPECT_GT(threeLines, oneLine + line);

	QStringList many;
	for (int i = 0; i < 30; ++i) {
		many << QString::number(i);
	}
	bar.setPlainText(many.join(QLatin1Char('\n')));
	const int capped = bar.sizeHint().height();
	EXPECT_LE(capped - oneLine, 10 * line);
	EXPECT_EQ(bar.maximumHeight(), capped);
	bar.resize(300, capped);
	QApplication::processEvents();
	EXPECT_EQ(bar.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

	bar.setPlainText(QStringLiteral("short"));
	bar.resize(300, bar.sizeHint().height());
	QApplication::processEvents();
	EXPECT_EQ(bar.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

} // namespace
