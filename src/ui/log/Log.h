#ifndef DRENOT_UI_LOG_LOG_H_
#define DRENOT_UI_LOG_LOG_H_

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TextToSpeech;

/// The message log and notification dispatcher. Any thread may log; the lines are shown on the GUI
/// thread. Messages logged before the log exists wait until start-up replays them.
class Log : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(Log)

public:
	/// The type of a log line. The settings keep notification flags and sound files by this number,
	/// so the numbers never change.
	enum MsgType {
		DebugInfo = 0,
		CriticalError = 1,
		Warning = 2,
		Information = 3,
		ServerConnected = 4,
		ServerDisconnected = 5,
		UserJoin = 6,
		UserLeave = 7,
		Recording = 8,
		YouKicked = 9,
		UserKicked = 10,
		SelfMute = 11,
		OtherSelfMute = 12,
		YouMuted = 13,
		YouMutedOther = 14,
		OtherMutedOther = 15,
		ChannelJoin = 16,
		ChannelLeave = 17,
		PermissionDenied = 18,
		TextMessage = 19,
		SelfUnmute = 20,
		SelfDeaf = 21,
		SelfUndeaf = 22,
		UserRenamed = 23,
		SelfChannelJoin = 24,
		SelfChannelJoinOther = 25,
		ChannelJoinConnect = 26,
		ChannelLeaveDisconnect = 27,
		PrivateTextMessage = 28,
		ChannelListeningAdd = 29,
		ChannelListeningRemove = 30,
		PluginMessage = 31,
	};

	static constexpr MsgType firstMsgType = DebugInfo;
	static constexpr MsgType lastMsgType = PluginMessage;

	/// The English name of a message type ("Debug", "Critical", ...); empty for a number outside the table.
	static QString msgName(MsgType type);

	/// Notification flags per message type, as the settings keep them.
	enum MsgSettings {
		LogConsole   = 0x01,
		LogTTS       = 0x02,
		LogBalloon   = 0x04,
		LogSoundfile = 0x08,
		LogHighlight = 0x10,
		/// The sound is skipped while the server has more users than the notification limit.
		LogLimit     = 0x20,
	};

	/// Creates the text-to-speech engine with the configured volume.
	explicit Log(QObject *parent = nullptr);
	~Log() override;

	/// Logs one message with the notifications its type's flags ask for. Callable from any thread;
	/// before the log exists the message is queued.
	static void log(MsgType type, const QString &console, const QString &terse = QString(), bool ownMessage = false,
	                const QString &overrideTTS = QString(), bool ignoreTTS = false);

	/// Logs, in order, every message queued before the log existed, and empties the queue.
	static void processDeferredLogs();

	/// How many messages wait for the log.
	static int deferredCount();

	/// The next count messages of the type are dropped; 1 << 30 silences it until clearIgnore().
	void setIgnoreCount(MsgType type, int count);
	/// Lets every type through again.
	void clearIgnore();

	/// The lines shown so far, as HTML.
	const QStringList &lines() const { return m_lines; }

	TextToSpeech *tts = nullptr;

private:
	void show(MsgType type, const QString &console, const QString &terse, bool ownMessage,
	          const QString &overrideTTS, bool ignoreTTS);

	QStringList m_lines;
	QHash< int, int > m_ignoreCounts;
};

#endif
