/*
 * Exercises the chat log through a gtest fixture. The fixture installs a fresh GlobalState as
 * g_globalState and builds a Log attached to a QTextBrowser view. The log's notifier, sound
 * player, speech voice and clock all write into one shared Recorded record. Each test logs through
 * the static Log::log, then checks the view's per-message frames, the log's kept plain lines, and
 * the recorded highlights, tray messages, sounds and speech. TearDown must undo the global wiring
 * in order: destroy added users, drop the forwarder, delete the log, then clear g_globalState
 * before the state itself goes. Deferral before a log exists, posting from other threads,
 * trimming, memory bounds and hostile HTML are covered too.
 */
#include "core/TextToSpeech.h"
#include "model/ClientUser.h"
#include "platform/SpeechVoice.h"
#include "settings/GlobalState.h"
#include "support/HostileHtml.h"
#include "support/TempEnvironment.h"
#include "ui/log/Log.h"
#include "ui/log/LogDocument.h"
#include "ui/log/LogNotifier.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QThread>
#include <QtGui/QTextFrame>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextBrowser>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

// Everything the fake sinks observe, shared by reference between the notifier, the voice and the
// sound-player lambda. Tests set inView and soundPlays as inputs; every other field is an output.
struct Recorded {
	int highlights = 0;
	QStringList trayTitles;
	QStringList trayTexts;
	QList< QSystemTrayIcon::MessageIcon > trayIcons;
	QStringList sounds;
	QStringList spoken;
	// Returned by logInView. The notification table expects true to suppress both highlight and
	// tray.
	bool inView = false;
	// What the fake sound player returns. False simulates a failed playback, so the speech
	// fallback can be observed.
	bool soundPlays = true;
};

// LogNotifier that only records what it is asked to do; the last argument of trayMessage is
// ignored.
class RecordingNotifier : public LogNotifier {
public:
	explicit RecordingNotifier(Recorded &r) : m_r(r) {}
	bool logInView() const override { return m_r.inView; }
	void highlight() override { ++m_r.highlights; }
	void trayMessage(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon, int) override {
		m_r.trayTitles << title;
		m_r.trayTexts << text;
		m_r.trayIcons << icon;
	}

private:
	// A reference, so the Recorded must outlive the notifier. It does, because rec is a fixture
	// member and TearDown deletes the log before the fixture is destroyed.
	Recorded &m_r;
};

// SpeechVoice that appends each spoken text to rec.spoken instead of producing audio.
class RecordingVoice : public SpeechVoice {
public:
	explicit RecordingVoice(Recorded &r) : m_r(r) {}
	void speak(const QString &text) override { m_r.spoken << text; }
	// Volume is neither stored nor checked by any test.
	void setVolume(quint16) override {}

private:
	Recorded &m_r;
};

class LogTest : public ::testing::Test {
protected:
	void SetUp() override {
		Log::processDeferredLogs(); // start from an empty queue
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
		// Speech is switched on globally so that types flagged for speech can reach the recording
		// voice; each test still chooses the per-type flags.
		state->settings.enable_tts = true;
	}
	void TearDown() override {
		for (ClientUser *user : users) {
			ClientUser::destroy(user);
		}
		// Clears the forwarder that the threaded test installs, so later tests do not forward into
		// a log that has been deleted.
		LogDispatch::setForwarder(nullptr);
		// The log is owned through state->log and must go before the state that holds it.
		delete state->log;
		state->log = nullptr;
		g_globalState = nullptr;
		state.reset();
	}

	/// A log with recording sinks, a view and a fixed clock.
	Log *makeLog() {
		// Stored in the global state first, because the static Log::log calls in the tests reach
		// the log through it.
		state->log = new Log();
		Log *log = state->log;
		log->setView(&view, nullptr);
		log->setNotifier(std::make_unique< RecordingNotifier >(rec));
		log->setSoundPlayer([this](const QString &file, float) {
			rec.sounds << file;
			return rec.soundPlays;
		});
		// The log's own TextToSpeech is replaced so that everything spoken lands in rec.spoken.
		delete log->tts;
		log->tts = new TextToSpeech(std::make_unique< RecordingVoice >(rec), log);
		// Timestamps and date lines come from now, so tests move the log's clock just by assigning
		// to now.
		log->setClock([this] { return now; });
		return log;
	}

	// Session ids continue from 100 plus the number already added, so repeated calls never reuse
	// one. For example, connectUsers(20) then connectUsers(1) gives ids 100 to 119, then 120.
	// TearDown destroys them all.
	void connectUsers(int count) {
		for (int i = 0; i < count; ++i) {
			users.push_back(ClientUser::add(static_cast< std::uint32_t >(100 + users.size()), nullptr));
		}
	}

	// Overwrites the per-type flag bits in settings; it only takes effect for messages logged
	// after the call.
	void setFlags(Log::MsgType type, int flags) { state->settings.messageFlags[type] = flags; }

