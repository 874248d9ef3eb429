#include "ui/log/Log.h"

#include "core/TextToSpeech.h"
#include "model/ClientUser.h"
#include "settings/GlobalState.h"
#include "ui/log/LogDocument.h"
#include "ui/log/LogNotifier.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtGui/QTextBlock>
#include <QtGui/QTextBlockFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocumentFragment>
#include <QtGui/QTextFrame>
#include <QtGui/QTextFrameFormat>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextBrowser>

#include <limits>
#include <vector>

namespace {

Log *currentLog() {
	return g_globalState ? g_globalState->log : nullptr;
}

/// The block format that collapses the empty block between two message frames.
QTextBlockFormat collapsedBlockFormat(QTextBlockFormat format) {
	format.setLineHeight(0, QTextBlockFormat::FixedHeight);
	format.setTopMargin(0);
	format.setBottomMargin(0);
	return format;
}

QString timeStamp(const QTime &time, bool twentyFourHours) {
	return time.toString(twentyFourHours ? QStringLiteral("HH:mm:ss") : QStringLiteral("hh:mm:ss AP"));
}

} // namespace

Log::Log(QObject *parent) : QObject(parent), m_clock([] { return QDateTime::currentDateTime(); }) {
	qRegisterMetaType< LogDispatch::MsgType >("Log::MsgType");
	tts = new TextToSpeech(this);
	if (g_globalState) {
		tts->setVolume(g_globalState->settings.tts_volume);
	}
	m_lastDate = m_clock().date();
}

Log::~Log() = default;

void Log::log(MsgType type, const QString &console, const QString &terse, bool ownMessage, const QString &overrideTTS,
              bool ignoreTTS) {
	Log *target = currentLog();
	if (!target) {
		defer({type, console, terse, ownMessage, overrideTTS, ignoreTTS});
		return;
	}
	if (QThread::currentThread() != target->thread()) {
		QPointer< Log > guarded(target);
		QMetaObject::invokeMethod(
		    target,
		    [=]() {
			    if (guarded) {
				    guarded->logOnThisThread(type, console, terse, ownMessage, overrideTTS, ignoreTTS);
			    }
		    },
		    Qt::QueuedConnection);
		return;
	}
	target->logOnThisThread(type, console, terse, ownMessage, overrideTTS, ignoreTTS);
}

void Log::processDeferredLogs() {
	// Messages queued by other threads while this replay runs are taken by the next round.
	for (std::vector< DeferredLogMessage > pending = takeDeferred(); !pending.empty(); pending = takeDeferred()) {
		for (const DeferredLogMessage &message : pending) {
			log(message.type, message.console, message.terse, message.ownMessage, message.overrideTTS,
			    message.ignoreTTS);
		}
	}
}

void Log::setView(QTextBrowser *view, QWidget *window, QSystemTrayIcon *trayIcon) {
	m_view = view;
	m_window = window;
	if (view) {
		viewDocument();
	}
	if (g_globalState) {
		setMaximumLength(g_globalState->settings.max_log_length);
	}
	m_notifier = std::make_unique< WindowLogNotifier >(window, view, trayIcon);
}

LogDocument *Log::viewDocument() {
	auto *document = qobject_cast< LogDocument * >(m_view->document());
	if (!document) {
		document = new LogDocument(m_view);
		m_view->setDocument(document);
		m_frames.clear();
	}
	// Nobody undoes a log line, and with undo on the document keeps every insertion for good.
	document->setUndoRedoEnabled(false);
	document->setImageBudget(maxImageBytes);
	connect(document, &LogDocument::cleared, this, &Log::forgetShownMessages, Qt::UniqueConnection);
	return document;
}

void Log::clear() {
	if (m_view) {
		m_view->clear();
	}
	forgetShownMessages();
}

void Log::forgetShownMessages() {
	m_frames.clear();
	m_lines.clear();
}

void Log::setMaximumLength(int blocks) {
	// Not the document's own block limit: it cuts through the message frames and can empty the
	// view. Whole messages are dropped instead.
	m_maximumBlocks = qMax(0, blocks);
	trimToMaximumLength();
}

void Log::setNotifier(std::unique_ptr< LogNotifier > notifier) {
	m_notifier = std::move(notifier);
}

