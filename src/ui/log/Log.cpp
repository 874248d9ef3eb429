#include "ui/log/Log.h"

#include "app/TextToSpeech.h"
#include "settings/GlobalState.h"
#include "ui/main/MainWindow.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>
#include <QtCore/QTime>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextBrowser>

#include <vector>

namespace {

struct DeferredMessage {
	Log::MsgType type;
	QString console;
	QString terse;
	bool ownMessage;
	QString overrideTTS;
	bool ignoreTTS;
};

QMutex g_deferredMutex;
std::vector< DeferredMessage > g_deferredMessages;

Log *currentLog() {
	return g_globalState ? g_globalState->log : nullptr;
}

} // namespace

Log::Log(QObject *parent) : QObject(parent) {
	tts = new TextToSpeech(this);
	if (g_globalState) {
		tts->setVolume(g_globalState->settings.tts_volume);
	}
}

Log::~Log() = default;

void Log::log(MsgType type, const QString &console, const QString &terse, bool ownMessage, const QString &overrideTTS,
              bool ignoreTTS) {
	Log *target = currentLog();
	if (!target) {
		QMutexLocker lock(&g_deferredMutex);
		g_deferredMessages.push_back({type, console, terse, ownMessage, overrideTTS, ignoreTTS});
		return;
	}
	if (QThread::currentThread() != target->thread()) {
		QMetaObject::invokeMethod(
		    target, [=]() { Log::log(type, console, terse, ownMessage, overrideTTS, ignoreTTS); },
		    Qt::QueuedConnection);
		return;
	}
	target->show(type, console, terse, ownMessage, overrideTTS, ignoreTTS);
}

void Log::processDeferredLogs() {
	std::vector< DeferredMessage > pending;
	{
		QMutexLocker lock(&g_deferredMutex);
		pending.swap(g_deferredMessages);
	}
	for (const DeferredMessage &message : pending) {
		log(message.type, message.console, message.terse, message.ownMessage, message.overrideTTS, message.ignoreTTS);
	}
}

int Log::deferredCount() {
	QMutexLocker lock(&g_deferredMutex);
	return static_cast< int >(g_deferredMessages.size());
}

void Log::setIgnoreCount(MsgType type, int count) {
	m_ignoreCounts.insert(static_cast< int >(type), count);
}

void Log::clearIgnore() {
	m_ignoreCounts.clear();
}

void Log::show(MsgType type, const QString &console, const QString &terse, bool, const QString &overrideTTS,
               bool ignoreTTS) {
	const auto ignored = m_ignoreCounts.find(static_cast< int >(type));
	if (ignored != m_ignoreCounts.end() && ignored.value() > 0) {
		--ignored.value();
		return;
	}
#ifdef DRENOT_DEVELOPMENT_BUILD
	// Lets tests of the whole program follow the log through the debug output.
	if (qEnvironmentVariableIsSet("DRENOT_TEST_LOG_MIRROR")) {
		qDebug("Log: %s", qUtf8Printable(QTextDocumentFragment::fromHtml(console).toPlainText()));
	}
#endif
	const Settings &settings = g_globalState->settings;
	const int flags = settings.messageFlags.value(static_cast< int >(type), LogConsole);
	MainWindow *window = g_globalState->mainWindow;

	if (flags & LogConsole) {
		const QString line =
		    QStringLiteral("[%1] %2")
		        .arg(QTime::currentTime().toString(settings.use_24h_clock_format ? QStringLiteral("HH:mm:ss")
		                                                                         : QStringLiteral("hh:mm:ss AP")))
		        .arg(console);
		m_lines << line;
		if (window && window->qteLog) {
			window->qteLog->append(line);
		}
	}
	if ((flags & LogHighlight) && window) {
		QApplication::alert(window);
	}
	if ((flags & LogTTS) && settings.enable_tts && !settings.deaf && !ignoreTTS) {
		const QString spoken = !overrideTTS.isEmpty()
		                           ? overrideTTS
		                           : QTextDocumentFragment::fromHtml(terse.isEmpty() ? console : terse).toPlainText();
		tts->say(spoken);
	}
	// Tray pop-ups and notification sounds come with the tray icon and the audio output.
}