	/// The message frames of the view, oldest first (the log groups them in frames of its own).
	QList< QTextFrame * > frames() const {
		// Flattens two levels: the root's children are the log's group frames, and their children
		// are the per-message frames.
		QList< QTextFrame * > result;
		for (QTextFrame *group : view.document()->rootFrame()->childFrames()) {
			result += group->childFrames();
		}
		return result;
	}
	// The plain text from the frame's first to last position, taken as a selection, so markup such
	// as <b> is gone.
	QString frameText(QTextFrame *frame) const {
		QTextCursor cursor(view.document());
		cursor.setPosition(frame->firstPosition());
		cursor.setPosition(frame->lastPosition(), QTextCursor::KeepAnchor);
		return cursor.selectedText();
	}

	// Temporary environment for the test; the log-file test sets a variable and a file path
	// through it.
	TempEnvironment env;
	std::unique_ptr< GlobalState > state;
	QTextBrowser view;
	Recorded rec;
	// Fixed clock at 15:09:26, the stamp that every expected line starts with.
	QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26));
	std::vector< ClientUser * > users;
};

// Both calls are made while no log exists and both are deferred. Once the log exists,
// processDeferredLogs replays them in their original order and empties the queue.
TEST_F(LogTest, MessagesBeforeTheLogWaitAndReplayInOrder) {
	Log::log(Log::Information, QStringLiteral("first"));
	Log::logOrDefer(Log::Warning, QStringLiteral("second"));
	EXPECT_EQ(Log::deferredCount(), 2);

	// Created directly rather than with makeLog, so there is no view and only lines() is checked.
	state->log = new Log();
	Log::processDeferredLogs();
	EXPECT_EQ(Log::deferredCount(), 0);
	ASSERT_EQ(state->log->lines().size(), 2);
	// Each kept line is a bracketed timestamp, a space, then the text.
	EXPECT_TRUE(state->log->lines().at(0).endsWith(QStringLiteral("] first")));
	EXPECT_TRUE(state->log->lines().at(1).endsWith(QStringLiteral("] second")));
}

// Three writers race the arrival of the log. Each writer's messages must appear exactly once and
// in that writer's order, though messages from different writers may interleave.
TEST_F(LogTest, DeferredMessagesFromOtherThreadsAreNeitherLostNorDuplicatedWhileTheLogArrives) {
	// All of them fit below the bound of kept lines.
	constexpr int perThread = Log::defaultMaxMessages / 4;
	std::atomic< bool > go{false};
	std::vector< QThread * > threads;
	for (int t = 0; t < 3; ++t) {
		threads.push_back(QThread::create([&go, t] {
			// Each thread spins until released, so all of them start logging at about the same
			// moment.
			while (!go.load()) {
			}
			for (int i = 0; i < perThread; ++i) {
				Log::logOrDefer(Log::Information, QStringLiteral("%1:%2").arg(t).arg(i));
			}
		}));
		threads.back()->start();
	}
	go = true;
	// A short pause lets some messages be deferred before the log exists.
	QThread::msleep(1);
	state->log = new Log();
	// From here on, messages are forwarded to Log::log, while some may still sit in the deferred
	// queue.
	LogDispatch::setForwarder(&Log::log);
	Log::processDeferredLogs();
	for (QThread *thread : threads) {
		thread->wait();
		delete thread;
	}
	// Delivers the messages posted from the worker threads; the second drain then catches anything
	// deferred after the first one.
	QCoreApplication::processEvents();
	Log::processDeferredLogs();

	QStringList lines;
	for (const QString &line : state->log->lines()) {
		// Drops the "[hh:mm:ss] " stamp, keeping the "t:i" text.
		lines << line.section(QStringLiteral("] "), 1);
	}
	ASSERT_EQ(lines.size(), 3 * perThread);
	// For each thread, the subsequence of its lines must read 0, 1, 2 and so on, with nothing
	// missing or repeated.
	for (int t = 0; t < 3; ++t) {
		int expected = 0;
		for (const QString &line : lines) {
			if (line.startsWith(QStringLiteral("%1:").arg(t))) {
				EXPECT_EQ(line, QStringLiteral("%1:%2").arg(t).arg(expected));
				++expected;
			}
		}
		EXPECT_EQ(expected, perThread);
	}
}

// A call on a worker thread does not touch the log at once; the line appears only after the GUI
// thread processes its events.
TEST_F(LogTest, OtherThreadsPostToTheGuiThread) {
	state->log = new Log();
	QThread *worker = QThread::create([] { Log::log(Log::Information, QStringLiteral("from a worker")); });
	worker->start();
	worker->wait();
	delete worker;
	EXPECT_TRUE(state->log->lines().isEmpty());
	QCoreApplication::processEvents();
	ASSERT_EQ(state->log->lines().size(), 1);
	EXPECT_TRUE(state->log->lines().at(0).endsWith(QStringLiteral("] from a worker")));
}

