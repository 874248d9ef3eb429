/*
 * Runs `ServerHandler` end to end against a test server process that the `ConnectionTest` fixture
 * starts, with one last test of the static texture converter that needs no server. Most tests
 * follow the same path: start a server with arguments or a JSON script, pin its certificate digest
 * in the test database, connect, then poll with `waitFor` until the fixture's reports, the message
 * receiver, the voice sink or the server's own records show the expected state. The server records
 * each control message as a JSON object keyed by field name, so a missing key means the client
 * left that field unset. Settings and globals such as `hide_os_from_server`,
 * `max_in_flight_tcp_pings` and `sessionId` are set before the connection that must observe them,
 * and `DRENOT_TEST_TIME_SCALE` shortens the ping timers. Reports are indexed by connection, so
 * `m_reports[1]` belongs to the second `connectTo` in a test.
 */
#include "ConnectionFixture.h"

#include <cmath>

#include "core/OsInfo.h"
#include "net/UdpPacketCodec.h"
#include "proto/Palvor.pb.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QReadLocker>
#include <QtGui/QImage>
#include <QtNetwork/QSslError>

using Palvor::Protocol::TCPMessageType;

TEST_F(ConnectionTest, ConnectsWithVersionAndAuthenticateThenEndsOnceOnDisconnect) {
	TestServerProcess &server = startServer();
	pin(server);
	// Tokens are stored under the server's certificate digest in the given order; the Authenticate
	// check below expects that same order, so they are sent unsorted.
	m_database->setTokens(server.publicKeyDigest, {QStringLiteral("gamma"), QStringLiteral("alpha")});

	auto handler = connectTo(server, QStringLiteral("Alev"), QStringLiteral("open sesame"));
	ASSERT_TRUE(waitFor([&] { return m_reports[0]->connected == 1; }));
	EXPECT_EQ(m_rejectType.load(), 0);
	EXPECT_EQ(handler->qbaServerDigest, server.publicKeyDigest);
	// The connection succeeds only because the pinned digest matched; a chain accepted that way
	// does not count as a strong certificate.
	EXPECT_FALSE(handler->bStrongCert.load()) << "the chain was accepted through the pin";
	ASSERT_FALSE(handler->qlPeerCerts.isEmpty());
	EXPECT_TRUE(handler->qlSslErrors.isEmpty());

	ASSERT_TRUE(waitFor([&] { return !server.messages(QStringLiteral("Authenticate")).isEmpty(); }));
	const QList< QJsonObject > versions = server.messages(QStringLiteral("Version"));
	ASSERT_EQ(versions.size(), 1);
	const QJsonObject version = versions.first();
	EXPECT_EQ(version.value(QStringLiteral("version_v1")).toInt(), 0x010503);
	// JSON keeps numbers as doubles, so the 64-bit version is compared as a double; the value is
	// below 2^53 and converts exactly.
	EXPECT_EQ(version.value(QStringLiteral("version_v2")).toDouble(), double(0x0001000500030000ULL));
	EXPECT_EQ(text(version, "release"), QStringLiteral("1.5.3"));
	EXPECT_EQ(text(version, "os"), QStringLiteral("Linux"));
	EXPECT_EQ(text(version, "os_version"), osDisplayVersion(true));

	const QJsonObject authenticate = server.messages(QStringLiteral("Authenticate")).first();
	EXPECT_EQ(text(authenticate, "username"), QStringLiteral("Alev"));
	EXPECT_EQ(text(authenticate, "password"), QStringLiteral("open sesame"));
	EXPECT_EQ(authenticate.value(QStringLiteral("tokens")).toArray(), QJsonArray({"gamma", "alpha"}));
	EXPECT_TRUE(authenticate.value(QStringLiteral("opus")).toBool());
	// Fields the client does not set must not appear at all: the JSON objects carry only fields
	// that are present on the wire.
	EXPECT_FALSE(authenticate.contains(QStringLiteral("celt_versions")));
	EXPECT_FALSE(authenticate.contains(QStringLiteral("client_type")));

	// The session start reaches the receiver; pings stay with the connection.
	ASSERT_TRUE(waitFor([&] { return !m_receiver.messagesOf(TCPMessageType::ServerSync).isEmpty(); }));
	EXPECT_FALSE(m_receiver.messagesOf(TCPMessageType::Version).isEmpty());
	EXPECT_FALSE(m_receiver.messagesOf(TCPMessageType::ChannelState).isEmpty());
	ASSERT_TRUE(waitFor([&] { return server.messages(QStringLiteral("Ping")).size() >= 2; }));
	// Ping replies are consumed by the handler for its statistics and are never forwarded, even
	// though at least two pings were exchanged.
	EXPECT_TRUE(m_receiver.messagesOf(TCPMessageType::Ping).isEmpty());

	finish(handler);
	// `finish` ends the connection from the client side, and exactly one disconnect report must
	// follow, with `UnknownSocketError` and an empty reason.
	ASSERT_EQ(m_reports[0]->disconnected.size(), 1);
	EXPECT_EQ(m_reports[0]->disconnected[0].first, QAbstractSocket::UnknownSocketError);
	EXPECT_EQ(m_reports[0]->disconnected[0].second, QString());
	EXPECT_EQ(m_reports[0]->aboutToDisconnect.load(), 1);
	EXPECT_EQ(m_reports[0]->connected, 1);
	EXPECT_TRUE(m_reports[0]->errors.isEmpty());
	// After finishing, the handler no longer holds a connection object.
	EXPECT_FALSE(handler->connection());
}

