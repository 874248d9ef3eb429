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
		Debug = 0,
		Critical = 1,
		Warning = 2,
		Information = 3,
		ServerConnected = 4,
		ServerDisconnected = 5,
		UserJoinedServer = 6,
		UserLeftServer = 7,
		UserRecordingStateChanged = 8,
		UserKickedYouOrByYou = 9,
		UserKicked = 10,
		YouSelfMuted = 11,
		OtherSelfMutedDeafened = 12,
		UserMutedYou = 13,
		UserMutedByYou = 14,
		UserMutedOther = 15,
		UserJoinedChannel = 16,
		UserLeftChannel = 17,
		PermissionDenied = 18,
		TextMessage = 19,
		YouSelfUnmuted = 20,
		YouSelfDeafened = 21,
		YouSelfUndeafened = 22,
		UserRenamed = 23,
		YouJoinedChannel = 24,
		YouJoinedChannelMoved = 25,
		UserConnectedAndEnteredChannel = 26,
		UserLeftChannelAndDisconnected = 27,
		PrivateTextMessage = 28,
		UserStartedListeningToChannel = 29,
		UserStoppedListeningToChannel = 30,
		PluginMessage = 31,
	};

	static constexpr MsgType firstMsgType = Debug;
	static constexpr MsgType lastMsgType = PluginMessage;

	/// The English name of a message type ("Debug", "Critical", ...); empty for a number outside the table.
	static QString msgName(MsgType type);

	/// Notification flags per message type, as the settings key "traits" keeps them.
	enum MsgFlag {
		/// Append the message to the log view.
		FlagConsole = 0x01,
		/// Speak the message.
		FlagTts = 0x02,
		/// Show a tray message while the log is not in view.
		FlagNotification = 0x04,
		/// Play the type's sound file.
		FlagSoundfile = 0x08,
		/// Flash the window's taskbar entry while the log is not in view.
		FlagHighlight = 0x10,
		/// No sound while more users are connected than the notification limit.
		FlagLimit = 0x20,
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
	/// thread; for code that may run before the log exists. A message queued while another thread
	/// installs the forwarder is still replayed: installing and queueing share the queue's lock.
	static void logOrDefer(MsgType type, const QString &console, const QString &terse = QString(),
	                       const QString &overrideTTS = QString());

	/// Installs the forwarder (nullptr removes it). Start-up installs the log window's entry point
	/// and then replays the queue.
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