void Log::setSoundPlayer(SoundPlayer player) {
	m_soundPlayer = std::move(player);
}

void Log::setClock(std::function< QDateTime() > clock) {
	m_clock = std::move(clock);
	m_lastDate = m_clock().date();
}

void Log::setIgnoreCount(MsgType type, int count) {
	m_ignoreCounts.insert(static_cast< int >(type), count);
}

void Log::clearIgnore() {
	m_ignoreCounts.clear();
}

void Log::logOnThisThread(MsgType type, const QString &console, const QString &terse, bool ownMessage,
                          const QString &overrideTTS, bool ignoreTTS) {
	const QDateTime now = m_clock();

	const auto ignored = m_ignoreCounts.find(static_cast< int >(type));
	if (ignored != m_ignoreCounts.end() && ignored.value() != 0) {
		--ignored.value();
		return;
	}

	// Only the canonical form is parsed by a text document; a refused text's notifications carry
	// the rejection instead.
	const OutsideHtml::Result reduced = reduceOutsideHtml(console);
	QString plain = reduced.accepted ? QTextDocumentFragment::fromHtml(reduced.html).toPlainText() : tooLargeText();
#ifdef DRENOT_DEVELOPMENT_BUILD
	// Lets tests of the whole program follow the log through the debug output.
	if (qEnvironmentVariableIsSet("DRENOT_TEST_LOG_MIRROR")) {
		qDebug("Log: %s", qUtf8Printable(plain));
	}
#endif
	const Settings &settings = g_globalState->settings;
	int flags = settings.messageFlags.value(static_cast< int >(type), 0);

	if (flags & FlagConsole) {
		m_lines << QStringLiteral("[%1] %2").arg(timeStamp(now.time(), settings.use_24h_clock_format), console);
		// With a view the lines go with their messages (trimToMaximumLength); without one by count.
		if (!m_view && m_lines.size() > defaultMaxMessages) {
			m_lines.erase(m_lines.begin(), m_lines.begin() + defaultMaxMessages / 8);
		}
		appendToView(reduced, plain, now, ownMessage);
	}
	forgetCheckedText();

	if (!ownMessage) {
		if (m_notifier && !m_notifier->logInView()) {
			if (flags & FlagHighlight) {
				m_notifier->highlight();
			}
			if (flags & FlagNotification) {
				plain.replace(QChar(0xFFFC), tr("[embedded content]"));
				QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::Information;
				if (type == Debug || type == Critical) {
					icon = QSystemTrayIcon::Critical;
				} else if (type == Warning) {
					icon = QSystemTrayIcon::Warning;
				}
				m_notifier->trayMessage(QCoreApplication::translate("Log", msgName(type).toUtf8().constData()), plain,
				                        icon, 10000);
			}
		}

		if (settings.deaf && type != YouSelfDeafened) {
			return;
		}

		const bool overLimit = (flags & FlagLimit) && ClientUser::all().size() > settings.notification_user_limit;
		if ((flags & FlagSoundfile) && !overLimit) {
			const QString file = settings.messageSounds.value(static_cast< int >(type));
			if (!m_soundPlayer || !m_soundPlayer(file, settings.notification_volume)) {
				qWarning("Sound file \"%s\" is not a valid audio file, fallback to TTS.", qUtf8Printable(file));
				flags = (flags & ~FlagSoundfile) | FlagTts;
			}
		}
	}

	if (ownMessage && !settings.tts_readback) {
		return;
	}
	if (settings.deaf || !settings.enable_tts || !(flags & FlagTts) || ignoreTTS) {
		return;
	}
	if (!overrideTTS.isNull()) {
		plain = overrideTTS;
	}
	plain = simplifyLinksForSpeech(plain);
	if (plain.size() <= settings.tts_threshold) {
		tts->say(plain);
	} else if (!terse.isEmpty() && terse.size() <= settings.tts_threshold) {
		tts->say(terse);
	}
}

