/*
 * Exercises how the main window reacts to log links, chat-bar completion, lost settings and logged
 * images. Link tests check three things: clientid and channelid links select or open a menu for
 * their target only when the link path matches the server digest, and ordinary links reach the
 * desktop URL handlers depending on their scheme and a scripted message-box answer. Every test
 * starts from MainWindowLinksTest::SetUp. Message boxes and file dialogs are answered through env
 * variables, and each box shown is appended as a line to the file named by
 * DRENOT_TEST_MESSAGEBOX_LOG.
 */
#include "MessageHandlerFixture.h"

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ProtocolTypes.h"
#include "net/ServerHandler.h"
#include "net/ServerHandlerMessageEvent.h"
#include "platform/MessageBox.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "support/LoggingStateTest.h"
#include "ui/log/ChatbarTextEdit.h"
#include "ui/log/Log.h"
#include "ui/log/LogDocument.h"
#include "ui/main/MainWindow.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>
#include <QtGui/QFocusEvent>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QTextBlock>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

using Palvor::Protocol::TCPMessageType;

namespace {

// Bora's certificate hash is 40 characters long, the form a clientid link host takes for a hash.
// Forty 'c' characters name nobody.
const QString kBoraHash = QString(40, QLatin1Char('b'));
// The tests compare link paths against the base64 form of this digest, as digestPath builds it.
const QByteArray kDigest = QByteArrayLiteral("server-digest-20bytes");

/// Keeps the URLs handed to the desktop for the schemes it is registered for.
class RecordingUrlHandler : public QObject {
	Q_OBJECT

public:
	// Registers this object for each scheme, so QDesktopServices::openUrl calls the openUrl slot
	// instead of launching anything. The schemes are kept so the destructor can undo the
	// registration.
	explicit RecordingUrlHandler(const QStringList &schemes) : m_schemes(schemes) {
		for (const QString &scheme : schemes) {
			QDesktopServices::setUrlHandler(scheme, this, "openUrl");
		}
	}
	// Unregisters every scheme so a later openUrl does not reach a destroyed object.
	~RecordingUrlHandler() override {
		for (const QString &scheme : m_schemes) {
			QDesktopServices::unsetUrlHandler(scheme);
		}
	}
	// Each case clears this list, so its size counts only the URLs that case opened.
	QList< QUrl > opened;

public slots:
	// Qt invokes this slot by the name "openUrl" given to setUrlHandler, so the name must stay as
	// it is.
	void openUrl(const QUrl &url) { opened << url; }

private:
	QStringList m_schemes;
};

/// A synchronised session without a server, with a chat bar and a log view holding a LogDocument:
/// own user "me" (10) in "Lobby" (1), Bora (11, with certificate) in "Games" (2).
class MainWindowLinksTest : public MessageHandlersTest {
protected:
	// The base SetUp comes first so state and window exist. Users are added before ServerSync,
	// whose session 10 makes "me" the own user.
	void SetUp() override {
		MessageHandlersTest::SetUp();
		state->serverHandler = std::make_shared< ServerHandler >();
		state->serverHandler->qbaServerDigest = kDigest;
		state->log->setView(window->qteLog, window.get());
		window->qteChat = new ChatbarTextEdit(window.get());
		addChannel(1, 0, "Lobby");
		addChannel(2, 0, "Games");
		addUser(10, "me", 1, QString());
		addUser(11, "Bora", 2, kBoraHash);
		PalvorProto::ServerSync sync;
		sync.set_session(10);
		deliver(TCPMessageType::ServerSync, sync);
	}

	// Gives the path part of a log link. digestPath(kDigest) is the path that matches this server,
	// and any other digest gives a path that selects nothing by id.
	static QString digestPath(const QByteArray &digest) { return QString::fromLatin1(digest.toBase64()); }