// With no flags entry for the type, nothing happens at all: no line, no frame and no notification
// of any kind.
TEST_F(LogTest, ATypeWithoutTraitsProducesNothingAtAll) {
	state->settings.messageFlags.remove(Log::Information);
	makeLog();
	Log::log(Log::Information, QStringLiteral("hidden"));
	EXPECT_TRUE(state->log->lines().isEmpty());
	EXPECT_TRUE(frames().isEmpty());
	EXPECT_EQ(rec.highlights, 0);
	EXPECT_TRUE(rec.trayTitles.isEmpty());
	EXPECT_TRUE(rec.sounds.isEmpty());
	EXPECT_TRUE(rec.spoken.isEmpty());
}

// With an ignore count of 3, the first three of m1 to m4 vanish from every sink. Only m4 is
// logged, highlighted, sent to the tray, sounded and spoken.
TEST_F(LogTest, AnIgnoreCountDropsThatManyMessagesCompletely) {
	setFlags(Log::TextMessage, 0x3F);
	Log *log = makeLog();
	log->setIgnoreCount(Log::TextMessage, 3);
	for (int i = 1; i <= 4; ++i) {
		Log::log(Log::TextMessage, QStringLiteral("m%1").arg(i));
	}
	EXPECT_EQ(log->lines(), QStringList{QStringLiteral("[15:09:26] m4")});
	EXPECT_EQ(rec.highlights, 1);
	EXPECT_EQ(rec.trayTexts, QStringList{QStringLiteral("m4")});
	EXPECT_EQ(rec.sounds.size(), 1);
	EXPECT_EQ(rec.spoken, QStringList{QStringLiteral("m4")});

	// clearIgnore drops the pending count of 5, so m5 is kept and there are now two lines.
	log->setIgnoreCount(Log::TextMessage, 5);
	log->clearIgnore();
	Log::log(Log::TextMessage, QStringLiteral("m5"));
	EXPECT_EQ(log->lines().size(), 2);
}

// Each message frame has a bottom margin of 3 and no border. The <b> markup shows only as
// formatting, not as text.
TEST_F(LogTest, EachMessageGetsAFrameWithATimeStamp) {
	makeLog();
	Log::log(Log::Information, QStringLiteral("<b>hello</b>"));
	now = now.addSecs(1);
	Log::log(Log::Information, QStringLiteral("again"));
	const QList< QTextFrame * > all = frames();
	ASSERT_EQ(all.size(), 2);
	EXPECT_EQ(frameText(all.at(0)), QStringLiteral("[15:09:26] hello"));
	EXPECT_EQ(frameText(all.at(1)), QStringLiteral("[15:09:27] again"));
	EXPECT_EQ(all.at(0)->frameFormat().bottomMargin(), 3);
	EXPECT_EQ(all.at(0)->frameFormat().border(), 0);
	EXPECT_TRUE(view.toHtml().contains(QStringLiteral("hello")));
}

// With the 24-hour setting off, 00:05:07 is shown as 12:05:07 AM and 13:00:00 as 01:00:00 PM.
TEST_F(LogTest, TwelveHourStampsShowHourOneToTwelveAndAmPm) {
	state->settings.use_24h_clock_format = false;
	makeLog();
	for (const QTime &time : {QTime(0, 5, 7), QTime(13, 0, 0)}) {
		now = QDateTime(now.date(), time);
		Log::log(Log::Information, QStringLiteral("x"));
	}
	const QList< QTextFrame * > all = frames();
	ASSERT_EQ(all.size(), 2);
	EXPECT_EQ(frameText(all.at(0)), QStringLiteral("[12:05:07 AM] x"));
	EXPECT_EQ(frameText(all.at(1)), QStringLiteral("[01:00:00 PM] x"));
}

// Moving the clock by one day inserts a date-line frame between the two messages, giving three
// frames. The expected date uses the default locale's short format.
TEST_F(LogTest, TheFirstMessageOfANewDayFollowsADateLine) {
	makeLog();
	Log::log(Log::Information, QStringLiteral("same day"));
	now = now.addDays(1);
	Log::log(Log::Information, QStringLiteral("next day"));
	const QList< QTextFrame * > all = frames();
	ASSERT_EQ(all.size(), 3);
	EXPECT_TRUE(frameText(all.at(0)).endsWith(QStringLiteral("same day")));
	EXPECT_EQ(frameText(all.at(1)).trimmed(),
	          QStringLiteral("[Date changed to %1]").arg(QLocale().toString(now.date(), QLocale::ShortFormat)));
	EXPECT_TRUE(frameText(all.at(2)).endsWith(QStringLiteral("next day")));
}