void Log::appendToView(const OutsideHtml::Result &reduced, const QString &plain, const QDateTime &now,
                       bool ownMessage) {
	if (!m_view) {
		return;
	}
	const Settings &settings = g_globalState->settings;

	QTextCursor cursor = m_view->textCursor();
	cursor.movePosition(QTextCursor::End);

	QTextFrameFormat frameFormat;
	frameFormat.setTopMargin(0);
	frameFormat.setBottomMargin(settings.log_message_margins);

	QScrollBar *scrollBar = m_view->verticalScrollBar();
	const int oldScroll = scrollBar->value();
	const bool keepPosition = !ownMessage && oldScroll != scrollBar->maximum();

	// One edit for the whole line: the document lays out (and rescans its frames) once, not after
	// each of the steps below.
	LogDocument *document = viewDocument();
	cursor.beginEditBlock();
	const QTextBlockFormat collapsed = collapsedBlockFormat(cursor.blockFormat());
	cursor.setBlockFormat(collapsed);
	QTextFrame *group = groupForNextMessage(cursor, collapsed);

	if (now.date() != m_lastDate) {
		m_lastDate = now.date();
		cursor.insertFrame(frameFormat);
		m_frames.push_back(Frame());
		cursor.insertHtml(
		    tr("[Date changed to %1]\n").arg(QLocale().toString(now.date(), QLocale::ShortFormat).toHtmlEscaped()));
		mirrorToTestFile(cursor.block().text());
		cursor.setPosition(group->lastPosition());
		cursor.setBlockFormat(collapsed);
		group = groupForNextMessage(cursor, collapsed);
	}

	QString lineBreaks = plain;
	lineBreaks.replace(QLatin1String("\r\n"), QLatin1String("\n"));
	lineBreaks.replace(QLatin1Char('\r'), QLatin1Char('\n'));
	static const QRegularExpression blankEnd(QStringLiteral("\n[ \t]*$"));
	if (blankEnd.match(lineBreaks).hasMatch()) {
		frameFormat.setBorder(1);
		frameFormat.setPadding(2);
		frameFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Dashed);
	}

	cursor.insertFrame(frameFormat);
	const int messageStart = cursor.position();
	const QString stamp = timeStamp(now.time(), settings.use_24h_clock_format);
	cursor.insertHtml(formatSpan(QStringLiteral("[%1] ").arg(stamp).toHtmlEscaped(), SpanTime));
	const qint64 imageBytesBefore = document->imageBytes();
	insertReduced(reduced, &cursor);
	m_frames.push_back({true, qMax< qint64 >(0, document->imageBytes() - imageBytesBefore)});
	const int messageEnd = cursor.position();

	cursor.setPosition(group->lastPosition());
	cursor.setBlockFormat(collapsed);
	cursor.movePosition(QTextCursor::End);
	cursor.endEditBlock();
	m_view->setTextCursor(cursor);
	if (keepPosition) {
		scrollBar->setValue(oldScroll);
	}

	QTextCursor shown(m_view->document());
	shown.setPosition(messageStart);
	shown.setPosition(messageEnd, QTextCursor::KeepAnchor);
	mirrorToTestFile(shown.selectedText());
	trimToMaximumLength();
}

QTextFrame *Log::groupForNextMessage(QTextCursor &cursor, const QTextBlockFormat &collapsed) {
	// Each message frame is inserted into a group frame of at most `messagesPerGroup` of them: a
	// text document walks all frames of a level on each change, so the frames of the top level stay
	// few however many messages the log holds.
	QTextFrame *root = cursor.document()->rootFrame();
	const QList< QTextFrame * > groups = root->childFrames();
	QTextFrame *group = groups.isEmpty() ? nullptr : groups.last();
	if (!group || group->childFrames().size() >= messagesPerGroup) {
		cursor.movePosition(QTextCursor::End);
		cursor.setBlockFormat(collapsed);
		QTextFrameFormat groupFormat;
		groupFormat.setMargin(0);
		groupFormat.setPadding(0);
		groupFormat.setBorder(0);
		group = cursor.insertFrame(groupFormat);
		QTextCursor after(cursor.document());
		after.movePosition(QTextCursor::End);
		after.setBlockFormat(collapsed);
	}
	cursor.setPosition(group->lastPosition());
	cursor.setBlockFormat(collapsed);
	return group;
}

QList< QTextFrame * > Log::messageFrames() const {
	QList< QTextFrame * > frames;
	for (QTextFrame *group : m_view->document()->rootFrame()->childFrames()) {
		frames += group->childFrames();
	}
	return frames;
}