TEST_F(ConnectionTest, HiddenOperatingSystemLeavesOnlyTheVersionFields) {
	// The setting is read when the Version message is built, so it must be changed before the
	// connection starts.
	g_globalState->settings.hide_os_from_server = true;
	TestServerProcess &server = startServer();
	pin(server);
	auto handler = connectTo(server);
	ASSERT_TRUE(waitFor([&] { return !server.messages(QStringLiteral("Version")).isEmpty(); }));
	const QJsonObject version = server.messages(QStringLiteral("Version")).first();
	// `QJsonObject::keys` returns the keys sorted, so the expected list is alphabetical: only
	// release and the two version numbers remain.
	EXPECT_EQ(QStringList(version.keys()),
	          QStringList({QStringLiteral("release"), QStringLiteral("version_v1"), QStringLiteral("version_v2")}));
}

TEST_F(ConnectionTest, UnknownOrChangedCertificateIsRefused) {
	TestServerProcess &server = startServer();
	const QString otherDigest = QString(40, QLatin1Char('a'));
	// First pass: nothing is pinned; second pass: a 40-character digest of the same length as a
	// SHA-1 hex string but unequal to the server's.
	for (const QString &pinned : {QString(), otherDigest}) {
		SCOPED_TRACE(pinned.isEmpty() ? "unknown certificate" : "changed certificate");
		if (!pinned.isEmpty()) {
			pin(server, pinned);
		}
		auto handler = connectTo(server);
		// Each `connectTo` adds a report, so the latest connection's report is the last one.
		auto &reports = *m_reports.last();
		ASSERT_TRUE(waitFor([&] { return handler->isFinished(); }));
		// The disconnect report can arrive after the thread has finished; this wait is bounded and
		// not asserted, so the size check below gives the failure.
		waitFor([&] { return !reports.disconnected.isEmpty(); }, 1000);

		EXPECT_EQ(reports.connected, 0);
		ASSERT_EQ(reports.disconnected.size(), 1);
		EXPECT_EQ(reports.disconnected[0].first, QAbstractSocket::SslHandshakeFailedError);
		bool selfSigned = false;
		for (const QSslError &error : handler->qlSslErrors) {
			selfSigned = selfSigned || error.error() == QSslError::SelfSignedCertificate;
		}
		// The test server's certificate is self-signed, and the handler keeps that error in
		// `qlSslErrors` even though the handshake was refused.
		EXPECT_TRUE(selfSigned);
		ASSERT_FALSE(handler->qlPeerCerts.isEmpty());
		// The peer chain is still recorded, and the SHA-1 of its first certificate in DER form is
		// what a user would be asked to pin.
		EXPECT_EQ(QString::fromLatin1(
		              QCryptographicHash::hash(handler->qlPeerCerts.first().toDer(), QCryptographicHash::Sha1).toHex()),
		          server.certificateSha1);
		EXPECT_FALSE(handler->bStrongCert.load());
	}
	// Nothing of the session was sent to a server that was not trusted.
	EXPECT_TRUE(server.messages(QStringLiteral("Version")).isEmpty());
	EXPECT_TRUE(server.messages(QStringLiteral("Authenticate")).isEmpty());
}