// Preformatted text ending in blank space gets a dashed border of width 1 and padding 2. Text
// ending in a visible character keeps border 0.
TEST_F(LogTest, OnlyABlankEndGetsTheDashedBorder) {
	makeLog();
	Log::log(Log::Information, QStringLiteral("<pre>text\n   </pre>"));
	Log::log(Log::Information, QStringLiteral("<pre>text\n   x</pre>"));
	const QList< QTextFrame * > all = frames();
	ASSERT_EQ(all.size(), 2);
	EXPECT_EQ(all.at(0)->frameFormat().borderStyle(), QTextFrameFormat::BorderStyle_Dashed);
	EXPECT_EQ(all.at(0)->frameFormat().border(), 1);
	EXPECT_EQ(all.at(0)->frameFormat().padding(), 2);
	EXPECT_EQ(all.at(1)->frameFormat().border(), 0);
}

// Forty lines overflow the 120-pixel-high view, then the scroll bar is moved to the top. A message
// that is not own leaves it there; passing true as the fourth argument marks the message as own
// and jumps to the maximum.
TEST_F(LogTest, AForeignMessageKeepsAScrolledUpViewAnOwnMessageScrollsToTheEnd) {
	makeLog();
	view.resize(300, 120);
	view.show();
	for (int i = 0; i < 40; ++i) {
		Log::log(Log::Information, QStringLiteral("line %1").arg(i));
	}
	QScrollBar *bar = view.verticalScrollBar();
	ASSERT_GT(bar->maximum(), 0);
	bar->setValue(0);
	Log::log(Log::Information, QStringLiteral("foreign"));
	EXPECT_EQ(bar->value(), 0);
	Log::log(Log::Information, QStringLiteral("own"), QString(), true);
	EXPECT_EQ(bar->value(), bar->maximum());
}

// A text above the size bound (200 Ki characters here) is replaced by a fixed notice. A small text
// keeps its link text but loses the javascript address.
TEST_F(LogTest, OutsideHtmlIsShownOnlyAsValidated) {
	makeLog();
	Log::log(Log::Information,
	         QStringLiteral("<a href='javascript:alert(1)'>click</a>") + QString(200 * 1024, QLatin1Char('a')));
	Log::log(Log::Information, QStringLiteral("<a href='javascript:alert(1)'>click</a>"));
	const QList< QTextFrame * > all = frames();
	ASSERT_EQ(all.size(), 2);
	EXPECT_EQ(frameText(all.at(0)), QStringLiteral("[15:09:26] [[ Text object too large to display ]]"));
	EXPECT_EQ(frameText(all.at(1)), QStringLiteral("[15:09:26] click"));
	EXPECT_FALSE(view.toHtml().contains(QStringLiteral("javascript")));
}

/// The resident memory of the process and its peak so far, in bytes.
struct Memory {
	qint64 resident = 0;
	qint64 peak = 0;
};
// Reads VmRSS and VmHWM, which /proc/self/status reports in kibibytes, and converts them to bytes.
// Where that file cannot be opened, both values stay 0 and every measured difference is 0.
Memory memoryNow() {
	Memory m;
	QFile status(QStringLiteral("/proc/self/status"));
	if (status.open(QIODevice::ReadOnly)) {
		for (const QByteArray &line : status.readAll().split('\n')) {
			// simplified collapses the whitespace after the key, so split yields the key, the
			// number and the unit.
			const QList< QByteArray > fields = line.simplified().split(' ');
			if (fields.size() >= 2 && fields.at(0) == "VmRSS:") {
				m.resident = fields.at(1).toLongLong() * 1024;
			} else if (fields.size() >= 2 && fields.at(0) == "VmHWM:") {
				m.peak = fields.at(1).toLongLong() * 1024;
			}
		}
	}
	return m;
}

// Each hostile case must show either its expected text or the too-large notice, and resident
// growth must stay under 64 MiB. The final HTML must hold no file:, svg or javascript.
TEST_F(LogTest, HostileTextsAreShownReducedOrRefusedWithinTheMemoryBound) {
	makeLog();
	// The text type's flags are FlagConsole alone. Every case must still produce a frame, as the
	// non-empty check below requires.
	setFlags(Log::TextMessage, Log::FlagConsole);
	const QString tooLarge = QStringLiteral("[[ Text object too large to display ]]");
	const std::vector< hostile::Case > cases = hostile::cases();
	const Memory before = memoryNow();
	for (const auto &c : cases) {
		Log::log(Log::TextMessage, c.html);
		const QList< QTextFrame * > all = frames();
		ASSERT_FALSE(all.isEmpty()) << c.name;
		const QString expected = QStringLiteral("[15:09:26] ") + (c.shown ? QString::fromUtf8(c.shown) : tooLarge);
		QString shown = frameText(all.last());
		// Frame and table cell marks and inserted break opportunities are not text.
		for (const QChar mark : {QChar(0x200B), QChar(0xFDD0), QChar(0xFDD1)}) {
			shown.remove(mark);
		}
		// Longer expected texts are checked as prefixes, so the shown text may carry more after
		// them. Short ones, and the notice, must match exactly.
		if (c.shown && std::strlen(c.shown) > 4) {
			EXPECT_TRUE(shown.startsWith(expected)) << c.name << ": " << shown.left(80).toStdString();
		} else {
			EXPECT_EQ(shown, expected) << c.name << ": " << shown.left(80).toStdString();
		}
		// Measured against the baseline taken before the loop, so the growth checked is cumulative
		// over all cases so far.
		EXPECT_LT(memoryNow().resident - before.resident, 64 * 1024 * 1024) << c.name;
	}
	// The peak also catches transient allocations that fall between the per-case samples.
	EXPECT_LT(memoryNow().peak - before.peak, 64 * 1024 * 1024);
	const QString html = view.toHtml();
	EXPECT_FALSE(html.contains(QStringLiteral("file:")) || html.contains(QStringLiteral("svg")) ||
	             html.contains(QStringLiteral("javascript")));
}

