#ifndef DRENOT_UI_LOG_LOG_H_
#define DRENOT_UI_LOG_LOG_H_

#include "core/LogDispatch.h"
#include "ui/log/OutsideHtml.h"

#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <deque>
#include <functional>
#include <memory>

class Channel;
class ClientUser;
class LogDocument;
class LogNotifier;
class QSystemTrayIcon;
class QTextBlockFormat;
class QTextBrowser;
class QTextCursor;
class QTextFrame;
class QWidget;
class TextToSpeech;

/// The message log and notification dispatcher. Any thread may log; the lines are shown on the GUI
/// thread. Messages logged before the log exists wait until start-up replays them.
///
/// Each message is appended to the view in its own frame after a time stamp, and notifies by the
/// flags of its type in the settings: taskbar highlight and tray message while the log is not in
/// view, a sound (or speech when no sound can be played), speech. All HTML is shown only after
/// `validHtml` checked it.
class Log : public QObject, public LogDispatch {
	Q_OBJECT
	Q_DISABLE_COPY(Log)

public:
	/// The style class of a span or user link.
	enum SpanKind { SpanTime = 0, SpanServer = 1, SpanPrivilege = 2, SpanSource = 3, SpanTarget = 4 };

	/// Plays a sound file at a volume factor; false when it could not be played.
	using SoundPlayer = std::function< bool(const QString &file, float volume) >;

	/// Creates the text-to-speech engine with the configured volume.
	explicit Log(QObject *parent = nullptr);
	~Log() override;

	/// Logs one message with the notifications its type's flags ask for. Callable from any thread:
	/// other threads' calls are re-posted to the log's thread in their order. Before the log exists
	/// the message is queued.
	static void log(MsgType type, const QString &console, const QString &terse = QString(), bool ownMessage = false,
	                const QString &overrideTTS = QString(), bool ignoreTTS = false);

	/// Logs, in order, every message queued before the log existed, and empties the queue.
	static void processDeferredLogs();

	/// Where messages are shown: the view gets a `LogDocument` (which loads nothing from outside)
	/// limited to `max_log_length` blocks; the window and the optional tray icon are what the
	/// notifications use. The owner of these widgets may delete them at any time.
	void setView(QTextBrowser *view, QWidget *window, QSystemTrayIcon *trayIcon = nullptr);
	/// Keeps at most blocks text blocks in the view (0 or less: only the default bounds below) by
	/// dropping the oldest messages with their images and kept lines, an eighth of the limit at a
	/// time; the newest message always stays.
	void setMaximumLength(int blocks);
	/// Replaces how highlights and tray messages reach the user (tests record them).
	void setNotifier(std::unique_ptr< LogNotifier > notifier);
	/// How notification sounds are played; the composition root registers the audio output here.
	/// Without one every sound falls back to speech.
	void setSoundPlayer(SoundPlayer player);
	/// The clock of time stamps and date lines (tests set one).
	void setClock(std::function< QDateTime() > clock);

	/// Empties the view and forgets its messages, their lines and their images.
	void clear();

	/// The next count messages of the type are dropped; 1 << 30 silences it until clearIgnore().
	void setIgnoreCount(MsgType type, int count);
	/// Lets every type through again.
	void clearIgnore();

	/// The messages written to the view so far: the time stamp in brackets, a space and the HTML
	/// they were logged with.
	const QStringList &lines() const { return m_lines; }

	TextToSpeech *tts = nullptr;

	// HTML of the log and of every view of outside rich text. GUI thread only.