TEST_F(ConnectionTest, WrongPasswordRejectReachesTheReceiver) {
	// The server demands a password and the client sends a different one, so the server answers
	// the Authenticate with a Reject.
	TestServerProcess &server = startServer({QStringLiteral("--password"), QStringLiteral("secret")});
	pin(server);
	auto handler = connectTo(server, QStringLiteral("Alev"), QStringLiteral("guess"));
	ASSERT_TRUE(waitFor([&] { return !m_reports[0]->disconnected.isEmpty(); }));

	const QList< TestReceiver::Message > rejects = m_receiver.messagesOf(TCPMessageType::Reject);
	ASSERT_EQ(rejects.size(), 1);
	PalvorProto::Reject reject;
	// The receiver gets the raw payload of the control message, so the test parses it with the
	// generated class to read the reject type and reason.
	ASSERT_TRUE(reject.ParseFromArray(rejects[0].payload.constData(), rejects[0].payload.size()));
	EXPECT_EQ(reject.type(), PalvorProto::Reject::WrongServerPW);
	EXPECT_EQ(reject.reason(), "Wrong server password");

	ASSERT_TRUE(waitFor([&] { return handler->isFinished(); }));
	// A condition that never holds makes this a fixed 100 ms wait, giving a late duplicate report
	// time to appear before the counts are checked.
	waitFor([] { return false; }, 100);
	EXPECT_EQ(m_reports[0]->disconnected.size(), 1);
	EXPECT_EQ(m_reports[0]->aboutToDisconnect.load(), 1);
}

TEST_F(ConnectionTest, ServerClosingTheConnectionIsReportedOnce) {
	// The script makes the server close the connection right after sending its sync, so the client
	// has connected once before the remote close.
	QJsonObject script{{"after_sync", QJsonArray({QJsonObject{{"action", "disconnect"}}})}};
	TestServerProcess &server = startServer({}, script);
	pin(server);
	auto handler = connectTo(server);
	ASSERT_TRUE(waitFor([&] { return handler->isFinished(); }));
	waitFor([] { return false; }, 100);
	EXPECT_EQ(m_reports[0]->connected, 1);
	ASSERT_EQ(m_reports[0]->disconnected.size(), 1);
	EXPECT_EQ(m_reports[0]->disconnected[0].first, QAbstractSocket::RemoteHostClosedError);
	// A remote close must also invalidate the voice sink at least once.
	EXPECT_GE(m_sink->invalidations.load(), 1);
}