void Log::trimToMaximumLength() {
	if (!m_view) {
		return;
	}
	LogDocument *document = viewDocument();
	const int blockLimit = m_maximumBlocks;
	const auto overLimit = [&] {
		return (blockLimit > 0 && document->blockCount() > blockLimit) || int(m_frames.size()) > defaultMaxMessages ||
		       document->characterCount() > maxCharacters || document->imageBytes() > maxImageBytes;
	};
	if (!overLimit()) {
		return;
	}
	// The document's own limit cannot cut through the message frames, so whole messages go, oldest
	// first, together with the empty block before each. Each removal copies the rest of the view,
	// so an eighth of the view goes at once: a line still costs the same however long the log is.
	// The newest message always stays.
	const QList< QTextFrame * > frames = messageFrames();
	if (frames.size() < 2 || frames.size() != int(m_frames.size())) {
		return;
	}
	const int blockTarget = blockLimit > 0 ? blockLimit - blockLimit / 8 : std::numeric_limits< int >::max();
	const int messageTarget = defaultMaxMessages - defaultMaxMessages / 8;
	const int characterTarget = maxCharacters - maxCharacters / 8;
	const qint64 imageTarget = maxImageBytes - maxImageBytes / 8;
	int drop = 0;
	int blocksLeft = document->blockCount();
	int charactersLeft = document->characterCount();
	int messagesLeft = int(m_frames.size());
	qint64 imageBytesLeft = document->imageBytes();
	while (drop < frames.size() - 1 && (blocksLeft > blockTarget || messagesLeft > messageTarget ||
	                                    charactersLeft > characterTarget || imageBytesLeft > imageTarget)) {
		const QTextFrame *frame = frames.at(drop);
		const int end = frame->lastPosition() + 1;
		const int begin = drop == 0 ? 0 : frames.at(drop - 1)->lastPosition() + 1;
		charactersLeft -= end - begin;
		blocksLeft -= document->findBlock(end).blockNumber() - document->findBlock(begin).blockNumber();
		imageBytesLeft -= m_frames.at(std::size_t(drop)).imageBytes;
		--messagesLeft;
		++drop;
	}
	// Within the group of the newest dropped message the messages up to it go; the groups before
	// it go whole.
	QTextFrame *lastDropped = frames.at(drop - 1);
	QTextFrame *group = lastDropped->parentFrame();
	QTextFrame *lastWholeGroup = nullptr;
	if (group->childFrames().last() == lastDropped) {
		lastWholeGroup = group;
	} else {
		QTextCursor oldest(document);
		oldest.setPosition(group->firstPosition());
		oldest.setPosition(lastDropped->lastPosition() + 1, QTextCursor::KeepAnchor);
		oldest.removeSelectedText();
		const QList< QTextFrame * > groups = document->rootFrame()->childFrames();
		const int index = groups.indexOf(group);
		lastWholeGroup = index > 0 ? groups.at(index - 1) : nullptr;
	}
	if (lastWholeGroup) {
		QTextCursor oldest(document);
		oldest.setPosition(0);
		oldest.setPosition(lastWholeGroup->lastPosition() + 1, QTextCursor::KeepAnchor);
		oldest.removeSelectedText();
	}
	int linesDropped = 0;
	for (int i = 0; i < drop; ++i) {
		linesDropped += m_frames.front().hasLine ? 1 : 0;
		m_frames.pop_front();
	}
	m_lines.erase(m_lines.begin(), m_lines.begin() + qMin(linesDropped, m_lines.size()));
	// The images of the dropped messages are released (Qt's document keeps every image it loaded).
	document->releaseUnusedImages();
}

void Log::mirrorToTestFile(const QString &line) const {
#ifdef DRENOT_DEVELOPMENT_BUILD
	// Black-box tests read what the view shows, one message a line.
	const QString path = qEnvironmentVariable("DRENOT_TEST_LOG_FILE");
	if (path.isEmpty()) {
		return;
	}
	QString flat = line;
	for (const QChar separator : {QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator), QChar('\n'),
	                              QChar('\r'), QChar(QChar::Nbsp)}) {
		flat.replace(separator, QLatin1Char(' '));
	}
	QFile file(path);
	if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
		file.write(flat.toUtf8() + '\n');
	}
#else
	Q_UNUSED(line);
#endif
}

#include "moc_Log.cpp"
