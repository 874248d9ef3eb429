/*
 * Drives the client's server-message handlers through the shared MessageHandlersTest fixture. Each
 * test builds a protobuf message and hands it to deliver(), or passes raw bytes to deliverRaw(),
 * under its TCP message type. It then checks what landed in the server handler, the global state,
 * the main window and the log. Several tests run a table of cases in one loop and reset the
 * touched state at the top of each pass, so no case can pass on a value left by the one before.
 * Channels and users that a message refers to are set up first with addChannel() and addUser().
 */
#include "MessageHandlerFixture.h"
#include "audio/AudioInput.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "net/ProtocolTypes.h"
#include "net/ServerHandler.h"
#include "net/ServerHandlerMessageEvent.h"
#include "net/UdpPacketCodec.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "ui/audio/VoiceRecorderDialog.h"
#include "ui/log/Log.h"
#include "ui/main/MainWindow.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAction>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <functional>

using Palvor::Protocol::TCPMessageType;

namespace {

// The 32-bit version_v1 spreads into the 64-bit form one field per 16 bits. 0x00010203 has 0x0001
// in its high 16 bits and 0x02 and 0x03 in its two low bytes, which gives 0x0001000200030000. When
// version_v2 is also present it wins, and with neither field the version becomes 0.
TEST_F(MessageHandlersTest, VersionFormsGiveTheServerVersion) {
	struct Case {
		const char *name;
		bool hasV1;
		std::uint32_t v1;
		bool hasV2;
		std::uint64_t v2;
		std::uint64_t expected;
	};
	const Case cases[] = {
	    {"neither field", false, 0, false, 0, 0},
	    {"old form only", true, 0x00010203, false, 0, 0x0001000200030000ULL},
	    {"both, new wins", true, 0x00010203, true, 0x0001000500030000ULL, 0x0001000500030000ULL},
	};
	for (const Case &c : cases) {
		// Seeded with 42 so the "neither field" case shows that the handler wrote 0 rather than
		// leaving the old value in place.
		handler().serverVersion = 42;
		PalvorProto::Version version;
		if (c.hasV1) {
			version.set_version_v1(c.v1);
		}
		if (c.hasV2) {
			version.set_version_v2(c.v2);
		}
		deliver(TCPMessageType::Version, version);
		EXPECT_EQ(handler().serverVersion, c.expected) << c.name;
		// The UDP decoder must be given the same version that the handler stored.
		EXPECT_EQ(handler().udpDecoder->peerVersion(), c.expected) << c.name;
	}
}

// os_version is kept only once os is also set, while release is stored from the first message on.
TEST_F(MessageHandlersTest, OsVersionWithoutOsIsNotStored) {
	handler();
	PalvorProto::Version version;
	version.set_os_version("12");
	version.set_release("1.5.3");
	deliver(TCPMessageType::Version, version);
	EXPECT_TRUE(handler().serverOsVersion.isEmpty());
	EXPECT_EQ(handler().serverRelease, QStringLiteral("1.5.3"));

	// The same message again, now with os set, stores both os and the os_version that was ignored
	// before.
	version.set_os("Linux");
	deliver(TCPMessageType::Version, version);
	EXPECT_EQ(handler().serverOs, QStringLiteral("Linux"));
	EXPECT_EQ(handler().serverOsVersion, QStringLiteral("12"));
}

// A reject logs its reason HTML-escaped, so "a<b" turns into "a&lt;b". It also records the reject
// type on the window as an integer and hides the next ServerDisconnected log line.
TEST_F(MessageHandlersTest, RejectNamesTheReasonAndSwallowsTheNextDisconnectLine) {
	PalvorProto::Reject reject;
	reject.set_type(PalvorProto::Reject::NoCertificate);
	reject.set_reason("a<b");
	deliver(TCPMessageType::Reject, reject);
	EXPECT_EQ(window->lastRejectType, 7);
	EXPECT_EQ(logLines().last(), QStringLiteral("Server connection rejected: a&lt;b."));

	// Of the two disconnect lines only the second reaches the log, so exactly one line is added.
	const int before = logLines().size();
	Log::log(Log::ServerDisconnected, QStringLiteral("swallowed"));
	Log::log(Log::ServerDisconnected, QStringLiteral("shown"));
	ASSERT_EQ(logLines().size(), before + 1);
	EXPECT_EQ(logLines().last(), QStringLiteral("shown"));

	// The reason is still "a<b", yet the log names the username clash, so for UsernameInUse the
	// shown text does not come from the reason.
	reject.set_type(PalvorProto::Reject::UsernameInUse);
	deliver(TCPMessageType::Reject, reject);
	EXPECT_EQ(window->lastRejectType, 5);
	EXPECT_EQ(logLines().last(), QStringLiteral("Server connection rejected: Username in use."));
}

// The "same version" case treats 0x0001000500030000 as the client's own version. A suggestion only
// one higher in its lowest 16 bits therefore already counts as newer, and it is printed as 1.5.3.
// Push-to-talk advice appears only while the transmit mode is something other than push-to-talk.
TEST_F(MessageHandlersTest, SuggestConfigAdvisesOnlyOnDifferences) {
	struct Case {
		const char *name;
		std::uint64_t version;
		bool pushToTalk;
		Settings::AudioTransmit mode;
		QString expected;
	};
	const Case cases[] = {
	    {"same version", 0x0001000500030000ULL, false, Settings::AudioTransmit::VAD, QString()},
	    {"newer version", 0x0001000500030001ULL, false, Settings::AudioTransmit::VAD,
	     QStringLiteral("The server requests minimum client version 1.5.3")},
	    {"push-to-talk wanted", 0, true, Settings::AudioTransmit::VAD,
	     QStringLiteral("The server requests Push-to-Talk be enabled.")},
	    {"push-to-talk already on", 0, true, Settings::AudioTransmit::PushToTalk, QString()},
	};
	for (const Case &c : cases) {
		// The push-to-talk advice is compared against this setting, so each case sets it before
		// delivering.
		state->settings.transmit_mode = c.mode;
		PalvorProto::SuggestConfig suggestion;
		// A zero version marks the push-to-talk cases, which leave version_v2 unset.
		if (c.version) {
			suggestion.set_version_v2(c.version);
		} else {
			suggestion.set_push_to_talk(c.pushToTalk);
		}
		const int before = logLines().size();
		deliver(TCPMessageType::SuggestConfig, suggestion);
		// An empty expectation means that no line at all may be logged.
		if (c.expected.isEmpty()) {
			EXPECT_EQ(logLines().size(), before) << c.name;
		} else {
			ASSERT_EQ(logLines().size(), before + 1) << c.name;
			EXPECT_EQ(logLines().last(), c.expected) << c.name;
		}
	}
}

// Fields missing from a ServerConfig leave their values alone. The first message lacks
// message_length, so the seeded 777 survives, while recording_allowed=false turns off both the
// recording action and the state flag.
TEST_F(MessageHandlersTest, ServerConfigAppliesOnlyPresentFields) {
	state->maxMessageLength = 777;
	window->enableRecording(true);
	PalvorProto::ServerConfig config;
	config.set_recording_allowed(false);
	deliver(TCPMessageType::ServerConfig, config);
	EXPECT_FALSE(window->qaRecording->isEnabled());
	EXPECT_FALSE(state->recordingAllowed);
	EXPECT_EQ(state->maxMessageLength, 777u);

	// Reusing the message keeps recording_allowed set and adds message_length, so both take
	// effect.
	config.set_message_length(100);
	config.set_recording_allowed(true);
	deliver(TCPMessageType::ServerConfig, config);
	EXPECT_EQ(state->maxMessageLength, 100u);
	EXPECT_TRUE(state->recordingAllowed);
}

// Two triggers of the recording action share one visible dialog. Both endings, a ServerConfig that
// forbids recording and a disconnect, destroy that dialog and clear the window's pointer.
TEST_F(MessageHandlersTest, TheRecordingActionKeepsOneRecorderDialogUntilItFinishes) {
	struct Case {
		const char *ending;
		std::function< void() > end;
	};
	const Case cases[] = {
	    {"the server forbids recording",
	     [this] {
		     PalvorProto::ServerConfig config;
		     config.set_recording_allowed(false);
		     deliver(TCPMessageType::ServerConfig, config);
	     }},
	    {"the connection ends",
	     [this] { emit handler().disconnected(QAbstractSocket::RemoteHostClosedError, QString()); }},
	};
	for (const Case &c : cases) {
		handler();
		window->enableRecording(true);
		window->qaRecording->trigger();
		QDialog *opened = window->voiceRecorderDialog;
		ASSERT_NE(qobject_cast< VoiceRecorderDialog * >(opened), nullptr) << c.ending;
		EXPECT_TRUE(opened->isVisible()) << c.ending;
		// A second trigger while the dialog is open must not build another one.
		window->qaRecording->trigger();
		EXPECT_EQ(window->voiceRecorderDialog, opened) << c.ending;
		EXPECT_EQ(window->findChildren< VoiceRecorderDialog * >().size(), 1) << c.ending;

		c.end();
		// The dialog goes away through deferred deletion, so those events are flushed before the
		// pointer and the children are checked.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		EXPECT_EQ(window->voiceRecorderDialog, nullptr) << c.ending;
		EXPECT_TRUE(window->findChildren< VoiceRecorderDialog * >().isEmpty()) << c.ending;
	}
}

// ServerSync and ServerConfig each carry max_bandwidth. Either one must store it in the state and
// push the bitrate and frames per packet from AudioInput::fitToBandwidth into the running input. A
// negative limit sends the message without the field.
TEST_F(MessageHandlersTest, TheServersBandwidthLimitReachesTheStateAndTheRunningInput) {
	handler();
	addUser(4, "me", 0);
	const auto input = std::make_shared< AudioInput >();
	state->audioInput = input;
	struct Case {
		const char *name;
		std::function< void(int) > send;
	};
	const Case cases[] = {
	    {"sync",
	     [this](int limit) {
		     PalvorProto::ServerSync sync;
		     sync.set_session(4);
		     if (limit >= 0) {
			     sync.set_max_bandwidth(static_cast< unsigned int >(limit));
		     }
		     deliver(TCPMessageType::ServerSync, sync);
	     }},
	    {"config",
	     [this](int limit) {
		     PalvorProto::ServerConfig config;
		     if (limit >= 0) {
			     config.set_max_bandwidth(static_cast< unsigned int >(limit));
		     }
		     deliver(TCPMessageType::ServerConfig, config);
	     }},
	};
	for (const Case &c : cases) {
		// Reset on every pass so the second sender is judged on its own rather than on the first
		// sender's result.
		state->maxBandwidth = -1;
		input->bitrate = 0;
		c.send(24000);
		const AudioInput::BandwidthFit fit = AudioInput::fitToBandwidth(state->settings, 24000);
		EXPECT_EQ(state->maxBandwidth, 24000) << c.name;
		EXPECT_EQ(input->bitrate.load(), fit.bitrate) << c.name;
		EXPECT_EQ(input->framesPerPacket.load(), fit.frames) << c.name;
		// Confirms that a 24000 limit really forces a bitrate below the configured audio quality.
		EXPECT_LT(fit.bitrate, state->settings.audio_quality) << c.name;

		// A message without the field leaves the limit as it was.
		c.send(-1);
		EXPECT_EQ(state->maxBandwidth, 24000) << c.name;
	}
	// The input is released from the global state before the test ends.
	state->audioInput.reset();
}

// Session 9 was never added as a user, so the sync is refused. A violation is logged, sessionId
// stays 0 and the handler stays unsynchronized.
TEST_F(MessageHandlersTest, ServerSyncForAnUnknownUserIsAProtocolViolation) {
	PalvorProto::ServerSync sync;
	sync.set_session(9);
	deliver(TCPMessageType::ServerSync, sync);
	EXPECT_EQ(logLines().last(), QStringLiteral("Server sync protocol violation. No user profile received."));
	EXPECT_EQ(state->sessionId, 0u);
	EXPECT_FALSE(handler().synchronized);
}

// A sync for a known session starts the session and marks the handler synchronized. It drops the
// permission bits from 32 up, so 0x1234500000000 | 0xF0F0 leaves 0xF0F0, and logs the welcome text
// as given.
TEST_F(MessageHandlersTest, ServerSyncStartsTheSession) {
	handler();
	addUser(4, "me", 0);
	PalvorProto::ServerSync sync;
	sync.set_session(4);
	sync.set_permissions(0x1234500000000ULL | 0xF0F0u);
	sync.set_welcome_text("<b>hi</b>");
	deliver(TCPMessageType::ServerSync, sync);
	EXPECT_EQ(state->sessionId, 4u);
	EXPECT_EQ(state->rootPermissions, 0xF0F0u);
	EXPECT_TRUE(handler().synchronized);
	EXPECT_EQ(window->targetUseCounter, 100);
	EXPECT_EQ(window->targetIdUse.value(5), 5);
	EXPECT_EQ(logLines().last(), QStringLiteral("Welcome message: <b>hi</b>"));

	// An empty welcome text adds no log line.
	const int before = logLines().size();
	sync.set_welcome_text("");
	deliver(TCPMessageType::ServerSync, sync);
	EXPECT_EQ(logLines().size(), before);
}

// Bytes that don't parse, message type 27 and a CodecVersion that allows Opus all pass without a
// log line. Only a codec message with opus=false warns.
TEST_F(MessageHandlersTest, UnparsableAndUnknownMessagesChangeNothing) {
	const int before = logLines().size();
	deliverRaw(TCPMessageType::ServerSync, QByteArray("\xff\xff\xff", 3));
	deliverRaw(static_cast< TCPMessageType >(27), QByteArray());
	PalvorProto::CodecVersion codec;
	codec.set_alpha(0);
	codec.set_beta(0);
	codec.set_prefer_alpha(true);
	codec.set_opus(true);
	deliver(TCPMessageType::CodecVersion, codec);
	EXPECT_EQ(logLines().size(), before);

	codec.set_opus(false);
	deliver(TCPMessageType::CodecVersion, codec);
	EXPECT_TRUE(logLines().last().startsWith(QStringLiteral("Server instructed us to use an audio codec")));
}

TEST_F(MessageHandlersTest, ChannelAndUserStatesBuildTheTree) {
	addChannel(1, 0, "Lobby");
	addChannel(2, 1, "Games/Chess");
	addChannel(3, 2, "Room");
	addUser(7, "alice", 2);
	addUser(9, "me", 0);
	state->sessionId = 9;
	ClientUser *alice = ClientUser::get(7);
	ASSERT_NE(alice, nullptr);
	EXPECT_EQ(alice->name, QStringLiteral("alice"));
	EXPECT_EQ(alice->channel, Channel::get(2));
	// Channel 2's own name holds a slash, which getPath keeps as is, so the path from channel 3
	// reads Lobby/Games/Chess/Room/.
	EXPECT_EQ(Channel::get(3)->getPath(), QStringLiteral("Lobby/Games/Chess/Room/"));

	// A channel may not be hung below its own descendant.
	PalvorProto::ChannelState loop;
	// Moving channel 1 under channel 3, its own grandchild, is ignored, and channel 1 stays under
	// channel 0.
	loop.set_channel_id(1);
	loop.set_parent(3);
	deliver(TCPMessageType::ChannelState, loop);
	EXPECT_EQ(Channel::get(1)->parent, Channel::get(0));

	// An occupied channel is not removed: that is a protocol violation.
	PalvorProto::ChannelRemove removal;
	removal.set_channel_id(2);
	deliver(TCPMessageType::ChannelRemove, removal);
	// Channel 2 still holds alice, and its subchannel 3 stays listed.
	EXPECT_EQ(Channel::get(2)->children.size(), 1);
	EXPECT_EQ(logLines().last(), QStringLiteral("Protocol violation. Server sent remove for occupied channel."));

	// Once empty, removing a channel removes what lies below it.
	PalvorProto::UserRemove leaving;
	leaving.set_session(7);
	deliver(TCPMessageType::UserRemove, leaving);
	// Alice's removal empties channel 2, so the same remove now takes channel 2 and its child 3
	// away.
	deliver(TCPMessageType::ChannelRemove, removal);
	EXPECT_EQ(Channel::get(2), nullptr);
	EXPECT_EQ(Channel::get(3), nullptr);
	EXPECT_EQ(ClientUser::get(7), nullptr);
	EXPECT_TRUE(Channel::get(1)->children.isEmpty());
}

// Removing bob leaves only the local user "me" in channel 0.
TEST_F(MessageHandlersTest, UserRemoveForgetsTheUser) {
	addUser(1, "me", 0);
	state->sessionId = 1;
	addUser(3, "bob", 0);
	PalvorProto::UserRemove removal;
	removal.set_session(3);
	deliver(TCPMessageType::UserRemove, removal);
	EXPECT_EQ(ClientUser::get(3), nullptr);
	EXPECT_EQ(Channel::get(0)->users.size(), 1);
}

} // namespace