// Floods of image messages must leave between half and all of maxFrames frames, with the newest
// message whole and last, and exactly one kept line per frame. One case uses a 100-block limit,
// the other the default message bound.
TEST_F(LogTest, TheViewIsTrimmedByWholeMessagesWithTheirImagesAndLines) {
	const struct {
		const char *name;
		int maxLogLength;
		int messages;
		int maxFrames;
	} cases[] = {
	    {"max_log_length 100", 100, 3000, 50},
	    {"default bound", 0, Log::defaultMaxMessages + 200, Log::defaultMaxMessages},
	};
	for (const auto &c : cases) {
		// The same view is reused, so it is emptied and a fresh log is built for each case.
		view.clear();
		// A value of 0 sets no block limit, so the case relies on defaultMaxMessages alone.
		state->settings.max_log_length = c.maxLogLength;
		Log *log = makeLog();
		const QString image = hostile::pngDataUrl(64, 64, qRgb(1, 2, 3));
		for (int i = 0; i < c.messages; ++i) {
			Log::log(Log::Information, QStringLiteral("<img src=\"%1\"> m%2").arg(image).arg(i));
		}
		QTextDocument *document = view.document();
		if (c.maxLogLength > 0) {
			EXPECT_LE(document->blockCount(), c.maxLogLength) << c.name;
		}
		const QList< QTextFrame * > all = frames();
		EXPECT_LE(all.size(), c.maxFrames) << c.name;
		// More than half must survive, which rules out trimming that drops far more than the bound
		// needs.
		EXPECT_GT(all.size(), c.maxFrames / 2) << c.name;
		// The newest message is whole and last; the kept lines are those of the shown messages.
		EXPECT_TRUE(frameText(all.last()).endsWith(QStringLiteral(" m%1").arg(c.messages - 1))) << c.name;
		EXPECT_EQ(log->lines().size(), all.size()) << c.name;
		EXPECT_TRUE(log->lines().last().endsWith(QStringLiteral(" m%1").arg(c.messages - 1))) << c.name;
		// Deleted here so the next case's makeLog does not leave this log behind; TearDown deletes
		// whatever remains.
		delete state->log;
		state->log = nullptr;
	}
}

TEST_F(LogTest, TheViewKeepsNoUndoHistory) {
	// Every insertion into a document with undo on is kept for undoing: the log's memory would grow
	// with each message however much the view is trimmed.
	makeLog();
	for (int i = 0; i < 300; ++i) {
		Log::log(Log::Information, QStringLiteral("<b>user %1</b> connected.").arg(i));
	}
	EXPECT_FALSE(view.document()->isUndoRedoEnabled());
	EXPECT_EQ(view.document()->availableUndoSteps(), 0);
}

// Each 1024x1024 image decodes to 1024*1024*4 bytes, which is 4 MiB, so 60 of them add up to the
// total named above.
TEST_F(LogTest, DecodedImagesOfTheWholeViewStayWithinABudget) {
	// Each message is within the bounds of one text; together they would hold 240 MiB of pixels.
	constexpr int kMessages = 60;
	makeLog();
	view.resize(800, 600);
	view.show();
	const Memory before = memoryNow();
	QStringList images;
	for (int i = 0; i < kMessages; ++i) {
		// The colour depends on i, so every data URL differs from the others.
		images << hostile::pngDataUrl(1024, 1024, qRgb(i, 255 - i, 3 * i));
		Log::log(Log::Information, QStringLiteral("<img src=\"%1\"> m%2").arg(images.last()).arg(i));
		QCoreApplication::processEvents(); // the layout and the painting decode what they show
	}
	// Freed pixels are not always given back to the system at once: the resident size only shows
	// that the images are not all kept.
	const qint64 grown = memoryNow().resident - before.resident;
	// Resident growth may reach twice the image budget, leaving room for memory that has been
	// freed but not yet returned.
	EXPECT_LT(grown, 2 * Log::maxImageBytes) << grown / 1024 / 1024 << " MiB";
	auto *document = qobject_cast< LogDocument * >(view.document());
	ASSERT_TRUE(document);
	// The decoded bytes tracked by the document may exceed the budget by at most 16 MiB.
	EXPECT_LE(document->imageBytes(), Log::maxImageBytes + 16 * 1024 * 1024);
	// The oldest messages went with their images; the newest one shows its image.
	const QList< QTextFrame * > all = frames();
	EXPECT_LT(all.size(), kMessages);
	EXPECT_TRUE(frameText(all.last()).endsWith(QStringLiteral(" m%1").arg(kMessages - 1)));
	// The first image belonged to a trimmed message and counts 0 bytes; the last one counts its
	// full 1024*1024*4.
	EXPECT_EQ(document->imageBytesOf(images.first()), 0);
	EXPECT_EQ(document->imageBytesOf(images.last()), 1024 * 1024 * 4);
}