	/// What the tree's current row shows; empty when there is none.
	QString currentRow() const { return window->qtvUsers->currentIndex().data().toString(); }
};

// Clearing the tree selection before each case makes currentRow show only what that link selected.
// A left click (true) must leave contextUser and contextChannel null.
TEST_F(MainWindowLinksTest, ClickedLogLinksSelectOnlyWithTheServersDigest) {
	const QString own = digestPath(kDigest);
	const QString foreign = digestPath("another-server-digest");
	struct Case {
		QString url;
		bool handled;
		QString selected;
	};
	// A hash link selects Bora even with a foreign digest, while id links need this server's
	// digest. An unknown id, a non-numeric id, an unknown hash, an id without a number or a bad
	// path still count as handled but select nothing. http is not handled.
	const Case cases[] = {
	    {"clientid://" + kBoraHash + "/" + foreign, true, "Bora"},
	    {"clientid://id.11/" + own, true, "Bora"},
	    {"clientid://id.11/" + foreign, true, ""},
	    {"clientid://id.11/not*base64", true, ""},
	    {"clientid://id.99/" + own, true, ""},
	    {"clientid://id.x1/" + own, true, ""},
	    {"clientid://" + QString(40, QLatin1Char('c')) + "/" + own, true, ""},
	    {"channelid://id.2/" + own, true, "Games"},
	    {"channelid://id.2/" + foreign, true, ""},
	    {"channelid://id/" + own, true, ""},
	    {"http://example.com/", false, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.url.toStdString());
		window->qtvUsers->setCurrentIndex(QModelIndex());
		EXPECT_EQ(window->openContextMenuForLogLink(QUrl(c.url), QPoint(), true), c.handled);
		EXPECT_EQ(currentRow(), c.selected);
		EXPECT_TRUE(window->contextUser.isNull());
		EXPECT_TRUE(window->contextChannel.isNull());
	}
}

// A right click (false) opens qmUser or qmChannel with the context set to the target. Only users
// 10 and 11 exist, so id.12 opens no menu and adds no name.
TEST_F(MainWindowLinksTest, RightClickedLinksOpenTheMenuOfTheirTarget) {
	QMenu userMenu;
	QMenu channelMenu;
	window->qmUser = &userMenu;
	window->qmChannel = &channelMenu;
	QStringList shown;
	auto record = [&](QMenu *menu) {
		QObject::connect(menu, &QMenu::aboutToShow, menu, [&, menu] {
			shown << (window->contextUser ? window->contextUser->name : window->contextChannel->name);
			// Closing on the next event-loop turn keeps the test from waiting on an open menu.
			QTimer::singleShot(0, menu, &QMenu::close);
		});
	};
	record(&userMenu);
	record(&channelMenu);
	const QString own = digestPath(kDigest);
	window->openContextMenuForLogLink(QUrl("clientid://id.11/" + own), QPoint(10, 10), false);
	window->openContextMenuForLogLink(QUrl("clientid://id.12/" + own), QPoint(10, 10), false);
	window->openContextMenuForLogLink(QUrl("channelid://id.1/" + own), QPoint(10, 10), false);
	EXPECT_EQ(shown, (QStringList{"Bora", "Lobby"})) << "a user who left shows no menu";
	EXPECT_TRUE(window->contextUser.isNull());
	// The menus are locals destroyed when the body ends, so the window must not keep pointers to
	// them.
	window->qmUser = nullptr;
	window->qmChannel = nullptr;
}

// Each case sets the box answer and calls resetScript so the answer starts fresh. http and https
// open without asking, ftp and mailto open only on "yes", and the other schemes and relative paths
// never reach a handler.
TEST_F(MainWindowLinksTest, OrdinaryLinksOpenOnlyWhenSafe) {
	const QString answers = env.path(QStringLiteral("boxes.jsonl"));
	env.set("DRENOT_TEST_MESSAGEBOX_LOG", answers.toUtf8());
	// clientid, file, qrc and javascript are registered too, so any such link passed to the
	// desktop would show up in opened.
	RecordingUrlHandler handler({"http", "https", "ftp", "file", "qrc", "clientid", "javascript", "mailto"});
	struct Case {
		const char *url;
		const char *answer;
		bool opened;
	};
	const Case cases[] = {
	    {"http://example.com/a", "no", true},        {"https://example.com/b", "no", true},
	    {"ftp://example.com/c", "no", false},        {"ftp://example.com/d", "yes", true},
	    {"mailto:someone@example.com", "yes", true}, {"file:///etc/passwd", "yes", false},
	    {"qrc:/icons/x.png", "yes", false},          {"javascript:alert(1)", "yes", false},
	    {"relative/page.html", "yes", false},        {"clientid://id.99/AAAA", "yes", false},
	};
	int asked = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.url);
		env.set("DRENOT_TEST_MESSAGEBOX", c.answer);
		MessageBox::resetScript();
		handler.opened.clear();
		window->on_qteLog_anchorClicked(QUrl(QString::fromLatin1(c.url)));
		ASSERT_EQ(handler.opened.size(), c.opened ? 1 : 0);
		if (c.opened) {
			EXPECT_EQ(handler.opened.first(), QUrl(QString::fromLatin1(c.url)));
		}
	}
	QFile log(answers);
	ASSERT_TRUE(log.open(QIODevice::ReadOnly));
	// The log holds one line per box, and the empty part after the last newline is not counted.
	const QList< QByteArray > boxes = log.readAll().split('\n');
	for (const QByteArray &box : boxes) {
		asked += box.isEmpty() ? 0 : 1;
	}
	// Three boxes are expected: ftp asks twice (no, then yes) and mailto asks once.
	EXPECT_EQ(asked, 3) << "only ftp and mailto ask first";
	EXPECT_TRUE(boxes.first().contains("ftp://example.com/c")) << "the question shows the whole address";
}