TEST_F(ConnectionTest, PingsCarryTheStatisticsOnBothTransports) {
	// Pings every 250 ms; UDP is given up only after 1 s without traffic, which a slow machine
	// cannot reach by accident.
	m_env.set("DRENOT_TEST_TIME_SCALE", "0.05");
	TestServerProcess &server = startServer();
	pin(server);
	auto handler = connectTo(server);
	// Six pings at this time scale span at least 1.25 s, more than the 1 s UDP limit, so UDP has
	// to stay in use through the test.
	ASSERT_TRUE(waitFor([&] { return server.messages(QStringLiteral("Ping")).size() >= 6; }));
	finish(handler);

	const QList< QJsonObject > pings = server.messages(QStringLiteral("Ping"));
	double previous = -1;
	for (const QJsonObject &ping : pings) {
		const double timestamp = ping.value(QStringLiteral("timestamp")).toDouble();
		// Timestamps strictly increase from ping to ping, and the first one is compared with -1.
		EXPECT_GT(timestamp, previous);
		previous = timestamp;
	}
	// The first ping knows no round trip yet; later ones report both transports' statistics.
	const QJsonObject first = pings.first();
	// `toInt(-1)` separates "zero packets" from "key missing": the first ping must carry the count
	// explicitly as 0, but no average.
	EXPECT_EQ(first.value(QStringLiteral("tcp_packets")).toInt(-1), 0);
	EXPECT_FALSE(first.contains(QStringLiteral("tcp_ping_avg")));
	const QJsonObject last = pings.last();
	EXPECT_GE(last.value(QStringLiteral("tcp_packets")).toInt(), 3);
	EXPECT_TRUE(last.contains(QStringLiteral("tcp_ping_avg")));
	EXPECT_TRUE(last.contains(QStringLiteral("tcp_ping_var")));
	EXPECT_GE(last.value(QStringLiteral("udp_packets")).toInt(), 2);
	EXPECT_TRUE(last.contains(QStringLiteral("udp_ping_avg")));
	// The server counts `good` UDP packets; at least two means the client's UDP ping replies
	// decrypted.
	EXPECT_GE(last.value(QStringLiteral("good")).toInt(), 2) << "UDP ping replies were decrypted";

	// A ping goes out on each transport at every tick, 250 ms apart at this time scale.
	const QList< QJsonObject > records = server.records();
	QList< double > tcpTimes;
	for (const QJsonObject &record : records) {
		if (text(record, "name") == QLatin1String("Ping")) {
			tcpTimes << record.value(QStringLiteral("time")).toDouble();
		}
	}
	ASSERT_GE(tcpTimes.size(), 6);
	// The mean gap between TCP ping records must be at least 0.2; for example six records spread
	// over 1.25 s give 1.25 / 5 = 0.25.
	EXPECT_GE((tcpTimes.last() - tcpTimes.first()) / (tcpTimes.size() - 1), 0.2);
	// UDP pings are counted from the server's packet log, not from its messages.
	EXPECT_GE(server.packets(QStringLiteral("udp"), QStringLiteral("ping")).size(), 4);
	EXPECT_GE(handler->tcpPingStats.count, 3u);
	EXPECT_GE(handler->udpPingStats.count, 2u);
}

TEST_F(ConnectionTest, FactsAreOneCopyTakenWhileTheConnectionThreadWrites) {
	// The ping figures change on the connection thread while this thread copies them, as the
	// server-information dialog does; the copies never go backwards and stay whole.
	m_env.set("DRENOT_TEST_TIME_SCALE", "0.05");
	TestServerProcess &server = startServer();
	pin(server);
	auto handler = connectTo(server);
	std::uint64_t lastCount = 0;
	int copies = 0;
	ASSERT_TRUE(waitFor([&] {
		// Each poll takes a full copy of the facts while the connection thread keeps updating the
		// ping figures.
		const ServerHandler::ServerFacts facts = handler->facts();
		// The count never goes backwards between copies, and the mean stays finite; a copy mixing
		// two updates could break either check.
		EXPECT_GE(facts.tcpPing.count, lastCount);
		EXPECT_TRUE(std::isfinite(facts.tcpPing.mean()));
		lastCount = facts.tcpPing.count;
		++copies;
		return facts.tcpPing.count >= 3 && facts.udpPing.count >= 1;
	}));
	const ServerHandler::ServerFacts facts = handler->facts();
	// More than one copy shows the polling really ran while the figures changed, not only after
	// they were complete.
	EXPECT_GT(copies, 1);
	EXPECT_TRUE(facts.hasConnection);
	EXPECT_FALSE(facts.chain.isEmpty());
	EXPECT_FALSE(facts.cipherName.isEmpty());
	// The digest is the raw 20-byte SHA-1, not its hex text.
	EXPECT_EQ(handler->serverDigest().size(), 20);
	finish(handler);
}