// log->clear() empties both the kept lines and the image bytes. Clearing the view directly empties
// the lines as well. Afterwards, 300 plain messages still keep to the 100-block limit, with one
// line per frame.
TEST_F(LogTest, ClearingTheViewForgetsItsMessagesAndKeepsTrimming) {
	state->settings.max_log_length = 100;
	Log *log = makeLog();
	const QString image = hostile::pngDataUrl(512, 512, qRgb(9, 8, 7));
	for (int i = 0; i < 30; ++i) {
		Log::log(Log::Information, QStringLiteral("<img src=\"%1\"> old %2").arg(image).arg(i));
	}
	auto *document = qobject_cast< LogDocument * >(view.document());
	ASSERT_TRUE(document);
	EXPECT_GT(document->imageBytes(), 0);
	log->clear();
	EXPECT_TRUE(log->lines().isEmpty());
	EXPECT_EQ(document->imageBytes(), 0);
	// Emptied by the view itself (its own context menu) the log forgets them just the same.
	Log::log(Log::Information, QStringLiteral("between"));
	view.clear();
	EXPECT_TRUE(log->lines().isEmpty());
	// The bounds still hold for what comes after.
	for (int i = 0; i < 300; ++i) {
		Log::log(Log::Information, QStringLiteral("new %1").arg(i));
	}
	EXPECT_LE(view.document()->blockCount(), 100);
	EXPECT_EQ(log->lines().size(), frames().size());
	EXPECT_TRUE(log->lines().last().endsWith(QStringLiteral("new 299")));
}

TEST_F(LogTest, ALineEndingInACheckedTextShowsItWithItsImagesAndOwnBeginning) {
	// As the chat handler logs a message: the text is checked alone, then ends the line that names
	// its sender. The line shows both, the image the check decoded and none of the removed link.
	makeLog();
	const QString text = QStringLiteral("<img src=\"%1\"> hi <a href=\"javascript:x\">l</a>")
	                         .arg(hostile::pngDataUrl(64, 64, qRgb(4, 5, 6)));
	// The text is checked on its own: the javascript link address is removed and the image is
	// decoded.
	const QString checked = Log::checkedHtml(text);
	Log::log(Log::Information, QStringLiteral("(Channel) <b><i>Server</b>: ") + checked);
	QString shown = frameText(frames().last());
	// The image shows as an object replacement character, removed before comparing. The two spaces
	// are the ones on either side of the image.
	shown.remove(QChar(QChar::ObjectReplacementCharacter));
	EXPECT_EQ(shown, QStringLiteral("[15:09:26] (Channel) Server:  hi l"));
	auto *document = qobject_cast< LogDocument * >(view.document());
	ASSERT_TRUE(document);
	// Only the one 64x64 image is counted: 64*64*4 = 16384 bytes.
	EXPECT_EQ(document->imageBytes(), 64 * 64 * 4);
	EXPECT_FALSE(view.toHtml().contains(QStringLiteral("javascript")));
	// A line that does not end in it is reduced and measured whole.
	Log::log(Log::Information, checked + QStringLiteral(" <a href=\"file:///etc/hostname\">again</a>"));
	EXPECT_FALSE(view.toHtml().contains(QStringLiteral("file:")));
}

// Each text is 1820 repetitions of the 9-character word plus a number, about 16 Ki characters.
// Four hundred of them far exceed maxCharacters, yet the newest message must still be last.
TEST_F(LogTest, TheViewHoldsABoundedNumberOfCharacters) {
	makeLog();
	const QString text = hostile::repeated(QStringLiteral("abcdefgh "), 16 * 1024 / 9);
	for (int i = 0; i < 400; ++i) {
		Log::log(Log::Information, text + QString::number(i));
	}
	EXPECT_LE(view.document()->characterCount(), Log::maxCharacters);
	EXPECT_TRUE(frameText(frames().last()).endsWith(QStringLiteral(" 399")));
}

