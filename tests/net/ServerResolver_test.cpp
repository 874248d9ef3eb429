/*
 * Tests `ServerResolver` against a small DNS server that the test itself runs on a loopback
 * address. `LocalNameServer` reads each UDP query from its socket, answers SRV questions for names
 * in its table with SRV records and everything else with NXDOMAIN, and logs every queried name in
 * lower case. The fixture binds it to the first free loopback address on port 53 and puts that
 * address in `DRENOT_TEST_DNS_SERVER`, skipping the test when no bind succeeds. `resolve` drives
 * one resolver through a local event loop, and the tests then check the records it kept, their
 * ports and combined priorities, and which queries reached the server.
 */
#include "net/ServerResolver.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QUdpSocket>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// One SRV answer in the table: the three 16-bit fields are written to the wire in this order,
// followed by the encoded target name.
struct ServiceRecord {
	quint16 priority;
	quint16 weight;
	quint16 port;
	QByteArray target;
};

/// A name server on the loopback interface that answers SRV queries from a table and every other
/// query with "no such name". Runs on the test thread's event loop.
class LocalNameServer : public QObject {
public:
	explicit LocalNameServer(std::map< QByteArray, std::vector< ServiceRecord > > records)
	    : m_records(std::move(records)) {
		connect(&m_socket, &QUdpSocket::readyRead, this, &LocalNameServer::answer);
	}

	bool listen(const QHostAddress &address) { return m_socket.bind(address, 53); }
	QString error() const { return m_socket.errorString(); }
	QList< QByteArray > queries() const { return m_queries; }

private:
	static QByteArray encodeName(const QByteArray &name) {
		QByteArray encoded;
		for (const QByteArray &label : name.split('.')) {
			if (label.isEmpty()) {
				continue;
			}
			encoded += char(label.size());
			encoded += label;
		}
		encoded += '\0';
		return encoded;
	}

	// Writes the value big-endian, the byte order DNS uses.
	static void append16(QByteArray &out, quint16 value) {
		out += char(value >> 8);
		out += char(value & 0xFF);
	}

	// Drains every pending datagram in one call, since `readyRead` may stand for several queries.
	void answer() {
		while (m_socket.hasPendingDatagrams()) {
			QByteArray query(int(m_socket.pendingDatagramSize()), '\0');
			QHostAddress peer;
			quint16 peerPort = 0;
			m_socket.readDatagram(query.data(), query.size(), &peer, &peerPort);
			// 17 bytes is the least a query can be: a 12-byte header, one zero byte for the root
			// name and 4 bytes of type and class.
			if (query.size() < 17) {
				continue;
			}
			// The question: labels from byte 12 on, then type and class.
			int position = 12;
			QByteArray name;
			// Collects the labels into a dotted name; `mid` clamps at the end, so a length byte
			// running past the buffer gives a short label rather than a read out of range.
			while (position < query.size() && query[position] != '\0') {
				const int length = quint8(query[position]);
				if (!name.isEmpty()) {
					name += '.';
				}
				name += query.mid(position + 1, length);
				position += length + 1;
			}
			// After the name's zero byte come 2 bytes of type and 2 of class, so the question ends
			// 5 bytes past `position`.
			const int questionEnd = position + 5;
			if (questionEnd > query.size()) {
				continue;
			}
			const quint16 type = quint16((quint8(query[position + 1]) << 8) | quint8(query[position + 2]));
			m_queries << name.toLower();

			const auto found = m_records.find(name.toLower());
			// Only SRV queries (type 33) for a name in the table get answers; any other type, even
			// for a known name, is answered as unknown.
			const bool known = type == 33 && found != m_records.end();
			// The reply reuses the query's 2-byte ID, so the client can match it.
			QByteArray reply = query.left(2);
			append16(reply, known ? 0x8580 : 0x8583); // response, authoritative; NXDOMAIN when unknown
			// Header counts: one question, the number of answers, and no authority or additional
			// records.
			append16(reply, 1);
			append16(reply, known ? quint16(found->second.size()) : 0);
			append16(reply, 0);
			append16(reply, 0);
			// The question section is copied unchanged, which keeps the name at offset 12 for the
			// compression pointer below.
			reply += query.mid(12, questionEnd - 12);
			if (known) {
				for (const ServiceRecord &record : found->second) {
					append16(reply, 0xC00C); // the question's name
					append16(reply, 33);
					append16(reply, 1);
					append16(reply, 0);
					// The TTL is 32 bits, written as two 16-bit halves: 0 and 60, so 60 seconds.
					append16(reply, 60);
					const QByteArray target = encodeName(record.target);
					// The data length covers priority, weight and port, 6 bytes, plus the encoded
					// target.
					append16(reply, quint16(6 + target.size()));
					append16(reply, record.priority);
					append16(reply, record.weight);
					append16(reply, record.port);
					reply += target;
				}
			}
			m_socket.writeDatagram(reply, peer, peerPort);
		}
	}