TEST_F(ConnectionTest, UnansweredTcpPingsEndTheConnectionUnlessTheLimitIsOff) {
	// The script stops the server from answering TCP pings, so each ping the client sends stays in
	// flight.
	TestServerProcess &server = startServer({}, QJsonObject{{"tcp_ping_reply", false}});
	pin(server);
	auto handler = connectTo(server);
	ASSERT_TRUE(waitFor([&] { return !m_reports[0]->disconnected.isEmpty(); }));
	EXPECT_EQ(m_reports[0]->disconnected[0].first, QAbstractSocket::UnknownSocketError);
	EXPECT_EQ(m_reports[0]->disconnected[0].second, QStringLiteral("Server is not responding to TCP pings"));
	ASSERT_TRUE(waitFor([&] { return handler->isFinished(); }));
	// With the default limit the fourth unanswered ping ends the connection, so the server sees
	// exactly four.
	EXPECT_EQ(server.messages(QStringLiteral("Ping")).size(), 4);
	waitFor([] { return false; }, 50);
	EXPECT_EQ(m_reports[0]->disconnected.size(), 1);

	// A limit of 0 turns the check off for the next connection; the same server is reused, so its
	// ping list already holds the first four.
	g_globalState->settings.max_in_flight_tcp_pings = 0;
	auto patient = connectTo(server);
	// Eight more unanswered pings than the previous connection allowed, so 4 + 8 = 12, and the
	// connection is still running.
	ASSERT_TRUE(waitFor([&] { return server.messages(QStringLiteral("Ping")).size() >= 4 + 8; }));
	EXPECT_TRUE(m_reports[1]->disconnected.isEmpty());
	EXPECT_TRUE(patient->isRunning());
}

TEST_F(ConnectionTest, EncryptedVoiceIsEchoedAndDecrypted) {
	m_env.set("DRENOT_TEST_TIME_SCALE", "0.05");
	TestServerProcess &server = startServer();
	pin(server);
	auto handler = connectTo(server);
	// The server learns the client's UDP address from its first datagram, a ping.
	ASSERT_TRUE(waitFor([&] { return cipherKeyed(handler) && goodDatagrams(handler) >= 1; }));

	const QByteArray payload = QByteArrayLiteral("\x08\x81opus-frame");
	sendVoice(*handler, 42, payload);
	ASSERT_TRUE(waitFor([&] { return !m_sink->packets().isEmpty(); }));

	const QList< QJsonObject > sent = server.packets(QStringLiteral("udp"), QStringLiteral("voice"));
	// The server records the payload only after decrypting the datagram, so one matching record
	// shows the encryption worked end to end.
	ASSERT_EQ(sent.size(), 1) << "the server decrypted the datagram";
	EXPECT_EQ(text(sent[0], "payload_hex"), QString::fromLatin1(payload.toHex()));
	EXPECT_TRUE(server.packets(QStringLiteral("tcp"), QStringLiteral("voice")).isEmpty());

	const TestVoiceSink::Packet echo = m_sink->packets().first();
	EXPECT_EQ(echo.payload, payload);
	EXPECT_EQ(echo.frameNumber, 42u);
	PalvorProto::ServerSync sync;
	const QList< TestReceiver::Message > syncs = m_receiver.messagesOf(TCPMessageType::ServerSync);
	ASSERT_FALSE(syncs.isEmpty());
	ASSERT_TRUE(sync.ParseFromArray(syncs[0].payload.constData(), syncs[0].payload.size()));
	// The server echoes voice as coming from the client's own session, so the sender equals the
	// session number from the ServerSync.
	EXPECT_EQ(echo.senderSession, sync.session());
	EXPECT_TRUE(handler->bUdpWorks.load());
}

