#include "ui/log/Log.h"

#include "core/TextToSpeech.h"
#include "settings/GlobalState.h"

#include <QtCore/QThread>
#include <QtCore/QTime>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextBrowser>

#include <vector>

namespace {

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
		defer({type, console, terse, ownMessage, overrideTTS, ignoreTTS});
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
	for (const DeferredLogMessage &message : takeDeferred()) {
		log(message.type, message.console, message.terse, message.ownMessage, message.overrideTTS, message.ignoreTTS);
	}
}

void Log::setView(QTextBrowser *view, QWidget *alertWindow) {
	m_view = view;
	m_alertWindow = alertWindow;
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

	if (flags & LogConsole) {
		const QString line =
		    QStringLiteral("[%1] %2")
		        .arg(QTime::currentTime().toString(settings.use_24h_clock_format ? QStringLiteral("HH:mm:ss")
		                                                                         : QStringLiteral("hh:mm:ss AP")))
		        .arg(console);
		m_lines << line;
		if (m_view) {
			m_view->append(line);
		}
	}
	if ((flags & LogHighlight) && m_alertWindow) {
		QApplication::alert(m_alertWindow);
	}
	if ((flags & LogTTS) && settings.enable_tts && !settings.deaf && !ignoreTTS) {
		const QString spoken = !overrideTTS.isEmpty()
		                           ? overrideTTS
		                           : QTextDocumentFragment::fromHtml(terse.isEmpty() ? console : terse).toPlainText();
		tts->say(spoken);
	}
	// Tray pop-ups and notification sounds come with the tray icon and the audio output.
}

#include "moc_Log.cpp"