	QUdpSocket m_socket;
	std::map< QByteArray, std::vector< ServiceRecord > > m_records;
	QList< QByteArray > m_queries;
};

class ServerResolverTest : public ::testing::Test {
protected:
	// Two names have an unusable target, so these tests can show which targets the resolver drops.
	void SetUp() override {
		m_server = std::make_unique< LocalNameServer >(std::map< QByteArray, std::vector< ServiceRecord > >{
		    {"_palvor._tcp.voice.test", {{10, 5, 64000, "127.0.0.2"}, {20, 0, 64001, "127.0.0.4"}}},
		    // A target that is no valid host name fails without asking anyone.
		    {"_palvor._tcp.half.test", {{1, 1, 64002, "127.0.0.3"}, {1, 2, 64003, "no:such:host"}}},
		    {"_palvor._tcp.none.test", {{1, 1, 64004, "no:such:host"}}},
		});
		// Tests may run in parallel: each takes the first free loopback address. Port 53 is a
		// privileged port; where the test may not bind it at all, it cannot run.
		for (int host = 53; host < 120; ++host) {
			const QString address = QStringLiteral("127.0.0.%1").arg(host);
			if (m_server->listen(QHostAddress(address))) {
				qputenv("DRENOT_TEST_DNS_SERVER", address.toLatin1());
				return;
			}
		}
		// Skipping in `SetUp` ends the test without running its body.
		GTEST_SKIP() << "cannot bind a name server on port 53: " << m_server->error().toStdString();
	}

	// Unset after each test so no later test picks up this test's name server address.
	void TearDown() override { qunsetenv("DRENOT_TEST_DNS_SERVER"); }

	// `finished` is true only when `resolved` was emitted exactly once: zero means the 8 s limit
	// ran out, two means a repeated emission.
	QList< ServerResolverRecord > resolve(const QString &host, quint16 port, bool *finished) {
		ServerResolver resolver;
		QEventLoop loop;
		int emitted = 0;
		QObject::connect(&resolver, &ServerResolver::resolved, &loop, [&]() {
			++emitted;
			loop.quit();
		});
		QTimer::singleShot(8000, &loop, &QEventLoop::quit);
		resolver.resolve(host, port);
		loop.exec();
		// Let anything queued behind the signal run: it must not emit a second time.
		QEventLoop settle;
		QTimer::singleShot(50, &settle, &QEventLoop::quit);
		settle.exec();
		*finished = emitted == 1;
		// Read after the loops, once the resolver has finished; the list is returned by value, so
		// it outlives the resolver.
		return resolver.records();
	}

	std::unique_ptr< LocalNameServer > m_server;
};

// Returns a pointer into the given list, valid only while that list lives.
const ServerResolverRecord *findRecord(const QList< ServerResolverRecord > &records, const QString &hostname) {
	for (const ServerResolverRecord &record : records) {
		if (record.hostname == hostname) {
			return &record;
		}
	}
	return nullptr;
}