TEST_F(MainWindowLinksTest, TabAfterAnAtSignCompletesTheNameAndSelectsTheUser) {
	// The user enters the chat bar, which takes its placeholder away, and types.
	QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
	// Without the focus-in, the placeholder text would stay in the document in front of the typed
	// "@Bo".
	QApplication::sendEvent(window->qteChat, &focusIn);
	QTest::keyClicks(window->qteChat, QStringLiteral("@Bo"));
	// Expects "@Bo" to be replaced by the full name and the tree's current row to become Bora.
	window->on_qteChat_tabPressed();
	EXPECT_TRUE(window->qteChat->toPlainText().startsWith(QStringLiteral("Bora")))
	    << window->qteChat->toPlainText().toStdString();
	EXPECT_EQ(currentRow(), QStringLiteral("Bora"));
}

// "me" was added with an empty hash, so the message has to say the setting is lost on restart. The
// name part is compared against Log::formatClientUser with SpanTarget.
TEST_F(MainWindowLinksTest, ASettingOfAUserWithoutCertificateIsReportedAsLost) {
	ClientUser *me = ClientUser::get(10);
	window->logChangeNotPermanent(QStringLiteral("Local Mute"), me);
	EXPECT_TRUE(state->log->lines().last().endsWith(
	    QStringLiteral("\"Local Mute\" could not be saved permanently and is lost on restart because %1 does not "
	                   "have a certificate.")
	        .arg(Log::formatClientUser(me, Log::SpanTarget))));
}

class MainWindowImageTest : public MainWindowLinksTest {
protected:
	/// Appends a red 4 x 3 PNG image to the log and points the save cursor at it.
	void logAnImage() {
		// The PNG is encoded in memory and embedded through imageBytesToHtml, so no file is
		// involved.
		QImage image(4, 3, QImage::Format_RGB32);
		image.fill(Qt::red);
		QByteArray png;
		QBuffer buffer(&png);
		buffer.open(QIODevice::WriteOnly);
		image.save(&buffer, "PNG");
		window->qteLog->setHtml(QStringLiteral("<p>look ") + Log::imageBytesToHtml("png", png) + "</p>");
		QTextCursor cursor(window->qteLog->document());
		// At the end of the document the cursor sits just after the image character, and
		// charFormat reads the character before the cursor. The assert therefore proves the HTML
		// really produced an image.
		cursor.movePosition(QTextCursor::End);
		window->saveImageCursor = cursor;
		ASSERT_TRUE(cursor.charFormat().isImageFormat());
	}
};