// One row of the notification table. It gives the type and raw flags to set, whether the log is in
// view and whether the message is own, and the expected highlight count, tray count and tray icon.
struct NotifyCase {
	const char *name;
	Log::MsgType type;
	int flags;
	bool inView;
	bool own;
	int highlights;
	int trays;
	QSystemTrayIcon::MessageIcon icon;
};

class LogNotifyTest : public LogTest, public ::testing::WithParamInterface< NotifyCase > {};

// A tray message, when one is expected, is titled with the type's name.
TEST_P(LogNotifyTest, HighlightAndTrayFollowFlagsViewAndOwnership) {
	const NotifyCase &c = GetParam();
	setFlags(c.type, c.flags);
	makeLog();
	rec.inView = c.inView;
	Log::log(c.type, QStringLiteral("note"), QString(), c.own);
	EXPECT_EQ(rec.highlights, c.highlights);
	ASSERT_EQ(rec.trayTitles.size(), c.trays);
	if (c.trays) {
		EXPECT_EQ(rec.trayTitles.at(0), Log::msgName(c.type));
		EXPECT_EQ(rec.trayIcons.at(0), c.icon);
	}
}

// The rows show that a log in view, or an own message, suppresses both highlight and tray. Debug
// and Critical use the Critical icon, and Warning uses the Warning icon.
INSTANTIATE_TEST_SUITE_P(
    Rules, LogNotifyTest,
    ::testing::Values(
        NotifyCase{"BothOutOfView", Log::UserJoinedChannel, 0x15, false, false, 1, 1, QSystemTrayIcon::Information},
        NotifyCase{"InViewNothing", Log::UserJoinedChannel, 0x15, true, false, 0, 0, QSystemTrayIcon::Information},
        NotifyCase{"OwnNothing", Log::UserJoinedChannel, 0x15, false, true, 0, 0, QSystemTrayIcon::Information},
        NotifyCase{"HighlightOnly", Log::UserJoinedChannel, 0x10, false, false, 1, 0, QSystemTrayIcon::Information},
        NotifyCase{"DebugIsCritical", Log::Debug, 0x04, false, false, 0, 1, QSystemTrayIcon::Critical},
        NotifyCase{"CriticalIsCritical", Log::Critical, 0x04, false, false, 0, 1, QSystemTrayIcon::Critical},
        NotifyCase{"WarningIsWarning", Log::Warning, 0x04, false, false, 0, 1, QSystemTrayIcon::Warning}),
    [](const ::testing::TestParamInfo< NotifyCase > &info) { return std::string(info.param.name); });

// Tags are stripped from the tray text, and the image is named by the phrase "[embedded content]"
// instead.
TEST_F(LogTest, TrayTextNamesEmbeddedContent) {
	setFlags(Log::TextMessage, Log::FlagNotification);
	makeLog();
	Log::log(Log::TextMessage,
	         QStringLiteral("see <img src='%1'/> here").arg(hostile::pngDataUrl(1, 1, qRgb(0, 0, 0))));
	ASSERT_EQ(rec.trayTexts.size(), 1);
	EXPECT_EQ(rec.trayTexts.at(0), QStringLiteral("see [embedded content] here"));
}

// With 20 users connected the join sound plays. With a 21st it does not, and no speech takes its
// place.
TEST_F(LogTest, TheUserLimitSilencesOnlyAboveIt) {
	setFlags(Log::UserJoinedChannel, Log::FlagSoundfile | Log::FlagLimit);
	state->settings.messageSounds[Log::UserJoinedChannel] = QStringLiteral(":/UserJoinedChannel.ogg");
	makeLog();
	connectUsers(20);
	Log::log(Log::UserJoinedChannel, QStringLiteral("twenty"));
	EXPECT_EQ(rec.sounds, QStringList{QStringLiteral(":/UserJoinedChannel.ogg")});
	connectUsers(1);
	Log::log(Log::UserJoinedChannel, QStringLiteral("twenty-one"));
	EXPECT_EQ(rec.sounds.size(), 1);
	EXPECT_TRUE(rec.spoken.isEmpty());
}

TEST_F(LogTest, SelfDeafenedOnlyTheSelfDeafenedSoundPlaysAndNothingIsSpoken) {
	state->settings.deaf = true;
	for (Log::MsgType type : {Log::TextMessage, Log::YouSelfDeafened}) {
		setFlags(type, Log::FlagSoundfile | Log::FlagTts);
		state->settings.messageSounds[type] = QStringLiteral("s%1").arg(type);
	}
	makeLog();
	Log::log(Log::TextMessage, QStringLiteral("a"));
	Log::log(Log::YouSelfDeafened, QStringLiteral("b"));
	EXPECT_EQ(rec.sounds, QStringList{QStringLiteral("s21")});
	EXPECT_TRUE(rec.spoken.isEmpty());
}