TEST_F(ConnectionTest, DroppedUdpSwitchesToTunnelledVoiceAndIsRemembered) {
	// The server discards all UDP, so the client never sees UDP replies and has to fall back to
	// tunnelling voice over TCP.
	TestServerProcess &server = startServer({QStringLiteral("--drop-udp")});
	pin(server);
	auto handler = connectTo(server);
	ASSERT_TRUE(waitFor([&] { return !m_receiver.userMessages.isEmpty(); }));
	// The switch is announced to the user exactly once, with this text.
	EXPECT_EQ(m_receiver.userMessages,
	          QStringList(
	              QStringLiteral("UDP packets cannot be sent to or received from the server. Switching to TCP mode.")));
	EXPECT_FALSE(handler->bUdpWorks.load());
	// The connection thread remembers the choice right after it has told the user.
	EXPECT_TRUE(waitFor([&] { return !m_database->getUdp(server.publicKeyDigest); }));

	const QByteArray payload = QByteArrayLiteral("tunnelled");
	sendVoice(*handler, 7, payload);
	ASSERT_TRUE(waitFor([&] { return !m_sink->packets().isEmpty(); }));
	EXPECT_EQ(m_sink->packets().first().payload, payload);
	// Once UDP is given up, voice travels inside the TCP stream, and the server logs it there.
	ASSERT_EQ(server.packets(QStringLiteral("tcp"), QStringLiteral("voice")).size(), 1);
	finish(handler);

	// The next connection to that server starts in TCP mode and sends no datagram.
	auto next = connectTo(server);
	ASSERT_TRUE(waitFor([&] { return m_reports[1]->connected == 1; }));
	EXPECT_FALSE(next->bUdpWorks.load());
	// Counts datagrams the server discarded; an unchanged count over several ping intervals shows
	// the client sent no UDP at all.
	const auto droppedDatagrams = [&server] {
		int count = 0;
		for (const QJsonObject &record : server.records()) {
			count += text(record, "event") == QLatin1String("udp_dropped") ? 1 : 0;
		}
		return count;
	};
	// The cipher key is waited for so the voice below is not sent before the connection is ready.
	ASSERT_TRUE(waitFor([&] { return cipherKeyed(next); }));
	const int droppedBefore = droppedDatagrams();
	sendVoice(*next, 8, payload);
	ASSERT_TRUE(waitFor([&] { return server.packets(QStringLiteral("tcp"), QStringLiteral("voice")).size() == 2; }));
	const int pingsBefore = server.messages(QStringLiteral("Ping")).size();
	ASSERT_TRUE(waitFor([&] { return server.messages(QStringLiteral("Ping")).size() >= pingsBefore + 3; }));
	// Three more pings pass with no new discarded datagram, so a connection that starts in TCP
	// mode does not even try UDP pings.
	EXPECT_EQ(droppedDatagrams(), droppedBefore);
	// The switch is not announced again for the remembered server.
	EXPECT_EQ(m_receiver.userMessages.size(), 1);
}

TEST_F(ConnectionTest, DisconnectDuringNameResolutionEndsWithoutAnAttempt) {
	TestServerProcess &server = startServer();
	pin(server);
	auto handler = connectTo(server);
	// Called right after `connectTo`, while the host name is still being resolved, so no TCP
	// connection is made at all.
	handler->disconnect();
	ASSERT_TRUE(waitFor([&] { return handler->isFinished(); }));
	waitFor([] { return false; }, 50);
	EXPECT_EQ(m_reports[0]->connected, 0);
	ASSERT_EQ(m_reports[0]->disconnected.size(), 1);
	EXPECT_EQ(m_reports[0]->disconnected[0].first, QAbstractSocket::UnknownSocketError);
	// The server's record has no connect event, showing that no attempt reached it.
	for (const QJsonObject &record : server.records()) {
		EXPECT_NE(text(record, "event"), QStringLiteral("connected"));
	}

	// Started again, as a reconnect does, the same handler makes a real attempt and ends once more.
	handler->start();
	ASSERT_TRUE(waitFor([&] { return m_reports[0]->connected == 1; }));
	finish(handler);
	EXPECT_EQ(m_reports[0]->disconnected.size(), 2);
}

