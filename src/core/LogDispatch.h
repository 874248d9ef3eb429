#ifndef DRENOT_CORE_LOGDISPATCH_H_
#define DRENOT_CORE_LOGDISPATCH_H_

#include <QtCore/QString>

#include <vector>

/// The message types of the message log, and the way code below the log window reaches it. The
/// log window (`Log`) inherits this class, so the types read `Log::Warning` and so on there.
///
/// Until start-up installs a forwarder, messages wait in a mutex-guarded queue, first in, first
/// out; the log window replays that queue once it exists.
class LogDispatch {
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
		LogConsole = 0x01,
		LogTTS = 0x02,
		LogBalloon = 0x04,
		LogSoundfile = 0x08,
		LogHighlight = 0x10,
		/// The sound is skipped while the server has more users than the notification limit.
		LogLimit = 0x20,
	};

	/// One message waiting for the log.
	struct DeferredLogMessage {
		MsgType type;
		QString console;
		QString terse;
		bool ownMessage;
		QString overrideTTS;
		bool ignoreTTS;
	};

	/// Receives a message once the log can take it; called on the caller's thread.
	using Forwarder = void (*)(MsgType type, const QString &console, const QString &terse, bool ownMessage,
	                           const QString &overrideTTS, bool ignoreTTS);

	/// Hands the message to the installed forwarder, or queues it while none is installed. Any
	/// thread; for code that may run before the log exists.
	static void logOrDefer(MsgType type, const QString &console, const QString &terse = QString(),
	                       const QString &overrideTTS = QString());

	/// Installs the forwarder (nullptr removes it). Start-up installs the log window's entry point.
	static void setForwarder(Forwarder forwarder);

	/// Appends a message to the queue.
	static void defer(DeferredLogMessage message);
	/// Empties the queue and returns what it held, oldest first.
	static std::vector< DeferredLogMessage > takeDeferred();
	/// How many messages wait.
	static int deferredCount();

protected:
	LogDispatch() = default;
	~LogDispatch() = default;
};

#endif