// A player that reports failure, or no configured sound together with no player, makes the log
// speak the message instead, exactly once per message.
TEST_F(LogTest, AFailingOrMissingSoundFallsBackToSpeechOnce) {
	setFlags(Log::TextMessage, Log::FlagSoundfile | Log::FlagTts);
	setFlags(Log::PermissionDenied, Log::FlagSoundfile);
	state->settings.messageSounds[Log::TextMessage] = QStringLiteral("broken.ogg");
	state->settings.messageSounds.remove(Log::PermissionDenied);
	Log *log = makeLog();
	rec.soundPlays = false;
	Log::log(Log::TextMessage, QStringLiteral("both flags"));
	// An empty SoundPlayer leaves the log with no way to play a sound.
	log->setSoundPlayer(Log::SoundPlayer());
	Log::log(Log::PermissionDenied, QStringLiteral("no sound file, no player"));
	EXPECT_EQ(rec.spoken, (QStringList{QStringLiteral("both flags"), QStringLiteral("no sound file, no player")}));
}

// With a threshold of 10, "short" is spoken and the 18-character text is dropped. A terse "terse"
// is spoken instead of it, while "terse but long" (14) is also too long and is dropped.
TEST_F(LogTest, SpeechChoosesTheTextByThresholdTerseAndOverride) {
	setFlags(Log::TextMessage, Log::FlagTts);
	state->settings.tts_threshold = 10;
	makeLog();
	Log::log(Log::TextMessage, QStringLiteral("short"));
	Log::log(Log::TextMessage, QStringLiteral("much too long here"));
	Log::log(Log::TextMessage, QStringLiteral("much too long here"), QStringLiteral("terse"));
	Log::log(Log::TextMessage, QStringLiteral("much too long here"), QStringLiteral("terse but long"));
	// An empty but non-null override replaces the spoken text, so an empty string is spoken.
	Log::log(Log::TextMessage, QStringLiteral("replaced"), QString(), false, QStringLiteral(""));
	// True as the sixth argument keeps this message from being spoken at all.
	Log::log(Log::TextMessage, QStringLiteral("ignored"), QString(), false, QString(), true);
	EXPECT_EQ(rec.spoken, (QStringList{QStringLiteral("short"), QStringLiteral("terse"), QString()}));
}

// An own message is not spoken until tts_readback is set.
TEST_F(LogTest, OwnMessagesAreSpokenOnlyWithReadback) {
	setFlags(Log::TextMessage, Log::FlagTts);
	makeLog();
	Log::log(Log::TextMessage, QStringLiteral("mine"), QString(), true);
	state->settings.tts_readback = true;
	Log::log(Log::TextMessage, QStringLiteral("mine again"), QString(), true);
	EXPECT_EQ(rec.spoken, QStringList{QStringLiteral("mine again")});
}

TEST(LogSpeech, LinksAreSimplified) {
	const struct {
		const char *text;
		const char *spoken;
	} cases[] = {
	    {"see https://www.example.org/path?q=1 now", "see link to example.org now"},
	    {"HTTP://Example.ORG/x", "link to example.org"},
	    {"ftp://files.example.org/a", "FTP link to files.example.org"},
	    {"clientid://abc and channelid://id.1/x", "player link and channel link"},
	    {"magnet://xyz", "magnet link"},
	    {"javascript://alert", "javascript://alert"},
	    {"two http://a.example http://b.example", "two link to a.example link to b.example"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Log::simplifyLinksForSpeech(QString::fromUtf8(c.text)), QString::fromUtf8(c.spoken)) << c.text;
	}
}

#ifdef DRENOT_DEVELOPMENT_BUILD
// In development builds, the file named by DRENOT_TEST_LOG_FILE gets one plain line per message
// shown in the view. Block breaks become spaces, a speech-only warning writes nothing, and an
// oversized text writes the notice.
TEST_F(LogTest, TheTestLogFileGetsOnePlainLinePerShownMessage) {
	const QString path = env.path(QStringLiteral("log.txt"));
	env.set("DRENOT_TEST_LOG_FILE", QFile::encodeName(path));
	makeLog();
	Log::log(Log::Information, QStringLiteral("<p>first</p><p>second <b>part</b></p>"));
	// The warning's only flag is speech, so it is neither shown nor written to the file.
	state->settings.messageFlags[Log::Warning] = Log::FlagTts;
	Log::log(Log::Warning, QStringLiteral("not shown"));
	Log::log(Log::Information, QString(200 * 1024, QLatin1Char('z')));
	QFile file(path);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	EXPECT_EQ(QString::fromUtf8(file.readAll()),
	          QStringLiteral("[15:09:26] first second part\n[15:09:26] [[ Text object too large to display ]]\n"));
}
#endif

} // namespace