TEST_F(ConnectionTest, RequestsSetExactlyTheirFields) {
	// Requests that name the user take the session from this global, so it is set before they are
	// sent.
	g_globalState->sessionId = 9;
	TestServerProcess &server = startServer();
	pin(server);
	auto handler = connectTo(server);
	ASSERT_TRUE(waitFor([&] { return !m_receiver.messagesOf(TCPMessageType::ServerSync).isEmpty(); }));

	const auto userStates = [&server] { return server.messages(QStringLiteral("UserState")); };
	// An empty channel list sends no message: only four UserState messages arrive below, the first
	// holding channels 3 and 7.
	handler->startListeningToChannels({});
	handler->startListeningToChannels({3, 7});
	handler->setSelfMuteDeafState(true, false);
	handler->sendChannelTextMessage(5, QStringLiteral("Open the pod bay doors, HAL."), true);
	// The flag depends on the exact text in a channel message: a tree message or a trailing space
	// leave it unset.
	EXPECT_FALSE(g_globalState->easterEggTriggered) << "tree messages never set the flag";
	handler->sendChannelTextMessage(5, QStringLiteral("Open the pod bay doors, HAL. "), false);
	EXPECT_FALSE(g_globalState->easterEggTriggered);
	handler->sendChannelTextMessage(5, QStringLiteral("Open the pod bay doors, HAL."), false);
	EXPECT_TRUE(g_globalState->easterEggTriggered);
	// An empty texture is still sent, as an empty string, which can clear the texture on the
	// server.
	handler->setUserTexture(9, QByteArray());
	// New tokens go out in a second Authenticate carrying only the tokens field.
	handler->setTokens({QStringLiteral("t1"), QStringLiteral("t2")});
	handler->setListenerVolumeAdjustment(9, 4, 2.0f);

	ASSERT_TRUE(waitFor([&] { return server.messages(QStringLiteral("TextMessage")).size() == 3; }));
	ASSERT_TRUE(waitFor([&] { return server.messages(QStringLiteral("Authenticate")).size() == 2; }));
	ASSERT_TRUE(waitFor([&] { return userStates().size() == 4; }));
	const QList< QJsonObject > states = userStates();
	EXPECT_EQ(states[0], (QJsonObject{{"session", 9}, {"listening_channel_add", QJsonArray({3, 7})}}));
	// The self-mute request carries no session, unlike the other user states.
	EXPECT_EQ(states[1], (QJsonObject{{"self_mute", true}, {"self_deaf", false}}));
	EXPECT_EQ(states[2], (QJsonObject{{"session", 9}, {"texture", ""}}));
	EXPECT_EQ(states[3],
	          (QJsonObject{{"session", 9},
	                       {"listening_volume_adjustment",
	                        QJsonArray({QJsonObject{{"listening_channel", 4}, {"volume_adjustment", 2}}})}}));

	const QList< QJsonObject > texts = server.messages(QStringLiteral("TextMessage"));
	// A tree message names the channel in `tree_id` only; a plain channel message uses
	// `channel_id`.
	EXPECT_EQ(texts[0].value(QStringLiteral("tree_id")).toArray(), QJsonArray({5}));
	EXPECT_FALSE(texts[0].contains(QStringLiteral("channel_id")));
	EXPECT_EQ(texts[2].value(QStringLiteral("channel_id")).toArray(), QJsonArray({5}));
	EXPECT_EQ(server.messages(QStringLiteral("Authenticate")).last(),
	          (QJsonObject{{"tokens", QJsonArray({"t1", "t2"})}}));
}

TEST(LegacyTexture, ScalesIntoTheTopRowsOfATransparentRaster) {
	// A 1200 x 60 picture is twice as wide as the 600-pixel texture, so it scales by half to 600 x
	// 30 and fills only the top rows.
	QImage picture(1200, 60, QImage::Format_ARGB32);
	picture.fill(QColor(10, 200, 30));
	QByteArray png;
	QBuffer buffer(&png);
	buffer.open(QIODevice::WriteOnly);
	ASSERT_TRUE(picture.save(&buffer, "PNG"));

	const QByteArray texture = ServerHandler::legacyTexture(png);
	// The texture is compressed with `qCompress`, and the raw buffer is 600 * 60 * 4 = 144000
	// bytes of 32-bit ARGB pixels.
	const QByteArray raw = qUncompress(texture);
	ASSERT_EQ(raw.size(), 600 * 60 * 4);
	const QImage result(reinterpret_cast< const uchar * >(raw.constData()), 600, 60, QImage::Format_ARGB32);
	EXPECT_EQ(result.pixel(0, 0), qRgb(10, 200, 30));
	EXPECT_EQ(result.pixel(599, 29), qRgb(10, 200, 30));
	// Rows 30 to 59 stay fully transparent, below the scaled picture.
	EXPECT_EQ(qAlpha(result.pixel(0, 30)), 0) << "the picture is scaled to 600 x 30";
	EXPECT_EQ(qAlpha(result.pixel(599, 59)), 0);

	// Bytes that are no image give an empty texture rather than an error.
	EXPECT_TRUE(ServerHandler::legacyTexture(QByteArray("no image")).isEmpty());
	QByteArray bmp;
	QBuffer bmpBuffer(&bmp);
	bmpBuffer.open(QIODevice::WriteOnly);
	ASSERT_TRUE(picture.save(&bmpBuffer, "BMP"));
	EXPECT_TRUE(ServerHandler::legacyTexture(bmp).isEmpty()) << "only png, jpeg and gif are read";
}