// DRENOT_TEST_FILE answers the save dialog. The format follows the suffix regardless of case, an
// unknown suffix falls back to png, and the 4 x 3 size must survive each format.
TEST_F(MainWindowImageTest, SavingAnImageUsesTheFormatOfItsName) {
	logAnImage();
	struct Case {
		const char *name;
		const char *format;
	};
	const Case cases[] = {{"a.jpg", "jpeg"}, {"b.png", "png"}, {"c.unknown", "png"}, {"d.JPEG", "jpeg"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const QString path = env.path(QString::fromLatin1(c.name));
		env.set("DRENOT_TEST_FILE", path.toUtf8());
		window->saveImageAs();
		QImageReader reader(path);
		EXPECT_EQ(reader.format(), QByteArray(c.format));
		EXPECT_EQ(reader.read().size(), QSize(4, 3));
	}
	// The settings remember the folder of the last saved file, which is env's folder for all
	// cases.
	EXPECT_EQ(QDir(state->settings.image_directory), QFileInfo(env.path("a.jpg")).dir());
}

TEST_F(MainWindowImageTest, AnImageThatCannotBeSavedIsReported) {
	logAnImage();
	// The folder does not exist, so the save fails and the log line ends with the HTML-escaped
	// path.
	const QString path = env.path(QStringLiteral("missing/folder/x.png"));
	env.set("DRENOT_TEST_FILE", path.toUtf8());
	window->saveImageAs();
	EXPECT_TRUE(state->log->lines().last().endsWith("Could not save image: " + path.toHtmlEscaped()));

	// "<cancel>" stands for a cancelled dialog, which must add no log line.
	env.set("DRENOT_TEST_FILE", "<cancel>");
	const int lines = state->log->lines().size();
	window->saveImageAs();
	EXPECT_EQ(state->log->lines().size(), lines) << "a cancelled dialog does nothing";
}

TEST_F(MainWindowImageTest, TheLogMenuOffersSavingOnlyOverAnImage) {
	logAnImage();
	window->show();
	window->qteLog->resize(400, 300);
	QStringList texts;
	auto capture = [&] {
		// The 50 ms timer reads the active popup once the menu is up, collects its non-separator
		// texts and closes it so the request returns.
		QTimer::singleShot(50, [&] {
			if (auto *menu = qobject_cast< QMenu * >(QApplication::activePopupWidget())) {
				for (QAction *action : menu->actions()) {
					if (!action->isSeparator()) {
						texts << action->text();
					}
				}
				menu->close();
			}
		});
	};
	const QRect imageRect = window->qteLog->cursorRect(window->saveImageCursor);
	// Clearing the cursor proves the menu handler sets it again from the click point, taken 2 px
	// left of the caret after the image so it lands on the image.
	window->saveImageCursor = QTextCursor();
	capture();
	window->on_qteLog_customContextMenuRequested(imageRect.center() - QPoint(2, 0));
	EXPECT_TRUE(texts.contains("Save Image As...")) << texts.join('|').toStdString();
	EXPECT_EQ(texts.last(), QStringLiteral("Clear"));
	EXPECT_FALSE(window->saveImageCursor.isNull());

	texts.clear();
	window->qteLog->setHtml(QStringLiteral("<p>only words</p>"));
	capture();
	// Over plain words, "Save Image As..." is missing but "Clear" is still last.
	window->on_qteLog_customContextMenuRequested(QPoint(5, 5));
	EXPECT_FALSE(texts.contains("Save Image As..."));
	EXPECT_EQ(texts.last(), QStringLiteral("Clear"));
}

TEST_F(MainWindowImageTest, ChoosingAnImageChecksItsContent) {
	QImage image(2, 2, QImage::Format_RGB32);
	image.fill(Qt::blue);
	const QString good = env.path(QStringLiteral("good.gif.png"));
	image.save(good, "PNG");
	const QString text = env.path(QStringLiteral("words.png"));
	QFile file(text);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write("not an image at all");
	file.close();

	const QString boxes = env.path(QStringLiteral("boxes.jsonl"));
	env.set("DRENOT_TEST_MESSAGEBOX_LOG", boxes.toUtf8());
	// The four answers, separated by ';', are used one per call: a PNG named like a GIF loads by
	// its content, text is refused as an unknown format, a missing file cannot be opened, and a
	// cancel returns an empty pair.
	env.set("DRENOT_TEST_FILE", (good + ";" + text + ";" + env.path("absent.png") + ";<cancel>").toUtf8());
	const QPair< QByteArray, QImage > loaded = window->openImageFile();
	EXPECT_EQ(loaded.second.size(), QSize(2, 2));
	EXPECT_FALSE(loaded.first.isEmpty());
	for (int i = 0; i < 3; ++i) {
		const QPair< QByteArray, QImage > refused = window->openImageFile();
		EXPECT_TRUE(refused.first.isEmpty());
		EXPECT_TRUE(refused.second.isNull());
	}
	QFile log(boxes);
	ASSERT_TRUE(log.open(QIODevice::ReadOnly));
	const QByteArray shown = log.readAll();
	EXPECT_TRUE(shown.contains("Image format not recognized."));
	EXPECT_TRUE(shown.contains("Could not open file for reading."));
	// Only the two refusals of an actual file show a box titled with this text.
	EXPECT_EQ(shown.count("Failed to load image"), 2);
}

} // namespace

#include "MainWindowLinks_test.moc"