TEST_F(ServerResolverTest, FollowsServiceRecords) {
	bool finished = false;
	// The given port 64738 is replaced by the ports from the SRV records.
	const auto records = resolve(QStringLiteral("voice.test"), 64738, &finished);
	ASSERT_TRUE(finished);
	ASSERT_EQ(records.size(), 2);
	EXPECT_TRUE(m_server->queries().contains("_palvor._tcp.voice.test"));

	const ServerResolverRecord *v4 = findRecord(records, QStringLiteral("127.0.0.2"));
	ASSERT_NE(v4, nullptr);
	EXPECT_EQ(v4->port, 64000);
	// Priority and weight are combined as priority * 65535 + weight: 10 * 65535 + 5 = 655355, and
	// 20 * 65535 + 0 = 1310700 below.
	EXPECT_EQ(v4->priority, 10 * 65535 + 5);
	ASSERT_EQ(v4->addresses.size(), 1);
	EXPECT_EQ(v4->addresses.first().toByteArray(), QByteArray::fromHex("00000000000000000000ffff7f000002"));

	const ServerResolverRecord *second = findRecord(records, QStringLiteral("127.0.0.4"));
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(second->port, 64001);
	EXPECT_EQ(second->priority, 20 * 65535);
	ASSERT_EQ(second->addresses.size(), 1);
	EXPECT_EQ(second->addresses.first().toByteArray(), QByteArray::fromHex("00000000000000000000ffff7f000004"));
}

TEST_F(ServerResolverTest, KeepsTheTargetsThatResolve) {
	bool finished = false;
	const auto records = resolve(QStringLiteral("half.test"), 64738, &finished);
	ASSERT_TRUE(finished);
	// Of two targets of equal priority, the one that is no valid host name is dropped and the
	// other is kept.
	ASSERT_EQ(records.size(), 1);
	EXPECT_EQ(records.first().hostname, QStringLiteral("127.0.0.3"));
	EXPECT_EQ(records.first().port, 64002);
}

TEST_F(ServerResolverTest, NoSecondFallbackWhenEveryTargetFails) {
	bool finished = false;
	// When every SRV target fails, the result is empty and the given name is not tried instead;
	// `resolved` is still emitted once.
	EXPECT_TRUE(resolve(QStringLiteral("none.test"), 64738, &finished).isEmpty());
	EXPECT_TRUE(finished);
}

TEST_F(ServerResolverTest, FallsBackToTheGivenNameAndPort) {
	// A numeric address cannot have service records, so no query may reach the name server; a name
	// without service records is asked for them first. "localhost" comes from the hosts file.
	struct Case {
		const char *host;
		const char *address;
		const char *query;
	};
	const Case cases[] = {
	    {"127.0.0.1", "00000000000000000000ffff7f000001", nullptr},
	    {"::1", "00000000000000000000000000000001", nullptr},
	    {"localhost", "00000000000000000000ffff7f000001", "_palvor._tcp.localhost"},
	};
	for (const Case &c : cases) {
		// The server's query log grows across cases, so only the queries added by this case are
		// compared.
		const QList< QByteArray > queriesBefore = m_server->queries();
		bool finished = false;
		const auto records = resolve(QString::fromLatin1(c.host), 64738, &finished);
		ASSERT_TRUE(finished) << c.host;
		const QList< QByteArray > queries = m_server->queries().mid(queriesBefore.size());
		if (c.query) {
			EXPECT_EQ(queries, QList< QByteArray >{c.query}) << c.host;
		} else {
			EXPECT_TRUE(queries.isEmpty()) << c.host << ": " << queries.join(' ').toStdString();
		}
		ASSERT_EQ(records.size(), 1) << c.host;
		EXPECT_EQ(records.first().hostname, QString::fromLatin1(c.host));
		EXPECT_EQ(records.first().port, 64738);
		// A fallback record uses the given host and port with priority 0.
		EXPECT_EQ(records.first().priority, 0);
		QList< QByteArray > addresses;
		for (const HostAddress &address : records.first().addresses) {
			addresses << address.toByteArray();
		}
		// A name from the hosts file may resolve to more than one address, so only inclusion is
		// checked; a numeric host must give exactly its own address.
		if (c.query) {
			EXPECT_TRUE(addresses.contains(QByteArray::fromHex(c.address))) << c.host;
		} else {
			EXPECT_EQ(addresses, QList< QByteArray >{QByteArray::fromHex(c.address)}) << c.host;
		}
	}
}

TEST_F(ServerResolverTest, FailedFallbackGivesNoRecords) {
	bool finished = false;
	// A name that is no valid host name fails the fallback as well, so the list is empty, yet
	// `resolved` is still emitted once.
	EXPECT_TRUE(resolve(QStringLiteral("no:such:host"), 64738, &finished).isEmpty());
	EXPECT_TRUE(finished);
}

} // namespace
