#ifndef DRENOT_TESTS_UI_MAIN_MESSAGEHANDLERFIXTURE_H_
#define DRENOT_TESTS_UI_MAIN_MESSAGEHANDLERFIXTURE_H_

// A main window fed with control messages as the connection thread posts them, and ways to read
// what its log showed.

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "net/ProtocolTypes.h"
#include "net/ServerHandler.h"
#include "net/ServerHandlerMessageEvent.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "support/LoggingStateTest.h"
#include "ui/log/Log.h"
#include "ui/main/MainWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QTextDocumentFragment>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class MessageHandlersTest : public LoggingStateTest {
protected:
	using TCPMessageType = Palvor::Protocol::TCPMessageType;

	void SetUp() override {
		LoggingStateTest::SetUp();
		window = makeWindow();
		state->mainWindow = window.get();
	}
	void TearDown() override {
		state->serverHandler.reset();
		state->mainWindow = nullptr;
		window.reset();
		LoggingStateTest::TearDown();
	}

	/// The window under test; a fixture may use a subclass.
	virtual std::unique_ptr< MainWindow > makeWindow() { return std::make_unique< MainWindow >(); }

	/// Posts the message as the connection thread does and lets the window handle it.
	void deliver(TCPMessageType type, const google::protobuf::Message &message) {
		deliverRaw(type, QByteArray::fromStdString(message.SerializeAsString()));
	}
	void deliverRaw(TCPMessageType type, const QByteArray &payload) {
		QCoreApplication::postEvent(window.get(), new ServerHandlerMessageEvent(payload, type));
		QCoreApplication::processEvents();
	}
	void deliver(const PalvorProto::UserState &m) { deliver(TCPMessageType::UserState, m); }
	void deliver(const PalvorProto::ChannelState &m) { deliver(TCPMessageType::ChannelState, m); }

	/// The log lines without their time stamps.
	QStringList logLines() const {
		QStringList lines;
		for (const QString &line : state->log->lines()) {
			lines << line.section(QStringLiteral("] "), 1);
		}
		return lines;
	}

	/// The plain text of the lines of the given type that the action logs: every other type is
	/// kept out of the log meanwhile.
	QStringList linesOfType(Log::MsgType type, const std::function< void() > &action) {
		const QMap< int, int > saved = state->settings.messageFlags;
		for (int t = Log::firstMsgType; t <= Log::lastMsgType; ++t) {
			state->settings.messageFlags[t] = t == type ? Log::FlagConsole : 0;
		}
		const QStringList lines = plainLines(action);
		state->settings.messageFlags = saved;
		return lines;
	}

	/// The plain text of every line the action logs.
	QStringList plainLines(const std::function< void() > &action) {
		const int before = state->log->lines().size();
		action();
		QStringList lines;
		for (int i = before; i < state->log->lines().size(); ++i) {
			lines << QTextDocumentFragment::fromHtml(state->log->lines().at(i).section(QStringLiteral("] "), 1))
			             .toPlainText();
		}
		return lines;
	}

	/// Runs the event loop for the given time, so that timers fire.
	static void spin(int milliseconds) {
		QElapsedTimer timer;
		timer.start();
		do {
			QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
		} while (timer.elapsed() < milliseconds);
	}

	ServerHandler &handler() {
		if (!state->serverHandler) {
			state->serverHandler = std::make_shared< ServerHandler >();
		}
		return *state->serverHandler;
	}

	void addChannel(unsigned int id, unsigned int parent, const char *name) {
		PalvorProto::ChannelState channel;
		channel.set_channel_id(id);
		channel.set_parent(parent);
		channel.set_name(name);
		deliver(TCPMessageType::ChannelState, channel);
	}
	void addUser(unsigned int session, const char *name, unsigned int channelId, const QString &hash = QString()) {
		PalvorProto::UserState user;
		user.set_session(session);
		user.set_name(name);
		user.set_channel_id(channelId);
		if (!hash.isEmpty()) {
			user.set_hash(hash.toStdString());
		}
		deliver(TCPMessageType::UserState, user);
	}

	/// A synchronised session: channels Lobby (1) and Games (2) below the root, Corner (3) below
	/// Lobby, the local user "me" (session 1) in Lobby and "bob" (2) and "cem" (3) in Games.
	void startSession() {
		addChannel(1, 0, "Lobby");
		addChannel(2, 0, "Games");
		addChannel(3, 1, "Corner");
		addUser(1, "me", 1);
		addUser(2, "bob", 2);
		addUser(3, "cem", 2);
		state->sessionId = 1;
	}

	/// A user state about session, made by actor (0 = the server).
	static PalvorProto::UserState stateOf(unsigned int session, unsigned int actor = 0) {
		PalvorProto::UserState m;
		m.set_session(session);
		if (actor) {
			m.set_actor(actor);
		}
		return m;
	}

	std::unique_ptr< MainWindow > window;
};

#endif