	/// "<span class='log-KIND'>text</span>"; the text is not escaped. Kinds: time, server, privilege.
	static QString formatSpan(const QString &text, SpanKind kind);
	/// A "clientid" link to the user (by certificate hash when it is 40 hexadecimal digits, else by
	/// session and server digest), or the server's span for a null user. Kinds: source, target.
	static QString formatClientUser(ClientUser *user, SpanKind kind, const QString &displayName = QString());
	/// A "channelid" link to the channel of the connected server.
	static QString formatChannel(Channel *channel);
	/// The link schemes that survive validation, in their fixed order.
	static QStringList allowedSchemes();
	/// Reduces the HTML to its canonical form (`OutsideHtml`), lays that out off-screen, removes
	/// links whose scheme is not allowed and rejects texts that are too large: over the length bound,
	/// given up by the parser, laid out larger than 2048 by 2048 or in more than `maxLines` lines.
	/// With a cursor the result is inserted there and a null string returned; without one the
	/// sanitised HTML or the error text is returned.
	static QString validHtml(const QString &html, QTextCursor *cursor = nullptr);
	/// For outside HTML embedded in a log line: its canonical form when `validHtml` accepts it, else
	/// `validHtml`'s error text, so that the rest of the line stays readable.
	static QString checkedHtml(const QString &html);
	/// The view keeps at most this many messages, and at most `maxCharacters` characters, whatever
	/// `max_log_length` says. Each message is a frame, and the text document walks the whole view
	/// again for every frame inserted: this bound is what keeps that walk a small part of a line's
	/// cost (with 1,000 messages it came to a quarter).
	static constexpr int defaultMaxMessages = 500;
	static constexpr int maxCharacters = 2 * 1024 * 1024;
	/// The view keeps at most this many bytes of decoded images (and the newest message's images
	/// beyond it): older messages go with their images first.
	static constexpr qint64 maxImageBytes = qint64(64) * 1024 * 1024;
	/// A text laid out in more lines than this is too large to show.
	static constexpr int maxLines = 1000;
	/// An inline image element carrying the bytes as a Base64 data URL in lines of 72 characters.
	static QString imageBytesToHtml(const QByteArray &format, const QByteArray &imageData);
	/// The image as inline JPEG HTML shorter than maxLength characters (0: any length), trying
	/// qualities from 100 down to 10; a null string when none is short enough.
	static QString compressImageToHtml(QImage image, int maxLength = 0);

	/// The spoken form of a text: each address with an allowed scheme becomes a short description.
	static QString simplifyLinksForSpeech(const QString &text);

private:
	void logOnThisThread(MsgType type, const QString &console, const QString &terse, bool ownMessage,
	                     const QString &overrideTTS, bool ignoreTTS);
	void appendToView(const OutsideHtml::Result &reduced, const QString &plain, const QDateTime &now, bool ownMessage);
	void mirrorToTestFile(const QString &line) const;
	/// The view was emptied: none of its messages, lines or images are kept any more.
	void forgetShownMessages();
	/// The view's document, a `LogDocument` without undo and with the image budget (one is set when
	/// the view has another).
	LogDocument *viewDocument();
	/// The group frame the next message goes into, with the cursor in it after its messages.
	static QTextFrame *groupForNextMessage(QTextCursor &cursor, const QTextBlockFormat &collapsed);
	static constexpr int messagesPerGroup = 32;
	/// The frames of the messages in the view, oldest first.
	QList< QTextFrame * > messageFrames() const;
	/// Drops the oldest messages of the view while it holds more blocks than its maximum.
	void trimToMaximumLength();
	static QWidget *screenWidget();
	static QString tooLargeText();
	static OutsideHtml::Result reduceOutsideHtml(const QString &html);
	/// Lets go of the text (and its images) the last `checkedHtml` kept for the line it ends.
	static void forgetCheckedText();
	/// Lays canonical HTML out in the document; the error text of a rejected text, else a null
	/// string.
	static QString layOutInto(LogDocument &document, const QString &canonicalHtml);
	/// `validHtml` of an already reduced text.
	static QString insertReduced(const OutsideHtml::Result &reduced, QTextCursor *cursor);

	QPointer< QTextBrowser > m_view;
	QPointer< QWidget > m_window;
	std::unique_ptr< LogNotifier > m_notifier;
	SoundPlayer m_soundPlayer;
	std::function< QDateTime() > m_clock;
	QStringList m_lines;
	/// One entry per frame of the view, oldest first.
	struct Frame {
		/// Whether it holds a message of `m_lines`.
		bool hasLine = false;
		/// The bytes of the decoded images it brought into the view.
		qint64 imageBytes = 0;
	};
	std::deque< Frame > m_frames;
	QHash< int, int > m_ignoreCounts;
	QDate m_lastDate;
	int m_maximumBlocks = 0;
};

Q_DECLARE_METATYPE(LogDispatch::MsgType)

#endif
