/*
 * Drives the server browser dialog end to end against real and scripted peers. Loopback test
 * servers and plain UDP sockets answer its pings, mangle the answers or ignore them. A loopback
 * HTTPS host serves the public list, and environment variables script the message boxes and text
 * prompts. Each test writes favourites into a fresh database before the dialog opens, then waits
 * on the dialog's ServerItem counters or on the servers' logs. After destroying the dialog it
 * reads back what was saved, because the dialog writes favourites and the ping cache to the
 * database as it is destroyed.
 */
#include "ui/connect/ConnectDialog.h"

#include "ConnectionFixture.h"
#include "DatabaseFixture.h"
#include "WebTestServer.h"
#include "net/ServerResolver.h"
#include "platform/MessageBox.h"
#include "proto/PalvorUDP.pb.h"
#include "ui/connect/ConnectDialogEdit.h"
#include "ui/connect/PublicServerList.h"
#include "ui/connect/ServerItem.h"
#include "ui/connect/ServerView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QJsonObject>
#include <QtCore/QMimeData>
#include <QtCore/QtEndian>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QUdpSocket>
#include <QtWidgets/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Expected ServerItem::version values for servers reporting 1.5.0 and 1.4.0. The IPv4 server below
// is started without a server_version setting and is still expected to report 1.5.0.
constexpr std::uint64_t version150 = 0x0001000500000000ULL;
constexpr std::uint64_t version140 = 0x0001000400000000ULL;

/// A browser over a fresh database; its favourites are written before it opens.
class ConnectDialogTest : public DatabaseTest {
protected:
	// Empties the scripted text input so no answers carry over, hands the new database to the
	// shared state the dialog reads, and clears the static public list so a list fetched in one
	// test is not shown in the next.
	void SetUp() override {
		DatabaseTest::SetUp();
		setEnv("DRENOT_TEST_INPUT", "");
		db = open();
		m_state->database = db.get();
		PublicServerList::clear();
	}
	// The dialog goes first: it saves favourites and ping figures while it is destroyed, so the
	// database must still be set in the shared state at that moment.
	void TearDown() override {
		dialog.reset();
		m_state->database = nullptr;
		db.reset();
		DatabaseTest::TearDown();
	}

	// Every favourite gets the fixed user name alice; the password defaults to an empty QString.
	static FavoriteServer favourite(const QString &name, const QString &host, quint16 port,
	                                const QString &password = QString()) {
		FavoriteServer server;
		server.name = name;
		server.hostname = host;
		server.port = port;
		server.userName = QStringLiteral("alice");
		server.password = password;
		return server;
	}

	// The new dialog is built before the member is reassigned, so any earlier dialog is destroyed,
	// and saves, only after the new one exists; tests therefore reset the member before reopening.
	void openBrowser() {
		dialog = std::make_unique< ConnectDialog >(nullptr, false);
		dialog->show();
	}

	// Linear search of the dialog's items by display name. It returns the first match, so with
	// duplicate names such as a pasted copy only the earliest is found, and it returns nullptr
	// when nothing matches.
	ServerItem *entry(const QString &name) const {
		for (ServerItem *item : qAsConst(dialog->items)) {
			if (item->name == name) {
				return item;
			}
		}
		return nullptr;
	}

	std::unique_ptr< Database > db;
	std::unique_ptr< ConnectDialog > dialog;
};

// Counts the connectionless ping records a test server logged in one format, either legacy or
// protobuf, to tell which forms the browser sent.
int countEvents(const TestServerProcess &server, const QString &format) {
	int count = 0;
	for (const QJsonObject &record : server.records()) {
		if (record.value(QStringLiteral("event")).toString() == QLatin1String("connectionless_ping") &&
		    record.value(QStringLiteral("format")).toString() == format) {
			++count;
		}
	}
	return count;
}

} // namespace

// Three favourites: an IPv4 server with a password, an IPv6 server reporting 1.4.0, and a bound
// socket that never reads, so its pings go unanswered.
TEST_F(ConnectDialogTest, PingsMeasureServersOnBothFamiliesAndTheCacheIsStored) {
	TestServerProcess server4;
	TestServerProcess server6;
	QDir().mkpath(path(QStringLiteral("s4")));
	QDir().mkpath(path(QStringLiteral("s6")));
	ASSERT_TRUE(server4.start(path(QStringLiteral("s4")), {}, QJsonObject{{"max_users", 42}}));
	ASSERT_TRUE(server6.start(path(QStringLiteral("s6")), {QStringLiteral("--host"), QStringLiteral("::1")},
	                          QJsonObject{{"server_version", "1.4.0"}, {"max_bandwidth", 72000}}));
	// Bound but never read, it gives the browser a live port that answers nothing.
	QUdpSocket silent;
	ASSERT_TRUE(silent.bind(QHostAddress(QHostAddress::LocalHost), 0));

	db->setServers({favourite(QStringLiteral("v4"), QStringLiteral("127.0.0.1"), server4.port, QStringLiteral("pw4")),
	                favourite(QStringLiteral("v6"), QStringLiteral("::1"), server6.port),
	                favourite(QStringLiteral("silent"), QStringLiteral("127.0.0.1"), silent.localPort())});
	// A server not answering in this dialog keeps its figure from an earlier one.
	db->setPingCache({{qMakePair(QStringLiteral("gone.example"), quint16(1)), 77u}});

	openBrowser();
	ServerItem *v4 = entry(QStringLiteral("v4"));
	ServerItem *v6 = entry(QStringLiteral("v6"));
	ServerItem *quiet = entry(QStringLiteral("silent"));
	ASSERT_TRUE(v4 && v6 && quiet);
	EXPECT_EQ(v4->password, QStringLiteral("pw4"));
	// Waits up to 15 seconds for three replies from each live server and three pings sent to the
	// silent one before checking any figure.
	ASSERT_TRUE(waitUntil([&]() { return v4->received >= 3 && v6->received >= 3 && quiet->sent >= 3; }, 15000));

	EXPECT_EQ(v4->version, version150);
	EXPECT_EQ(v4->maxUsers, 42u);
	EXPECT_EQ(v4->bandwidth, 558000u);
	EXPECT_GT(v4->pingEstimate, 0.0);
	EXPECT_EQ(v6->version, version140);
	EXPECT_EQ(v6->bandwidth, 72000u);
	EXPECT_GT(v6->pingEstimate, 0.0);
	// The silent entry shows nothing in the ping column, and its tooltip reports every ping lost,
	// formatted as sent over sent.
	EXPECT_EQ(quiet->received, 0u);
	EXPECT_EQ(quiet->pingEstimate, 0.0);
	EXPECT_FALSE(quiet->data(1, Qt::DisplayRole).isValid());
	EXPECT_TRUE(quiet->toolTip().contains(QStringLiteral("100.0% (%1/%1)").arg(quiet->sent)));

	// Until a version is known both forms go out; then only the form of that version.
	const int legacy4 = countEvents(server4, QStringLiteral("legacy"));
	const int protobuf4 = countEvents(server4, QStringLiteral("protobuf"));
	EXPECT_GE(legacy4, 1);
	// v4 reports 1.5.0, so after its first reply it only gets protobuf pings; v6 reports 1.4.0 and
	// from then on gets only legacy pings, hence the reversed inequality for v6.
	EXPECT_GT(protobuf4, legacy4);
	const int protobuf6 = countEvents(server6, QStringLiteral("protobuf"));
	EXPECT_GE(protobuf6, 1);
	EXPECT_GT(countEvents(server6, QStringLiteral("legacy")), protobuf6);

	// Read before the reset, since the items are destroyed along with the dialog.
	const quint32 ping4 = v4->ping;
	const quint32 ping6 = v6->ping;
	// Destroying the dialog writes the ping cache and the favourites to the database file read
	// below.
	dialog.reset();

	const QJsonArray rows =
	    sqlite(databaseFile(), QStringLiteral("SELECT hostname, port, ping FROM pingcache ORDER BY hostname, port"));
	QStringList stored;
	for (const QJsonValue &row : rows) {
		stored << QStringLiteral("%1:%2=%3")
		              .arg(row.toObject().value("hostname").toString())
		              .arg(row.toObject().value("port").toInt())
		              .arg(row.toObject().value("ping").toInt());
	}
	QStringList expected{QStringLiteral("::1:%1=%2").arg(server6.port).arg(ping6),
	                     QStringLiteral("127.0.0.1:%1=%2").arg(server4.port).arg(ping4),
	                     QStringLiteral("gone.example:1=77")};
	// Round trips on loopback are below a millisecond: those show 0 and are not remembered.
	expected.erase(std::remove_if(expected.begin(), expected.end(),
	                              [](const QString &row) { return row.endsWith(QLatin1String("=0")); }),
	               expected.end());
	stored.sort();
	expected.sort();
	EXPECT_EQ(stored, expected);

	// The favourites went back with their passwords outside the file.
	const QJsonArray favourites = sqlite(databaseFile(), QStringLiteral("SELECT name, password FROM servers"));
	// The file holds three rows and none of them carries a password, yet reading through the
	// database object still yields pw4 for v4.
	ASSERT_EQ(favourites.size(), 3);
	for (const QJsonValue &row : favourites) {
		EXPECT_EQ(row.toObject().value("password").toString(), QString());
	}
	EXPECT_EQ(db->servers().constFirst().password, QString());
	const QList< FavoriteServer > reread = db->servers();
	EXPECT_TRUE(std::any_of(reread.cbegin(), reread.cend(), [](const FavoriteServer &server) {
		return server.name == QLatin1String("v4") && server.password == QLatin1String("pw4");
	}));
}

namespace {

/// A loopback UDP peer that answers the browser's legacy pings with a reply built by `answer` from
/// the 12-byte request; null answers send nothing.
class FakePingServer {
public:
	// Binds an ephemeral loopback port. Each datagram is read into a 2048-byte buffer that is then
	// shrunk to its real length. Only 12-byte datagrams count as requests and reach the answer
	// function; any other length is skipped without counting or reply.
	explicit FakePingServer(std::function< QByteArray(const QByteArray &) > answer) : m_answer(std::move(answer)) {
		m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
		QObject::connect(&m_socket, &QUdpSocket::readyRead, [this]() {
			while (m_socket.hasPendingDatagrams()) {
				QHostAddress from;
				quint16 port = 0;
				QByteArray datagram(2048, '\0');
				datagram.resize(
				    static_cast< int >(m_socket.readDatagram(datagram.data(), datagram.size(), &from, &port)));
				if (datagram.size() != 12) {
					continue;
				}
				++requests;
				const QByteArray reply = m_answer(datagram);
				if (!reply.isEmpty()) {
					m_socket.writeDatagram(reply, from, port);
				}
			}
		});
	}
	quint16 port() const { return m_socket.localPort(); }
	// Updated from readyRead, so callers read it only after letting the event loop run through
	// waitUntil.
	int requests = 0;

private:
	QUdpSocket m_socket;
	std::function< QByteArray(const QByteArray &) > m_answer;
};

/// The 24-byte extended reply for a timestamp: version 1.4.0, 5 of 50 users, 64 kbit/s.
QByteArray extendedReply(quint64 timestamp) {
	// Byte 0 stays zero and bytes 1 and 2 hold the version as 1 and 4. Bytes 4 to 11 hold the
	// echoed timestamp in little-endian order. Users, maximum users and bandwidth follow as
	// big-endian 32-bit values at offsets 12, 16 and 20.
	QByteArray reply(24, '\0');
	reply[1] = 1;
	reply[2] = 4;
	qToLittleEndian< quint64 >(timestamp, reply.data() + 4);
	qToBigEndian< quint32 >(5, reply.data() + 12);
	qToBigEndian< quint32 >(50, reply.data() + 16);
	qToBigEndian< quint32 >(64000, reply.data() + 20);
	return reply;
}

// The 64-bit value the browser placed at offset 4 of its 12-byte legacy ping, which an honest
// reply must return unchanged.
quint64 echoed(const QByteArray &request) {
	return qFromLittleEndian< quint64 >(request.constData() + 4);
}

} // namespace

// Seven fake peers, each with its own way of answering; only the peer returning the echoed value
// unchanged in a well-formed 24-byte reply may be counted.
TEST_F(ConnectDialogTest, StrayAndForgedRepliesAreDropped) {
	struct Case {
		const char *name;
		std::function< QByteArray(const QByteArray &) > answer;
		bool counted;
	};
	// "other identifier" flips bits of the echoed value and "sent in the future" adds to it.
	// "plain echo" sends back the 12-byte request and "short" is one byte. "broken protobuf"
	// starts with the 0x01 byte that marks protobuf datagrams in the last test but does not parse.
	// "oversized" appends 3000 bytes to an honest reply.
	const Case cases[] = {
	    {"honest", [](const QByteArray &request) { return extendedReply(echoed(request)); }, true},
	    {"other identifier",
	     [](const QByteArray &request) { return extendedReply(echoed(request) ^ 0x8000000100000000ULL); }, false},
	    {"sent in the future", [](const QByteArray &request) { return extendedReply(echoed(request) + 60000000); },
	     false},
	    {"plain echo", [](const QByteArray &request) { return request; }, false},
	    {"short", [](const QByteArray &) { return QByteArray(1, '\1'); }, false},
	    {"broken protobuf", [](const QByteArray &) { return QByteArray("\x01\xff\xff\xff", 4); }, false},
	    {"oversized", [](const QByteArray &request) { return extendedReply(echoed(request)) + QByteArray(3000, 'x'); },
	     false},
	};
	std::vector< std::unique_ptr< FakePingServer > > servers;
	QList< FavoriteServer > favourites;
	for (const Case &c : cases) {
		servers.push_back(std::make_unique< FakePingServer >(c.answer));
		favourites << favourite(QString::fromLatin1(c.name), QStringLiteral("127.0.0.1"), servers.back()->port());
	}
	db->setServers(favourites);
	openBrowser();
	// Each peer must have seen two legacy pings, so every rejected case had more than one chance
	// to be counted.
	ASSERT_TRUE(waitUntil(
	    [&]() {
		    return std::all_of(servers.cbegin(), servers.cend(),
		                       [](const auto &server) { return server->requests >= 2; });
	    },
	    15000));
	ASSERT_TRUE(waitUntil([&]() { return entry(QStringLiteral("honest"))->received >= 2; }));
	for (const Case &c : cases) {
		const ServerItem *item = entry(QString::fromLatin1(c.name));
		SCOPED_TRACE(c.name);
		// Received and users move together: a dropped reply neither counts as received nor sets
		// the user count to 5.
		EXPECT_EQ(item->received > 0, c.counted);
		EXPECT_EQ(item->users == 5, c.counted);
	}
	const ServerItem *honest = entry(QStringLiteral("honest"));
	EXPECT_EQ(honest->version, version140);
	EXPECT_EQ(honest->bandwidth, 64000u);
	// The Users column shows users over maximum, followed by a space.
	EXPECT_EQ(honest->data(2, Qt::DisplayRole).toString(), QStringLiteral("5/50 "));
}

// The first favourite has port 0; the second has a valid port, and its user name is cleared below.
TEST_F(ConnectDialogTest, AcceptNeedsAUserNameAndAPort) {
	db->setServers({favourite(QStringLiteral("zero"), QStringLiteral("127.0.0.1"), 0),
	                favourite(QStringLiteral("ok"), QStringLiteral("127.0.0.1"), 5000)});
	openBrowser();
	dialog->qtwServers->setCurrentItem(entry(QStringLiteral("zero")));
	// Port 0 is refused with a message box, and the dialog is neither accepted nor hidden.
	dialog->accept();
	EXPECT_FALSE(dialog->result() == QDialog::Accepted);
	EXPECT_TRUE(dialog->isVisible());
	ASSERT_FALSE(messageBoxes().isEmpty());
	EXPECT_TRUE(messageBoxes().last().toObject().value("text").toString().contains(QStringLiteral("no valid port")));

	// Blank answers ask again; a cancel keeps the dialog open.
	entry(QStringLiteral("ok"))->userName.clear();
	dialog->qtwServers->setCurrentItem(entry(QStringLiteral("ok")));
	// Prompt answers are separated by ';': first a blank answer of spaces, which is asked again,
	// then a cancel.
	setEnv("DRENOT_TEST_INPUT", "   ;<cancel>");
	dialog->accept();
	EXPECT_TRUE(dialog->isVisible());
	EXPECT_TRUE(entry(QStringLiteral("ok"))->userName.isEmpty());

	// A blank answer, then ' dora ', which is trimmed to dora and accepted.
	setEnv("DRENOT_TEST_INPUT", " ;  dora ");
	dialog->accept();
	EXPECT_EQ(dialog->result(), QDialog::Accepted);
	EXPECT_EQ(dialog->chosenUserName, QStringLiteral("dora"));
	EXPECT_EQ(dialog->chosenHost, QStringLiteral("127.0.0.1"));
	EXPECT_EQ(dialog->chosenPort, 5000);
	// Accepting also stores the chosen user name and the favourite's name in the shared settings.
	EXPECT_EQ(m_state->settings.username, QStringLiteral("dora"));
	EXPECT_EQ(m_state->settings.server_name, QStringLiteral("ok"));
}

// The public list

namespace {

/// The browser with the public list, reading it from the loopback HTTPS test host.
class PublicListTest : public ConnectDialogTest {
protected:
	// One HTTPS host serves the whole suite and answers for any name under the test domain.
	static void SetUpTestSuite() { s_web = new WebTestServer({QStringLiteral("*.drenot-services.invalid")}); }
	static void TearDownTestSuite() {
		delete s_web;
		s_web = nullptr;
	}

	// Points the dialog at the test host and its CA through environment variables, installs the
	// network manager, turns the public list on, and discards requests left over from earlier
	// tests.
	void SetUp() override {
		ConnectDialogTest::SetUp();
		ASSERT_TRUE(s_web->isRunning());
		setEnv("DRENOT_TEST_WEB_HOST", s_web->address());
		setEnv("DRENOT_TEST_WEB_CA", s_web->caFile().toUtf8());
		m_state->networkAccessManager = &manager;
		m_state->settings.disable_public_server_list = false;
		s_web->takeRequests();
	}
	// Processes pending deferred deletions while the network manager is still installed, so
	// objects the dialog scheduled with deleteLater are gone before the pointer is cleared.
	void TearDown() override {
		dialog.reset();
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		m_state->networkAccessManager = nullptr;
		ConnectDialogTest::TearDown();
	}

	// Answers every path with the body, sent repeat times over.
	void serve(const QString &body, int repeat = 1) {
		Route route;
		route.body = body;
		route.repeat = repeat;
		s_web->setRoutes({{QStringLiteral("*"), route}});
	}

	/// Opens the browser, consents, and waits for the fetch's answer: a new list or a message.
	void openAndFetch() {
		// Answers yes to the consent box and ok to any message box that follows it.
		setEnv("DRENOT_TEST_MESSAGEBOX", "yes;ok");
		MessageBox::resetScript();
		const std::uint64_t fetchedBefore = PublicServerList::fetchTime();
		const int boxesBefore = messageBoxes().size();
		openBrowser();
		ASSERT_TRUE(waitUntil(
		    [&]() {
			    // The fetch is over when the list's fetch time changes or two new boxes, the
			    // consent and an error, have appeared.
			    return PublicServerList::fetchTime() != fetchedBefore || messageBoxes().size() >= boxesBefore + 2;
		    },
		    10000));
		// Each call must cause exactly one request.
		EXPECT_EQ(s_web->takeRequests().size(), 1);
	}

	QStringList publicNames() const {
		QStringList names;
		for (const ServerItem *item : qAsConst(dialog->qtwServers->publicRoot->children)) {
			names << item->name;
		}
		names.sort();
		return names;
	}

	static WebTestServer *s_web;
	// Installed into the shared state in SetUp and removed in TearDown, after the dialog is gone.
	QNetworkAccessManager manager;
};

WebTestServer *PublicListTest::s_web = nullptr;

// Five server elements and one other element. The other element is ignored. Beta's port 70000 does
// not fit in 16 bits. "Alpha again" repeats Alpha's address and port. Gamma has the same address
// and port as the favourite Mine in the next test.
const char *const goodList =
    "<?xml version=\"1.0\"?><servers>"
    "<server name=\"Alpha\" ip=\"127.0.0.1\" port=\"1\" country=\"Germany\" country_code=\"DE\" "
    "continent_code=\"EU\" ca=\"1\" url=\"https://alpha.example\"/>"
    "<other name=\"Ignored\" ip=\"127.0.0.1\" port=\"3\"/>"
    "<server name=\"Beta\" ip=\"::1\" port=\"70000\"/>"
    "<server name=\"Alpha again\" ip=\"127.0.0.1\" port=\"1\" country=\"Germany\"/>"
    "<server name=\"Gamma\" ip=\"127.0.0.3\" port=\"2\" country=\"France\" country_code=\"fr\" url=\"https://g\"/>"
    "</servers>";

} // namespace

TEST_F(PublicListTest, ConsentedListIsMergedWithoutDuplicates) {
	db->setServers({favourite(QStringLiteral("Mine"), QStringLiteral("127.0.0.3"), 2)});
	// Show all, so the filter hides none of the unpinged public entries.
	m_state->settings.server_filter_mode = Settings::ServerFilterMode::ShowAll;
	serve(QString::fromLatin1(goodList));
	setEnv("DRENOT_TEST_MESSAGEBOX", "yes;ok");
	MessageBox::resetScript();
	openBrowser();
	// With a favourite the public group stays collapsed until the user opens it.
	EXPECT_TRUE(s_web->takeRequests().isEmpty());
	dialog->qtwServers->publicRoot->setExpanded(true);
	// Expanding the group starts the fetch, and its children appear once the reply is parsed.
	ASSERT_TRUE(waitUntil([&]() { return !dialog->qtwServers->publicRoot->children.isEmpty(); }, 10000));
	EXPECT_TRUE(m_state->settings.viewed_server_ping_consent_message);
	EXPECT_FALSE(m_state->settings.disable_public_server_list);
	const QList< SeenRequest > requests = s_web->takeRequests();
	ASSERT_EQ(requests.size(), 1);
	EXPECT_EQ(requests.constFirst().path, QStringLiteral("/v1/list?version=1.5.3"));
	EXPECT_EQ(requests.constFirst().host, QStringLiteral("publist.drenot-services.invalid"));

	// "Alpha again" is dropped as a repeat of Alpha's address and port, and the other element
	// yields no entry.
	EXPECT_EQ(publicNames(), (QStringList{"Alpha", "Beta", "Gamma"}));
	const ServerItem *alpha = entry(QStringLiteral("Alpha"));
	// Country and continent codes are stored in lower case.
	EXPECT_EQ(alpha->countryCode, QStringLiteral("de"));
	EXPECT_EQ(alpha->continentCode, QStringLiteral("eu"));
	EXPECT_TRUE(alpha->ca);
	// Beta's out-of-range port becomes 0, and its missing country reads Unknown.
	EXPECT_EQ(entry(QStringLiteral("Beta"))->port, 0);
	EXPECT_EQ(entry(QStringLiteral("Beta"))->country, QStringLiteral("Unknown"));
	// The favourite shows what the list says of it, but keeps it to itself.
	const ServerItem *mine = entry(QStringLiteral("Mine"));
	EXPECT_EQ(mine->country, QStringLiteral("France"));
	EXPECT_EQ(mine->url, QStringLiteral("https://g"));

	// Expanding again merges into the entries already there.
	dialog->qtwServers->publicRoot->setExpanded(false);
	dialog->qtwServers->publicRoot->setExpanded(true);
	EXPECT_EQ(publicNames(), (QStringList{"Alpha", "Beta", "Gamma"}));
	// Destroying the dialog saves only the favourite, without the url it took from the list.
	dialog.reset();
	const QJsonArray rows = sqlite(databaseFile(), QStringLiteral("SELECT name, url FROM servers"));
	ASSERT_EQ(rows.size(), 1);
	EXPECT_EQ(rows.at(0).toObject().value("url").toString(), QString());

	// A second browser within the list's lifetime shows it without asking again.
	openBrowser();
	dialog->qtwServers->publicRoot->setExpanded(true);
	EXPECT_EQ(publicNames(), (QStringList{"Alpha", "Beta", "Gamma"}));
	QCoreApplication::processEvents();
	EXPECT_TRUE(s_web->takeRequests().isEmpty());
}

// Answering no to the consent box turns the list off in settings, hides the public group and
// leaves the list empty, and no request is made.
TEST_F(PublicListTest, RefusedConsentSendsNothing) {
	serve(QString::fromLatin1(goodList));
	setEnv("DRENOT_TEST_MESSAGEBOX", "no");
	MessageBox::resetScript();
	openBrowser();
	EXPECT_TRUE(m_state->settings.disable_public_server_list);
	EXPECT_TRUE(m_state->settings.viewed_server_ping_consent_message);
	EXPECT_TRUE(dialog->qtwServers->publicRoot->isHidden());
	// Lets queued network work run before checking that nothing was requested.
	QCoreApplication::processEvents();
	EXPECT_TRUE(s_web->takeRequests().isEmpty());
	EXPECT_TRUE(PublicServerList::entries().isEmpty());
}

TEST_F(PublicListTest, MalformedAndOversizedReplies) {
	struct Case {
		const char *description;
		QString body;
		int repeat;
		QStringList names;
		const char *message;
	};
	// "breaks off" keeps its complete first server, A, while "not xml" and "empty" yield no
	// entries. The 50 MB body is 1 MiB of spaces sent 50 times, and it must be refused with a
	// message box.
	const Case cases[] = {
	    {"breaks off",
	     QStringLiteral("<servers><server name=\"A\" ip=\"h\" port=\"1\"/><server name="),
	     1,
	     {"A"},
	     nullptr},
	    {"not xml", QStringLiteral("<<<>>> nonsense"), 1, {}, nullptr},
	    {"empty", QString(), 1, {}, nullptr},
	    {"entity bomb",
	     QStringLiteral("<!DOCTYPE s [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
	                    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
	                    "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
	                    "<servers><server name=\"&e;&e;&e;&e;&e;&e;&e;&e;\" ip=\"h\" port=\"1\"/></servers>"),
	     1,
	     {},
	     nullptr},
	    {"50 MB", QString(1024 * 1024, QLatin1Char(' ')), 50, {}, "larger than 4 MB"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.description);
		// Each case starts with no cached list and no warnings, so a fetch really takes place.
		PublicServerList::clear();
		clearWarnings();
		serve(c.body, c.repeat);
		const int boxesBefore = messageBoxes().size();
		openAndFetch();
		// A refused body produces the consent box and an error box; every other case produces only
		// the consent box.
		if (c.message) {
			ASSERT_EQ(messageBoxes().size(), boxesBefore + 2);
			EXPECT_TRUE(messageBoxes().last().toObject().value("text").toString().contains(QLatin1String(c.message)));
		} else {
			QCoreApplication::processEvents();
			EXPECT_EQ(messageBoxes().size(), boxesBefore + 1);
		}
		// Each entity level multiplies by ten: a is 10 characters, b 100, c 1000, d 10000 and e
		// 100000, so the full name would reach 800000 characters against the 100000 allowed.
		if (QLatin1String(c.description) == QLatin1String("entity bomb")) {
			// Entities are not expanded without bound: at most one entry, with a name of modest size.
			ASSERT_LE(publicNames().size(), 1);
			for (const ServerItem *item : qAsConst(dialog->qtwServers->publicRoot->children)) {
				EXPECT_LE(item->name.size(), 100000);
			}
		} else {
			EXPECT_EQ(publicNames(), c.names);
		}
		dialog.reset();
		// Cleared so that the next case shows the consent box again, which the box counts above
		// rely on.
		m_state->settings.viewed_server_ping_consent_message = false;
	}
}

// Screenshots

namespace {

// Uses DRENOT_TEST_OUTPUT_DIR when it is set, otherwise the compile-time default, and creates the
// browser subfolder inside it.
QDir screenshotFolder() {
	const QByteArray configured = qgetenv("DRENOT_TEST_OUTPUT_DIR");
	const QDir folder(configured.isEmpty() ? QStringLiteral(DRENOT_TEST_OUTPUT_DEFAULT)
	                                       : QString::fromLocal8Bit(configured));
	QDir().mkpath(folder.filePath(QStringLiteral("browser")));
	return QDir(folder.filePath(QStringLiteral("browser")));
}

/// The number of different colours in a part of an image: painted text gives many, an empty or
/// unreadable (clipped) cell few.
int colourCount(const QImage &image, const QRect &rect) {
	QSet< QRgb > colours;
	// Clipped to the image, so only existing pixels count; an empty or wholly outside rectangle
	// gives 0.
	const QRect inside = rect.intersected(image.rect());
	for (int y = inside.top(); y <= inside.bottom(); ++y) {
		for (int x = inside.left(); x <= inside.right(); ++x) {
			colours.insert(image.pixel(x, y));
		}
	}
	return colours.size();
}

/// A widget's rectangle in the coordinates of the window it belongs to, when it is shown there whole.
QRect shownRect(const QWidget *widget, const QWidget *window) {
	// Hidden widgets and widgets not wholly inside the window give an empty rectangle, which the
	// callers treat as a failure.
	if (!widget->isVisible()) {
		return {};
	}
	const QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
	return window->rect().contains(rect) ? rect : QRect();
}

} // namespace

TEST_F(ConnectDialogTest, ScreenshotsOfTheBrowserWithLiveEntriesAndOfTheEditor) {
	TestServerProcess server;
	QDir().mkpath(path(QStringLiteral("shot")));
	ASSERT_TRUE(server.start(path(QStringLiteral("shot")), {}));
	QUdpSocket silent;
	ASSERT_TRUE(silent.bind(QHostAddress(QHostAddress::LocalHost), 0));
	// A live test server whose replies fill the ping column, and a silent socket whose entry
	// leaves that column empty.
	db->setServers({favourite(QStringLiteral("Scripted server"), QStringLiteral("127.0.0.1"), server.port),
	                favourite(QStringLiteral("Silent server"), QStringLiteral("127.0.0.1"), silent.localPort())});
	openBrowser();
	// A fixed size, so the grab and the geometry checks below all see the same layout.
	dialog->resize(574, 366);
	ServerItem *live = entry(QStringLiteral("Scripted server"));
	ASSERT_TRUE(waitUntil([&]() { return live->received >= 2; }, 15000));
	dialog->qtwServers->setCurrentItem(live);
	QCoreApplication::processEvents();

	const QImage browser = dialog->grab().toImage();
	ASSERT_TRUE(browser.save(screenshotFolder().filePath(QStringLiteral("server-browser.png"))));
	QHeaderView *header = dialog->qtwServers->header();
	EXPECT_EQ(dialog->qtwServers->headerItem()->text(0), QStringLiteral("Servername"));
	EXPECT_EQ(dialog->qtwServers->headerItem()->text(1), QStringLiteral("Ping"));
	EXPECT_EQ(dialog->qtwServers->headerItem()->text(2), QStringLiteral("Users"));
	EXPECT_FALSE(shownRect(header, dialog.get()).isEmpty());
	// More than eight colours in the header means its text was painted and not clipped away.
	EXPECT_GT(colourCount(browser, shownRect(header, dialog.get())), 8);
	QPushButton *connect = dialog->qdbbButtonBox->button(QDialogButtonBox::Ok);
	EXPECT_EQ(connect->text(), QStringLiteral("C&onnect"));
	EXPECT_TRUE(connect->isEnabled());
	// Every button in the box must be wholly visible and show painted text.
	for (QPushButton *button : dialog->qdbbButtonBox->findChildren< QPushButton * >()) {
		SCOPED_TRACE(button->text().toStdString());
		const QRect rect = shownRect(button, dialog.get());
		ASSERT_FALSE(rect.isEmpty());
		EXPECT_GT(colourCount(browser, rect), 8);
	}
	// Each entry's name and the live entry's round trip are painted inside the list.
	const QPoint viewport = dialog->qtwServers->viewport()->mapTo(dialog.get(), QPoint(0, 0));
	for (ServerItem *item : qAsConst(dialog->items)) {
		SCOPED_TRACE(item->name.toStdString());
		const QRect nameCell = dialog->qtwServers->visualItemRect(item).translated(viewport);
		ASSERT_GT(nameCell.height(), 0);
		EXPECT_TRUE(dialog->qtwServers->viewport()->rect().translated(viewport).contains(nameCell));
		EXPECT_GT(colourCount(browser, nameCell), 8);
	}
	EXPECT_FALSE(live->text(1).isEmpty());
	const QRect liveRow = dialog->qtwServers->visualItemRect(live);
	// The Ping cell of the live row: column 1's horizontal span from the header and the row's
	// vertical span.
	const QRect pingCell(header->sectionViewportPosition(1), liveRow.y(), header->sectionSize(1), liveRow.height());
	EXPECT_GT(colourCount(browser, pingCell.translated(viewport)), 4);
	EXPECT_TRUE(entry(QStringLiteral("Silent server"))->text(1).isEmpty());
	dialog.reset();

	// The editor gets name, host, user, port and password, so every field holds text to be
	// painted.
	ConnectDialogEdit editor(nullptr, QStringLiteral("Scripted server"), QStringLiteral("127.0.0.1"),
	                         QStringLiteral("SuperUser"), server.port, QStringLiteral("secret"));
	editor.show();
	QCoreApplication::processEvents();
	const QImage editorImage = editor.grab().toImage();
	ASSERT_TRUE(editorImage.save(screenshotFolder().filePath(QStringLiteral("favourite-editor.png"))));
	// Each label and its field, plus the show-password box and the buttons, must be wholly visible
	// and painted.
	for (QWidget *widget : std::initializer_list< QWidget * >{
	         editor.qliServer, editor.qleServer, editor.qliPort, editor.qlePort, editor.qliUsername, editor.qleUsername,
	         editor.qliPassword, editor.qlePassword, editor.qliName, editor.qleName, editor.qcbShowPassword,
	         editor.qdbbButtonBox}) {
		SCOPED_TRACE(widget->objectName().toStdString());
		const QRect rect = shownRect(widget, &editor);
		ASSERT_FALSE(rect.isEmpty());
		EXPECT_GT(colourCount(editorImage, rect), 4);
	}
	EXPECT_FALSE(editor.qwInlineNotice->isVisible());
	EXPECT_EQ(editor.windowTitle(), QStringLiteral("Edit Server"));
}

namespace {

/// Counts the host lookups a browser starts (each one a resolver it adopts).
class LookupCounter : public QObject {
public:
	int started = 0;

protected:
	// Counts the ChildAdded events on the watched object whose child casts to ServerResolver, and
	// passes every event on to the base class unchanged.
	bool eventFilter(QObject *watched, QEvent *event) override {
		if (event->type() == QEvent::ChildAdded &&
		    qobject_cast< ServerResolver * >(static_cast< QChildEvent * >(event)->child())) {
			++started;
		}
		return QObject::eventFilter(watched, event);
	}
};

} // namespace

TEST_F(ConnectDialogTest, AFailingHostNameIsNotLookedUpAgainAtOnce) {
	// A name no resolver accepts fails at once, without asking any name server.
	db->setServers({favourite(QStringLiteral("broken"), QStringLiteral("bad..name"), 64738)});
	LookupCounter counter;
	dialog = std::make_unique< ConnectDialog >(nullptr, false);
	dialog->installEventFilter(&counter);
	dialog->show();
	// Waits for one lookup to start and for no resolver to remain as a child, meaning the lookup
	// has finished and its resolver is gone.
	ASSERT_TRUE(waitUntil(
	    [&]() { return counter.started == 1 && dialog->findChildren< ServerResolver * >().isEmpty(); }, 5000));
	// Twenty ticks later the name has not been asked for again.
	waitUntil([]() { return false; }, 1000);
	EXPECT_EQ(counter.started, 1);
	EXPECT_TRUE(entry(QStringLiteral("broken"))->addresses.isEmpty());
	// With no address, Connect stays disabled.
	EXPECT_FALSE(dialog->qdbbButtonBox->button(QDialogButtonBox::Ok)->isEnabled());
}

TEST_F(ConnectDialogTest, FavouritesAreCopiedPastedDroppedAndRemoved) {
	db->setServers({favourite(QStringLiteral("Home"), QStringLiteral("127.0.0.1"), 5000, QStringLiteral("secret"))});
	openBrowser();
	ServerItem *home = entry(QStringLiteral("Home"));
	dialog->qtwServers->setCurrentItem(home);
	dialog->qaFavoriteCopy->trigger();
	const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
	ASSERT_NE(copied, nullptr);
	// The copied link carries host, port, title and a version but not the password, and neither
	// the HTML form nor the FileContents data holds it.
	EXPECT_EQ(copied->text(), QStringLiteral("palvor://127.0.0.1:5000?title=Home&version=1.2.0"));
	EXPECT_FALSE(copied->html().contains(QStringLiteral("secret")));
	EXPECT_FALSE(copied->data(QStringLiteral("FileContents")).contains("secret"));

	// Pasting the browser's own favourite back is refused; a link from elsewhere is added as it is.
	dialog->qaFavoritePaste->trigger();
	EXPECT_EQ(dialog->qtwServers->favoriteRoot->children.size(), 1);
	m_state->settings.username = QStringLiteral("saved");
	// The same host and title with a trailing slash. This link is added as a second favourite and
	// becomes the current item.
	QGuiApplication::clipboard()->setText(QStringLiteral("palvor://127.0.0.1:5000/?title=Home"));
	dialog->qaFavoritePaste->trigger();
	ASSERT_EQ(dialog->qtwServers->favoriteRoot->children.size(), 2);
	EXPECT_EQ(dialog->qtwServers->favoriteRoot->children.at(1)->name, QStringLiteral("Home"));
	EXPECT_EQ(dialog->qtwServers->currentItem(), dialog->qtwServers->favoriteRoot->children.at(1));

	// A drop goes through the view's model as the drag machinery does, and gets a unique label.
	QMimeData dropped;
	dropped.setUrls({QUrl(QStringLiteral("palvor://127.0.0.1:6000/?title=Home"))});
	// Row and column -1 with an invalid parent, the form a drop on empty space in the view takes.
	EXPECT_TRUE(dialog->qtwServers->model()->dropMimeData(&dropped, Qt::CopyAction, -1, -1, QModelIndex()));
	// Home is already taken twice, so the dropped link gets the label Home (2); its IP literal
	// already gives one address right after the drop.
	ServerItem *droppedEntry = entry(QStringLiteral("Home (2)"));
	ASSERT_NE(droppedEntry, nullptr);
	EXPECT_EQ(droppedEntry->port, 6000);
	EXPECT_EQ(droppedEntry->addresses.size(), 1);
	QMimeData nothing;
	nothing.setText(QStringLiteral("just words"));
	// Text that holds no link is refused.
	EXPECT_FALSE(dialog->qtwServers->model()->dropMimeData(&nothing, Qt::CopyAction, -1, -1, QModelIndex()));

	// A web page of a scheme other than http and https is not opened.
	droppedEntry->url = QStringLiteral("file:///etc/passwd");
	dialog->qtwServers->setCurrentItem(droppedEntry);
	const int boxes = messageBoxes().size();
	dialog->qaUrl->trigger();
	ASSERT_EQ(messageBoxes().size(), boxes + 1);
	EXPECT_TRUE(
	    messageBoxes().last().toObject().value("text").toString().contains(QStringLiteral("Blocked URL scheme")));

	// Three favourites exist, Home, its pasted copy and Home (2), so removing the first one three
	// times removes them all.
	for (int i = 0; i < 3; ++i) {
		dialog->qtwServers->setCurrentItem(dialog->qtwServers->favoriteRoot->children.constFirst());
		dialog->qaFavoriteRemove->trigger();
	}
	// An empty favourite group is hidden, and saving on destruction leaves the database with no
	// servers.
	EXPECT_TRUE(dialog->qtwServers->favoriteRoot->isHidden());
	EXPECT_TRUE(dialog->items.isEmpty());
	dialog.reset();
	EXPECT_TRUE(db->servers().isEmpty());
}

TEST_F(PublicListTest, SearchLocationAndFilterChoosePublicEntries) {
	m_state->settings.server_filter_mode = Settings::ServerFilterMode::ShowAll;
	serve(QString::fromLatin1(goodList));
	openAndFetch();
	ASSERT_EQ(publicNames(), (QStringList{"Alpha", "Beta", "Gamma"}));
	const auto shown = [&]() {
		QStringList names;
		for (const ServerItem *item : qAsConst(dialog->qtwServers->publicRoot->children)) {
			if (!item->isHidden()) {
				names << item->name;
			}
		}
		names.sort();
		return names;
	};
	EXPECT_TRUE(dialog->qgbSearch->isVisible());
	EXPECT_EQ(shown(), (QStringList{"Alpha", "Beta", "Gamma"}));
	// Matching on the name ignores case, so ALP finds Alpha.
	dialog->qleSearchServername->setText(QStringLiteral("ALP"));
	EXPECT_EQ(shown(), QStringList{"Alpha"});
	dialog->qleSearchServername->clear();
	// Countries of the list follow the continents, in name order.
	const int france = dialog->qcbSearchLocation->findText(QStringLiteral("France"));
	const int germany = dialog->qcbSearchLocation->findText(QStringLiteral("Germany"));
	// France lies past the first eight entries, and Germany follows it directly, as no country in
	// the list falls between them by name.
	ASSERT_GT(france, 7);
	EXPECT_EQ(germany, france + 1);
	dialog->qcbSearchLocation->setCurrentIndex(germany);
	EXPECT_EQ(shown(), QStringList{"Alpha"});
	// Selects the location entry whose data is an empty string; Beta and Gamma, the two entries
	// without a continent code in the list, stay shown.
	dialog->qcbSearchLocation->setCurrentIndex(dialog->qcbSearchLocation->findData(QString()));
	EXPECT_EQ(shown(), (QStringList{"Beta", "Gamma"}));
	// Back to the first location entry before changing the filter.
	dialog->qcbSearchLocation->setCurrentIndex(0);
	// Show Populated is also written to settings, and it hides all three entries, none of which
	// has a user count from a ping.
	dialog->qcbFilter->setCurrentIndex(dialog->qcbFilter->findText(QStringLiteral("Show Populated")));
	EXPECT_EQ(m_state->settings.server_filter_mode, Settings::ServerFilterMode::ShowPopulated);
	EXPECT_TRUE(shown().isEmpty());
}

TEST_F(ConnectDialogTest, BehindAProxyNothingIsResolvedOrPinged) {
	// A SOCKS5 proxy in settings is what makes the browser skip resolving and pinging.
	m_state->settings.proxy_type = Settings::ProxyType::Socks5;
	db->setServers({favourite(QStringLiteral("named"), QStringLiteral("voice.example"), 64738)});
	LookupCounter counter;
	dialog = std::make_unique< ConnectDialog >(nullptr, false);
	dialog->installEventFilter(&counter);
	dialog->show();
	// Only the name column is shown, and the filter is disabled.
	EXPECT_EQ(dialog->qtwServers->columnCount(), 1);
	EXPECT_FALSE(dialog->qcbFilter->isEnabled());
	dialog->qtwServers->setCurrentItem(entry(QStringLiteral("named")));
	// Connect is enabled even though no address was ever resolved.
	EXPECT_TRUE(dialog->qdbbButtonBox->button(QDialogButtonBox::Ok)->isEnabled());
	// Lets 300 ms of timers run before checking that nothing started.
	waitUntil([]() { return false; }, 300);
	EXPECT_EQ(counter.started, 0);
	EXPECT_EQ(entry(QStringLiteral("named"))->sent, 0u);
	dialog->accept();
	EXPECT_EQ(dialog->result(), QDialog::Accepted);
	EXPECT_EQ(dialog->chosenHost, QStringLiteral("voice.example"));
}

TEST_F(ConnectDialogTest, AReplyWithoutVersionSendsBothFormsAgain) {
	// The peer answers a legacy ping with version 1.5.0, and every protobuf ping but the first with
	// no version at all.
	QUdpSocket peer;
	ASSERT_TRUE(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
	QStringList forms;
	QObject::connect(&peer, &QUdpSocket::readyRead, [&]() {
		while (peer.hasPendingDatagrams()) {
			QHostAddress from;
			quint16 port = 0;
			QByteArray datagram(2048, '\0');
			datagram.resize(static_cast< int >(peer.readDatagram(datagram.data(), datagram.size(), &from, &port)));
			// 12-byte datagrams are legacy pings; setting byte 2 to 5 makes the reply report 1.5.0
			// instead of extendedReply's 1.4.0.
			if (datagram.size() == 12) {
				forms << QStringLiteral("legacy");
				QByteArray reply = extendedReply(echoed(datagram));
				reply[2] = 5;
				peer.writeDatagram(reply, from, port);
			} else if (datagram.startsWith('\x01')) {
				forms << QStringLiteral("protobuf");
				// The first protobuf ping goes unanswered, so the legacy reply decides the version
				// first.
				if (forms.count(QStringLiteral("protobuf")) == 1) {
					continue;
				}
				PalvorUDP::Ping request;
				ASSERT_TRUE(request.ParseFromArray(datagram.constData() + 1, datagram.size() - 1));
				PalvorUDP::Ping reply;
				// Only the timestamp is set, so the reply carries no version.
				reply.set_timestamp(request.timestamp());
				const std::string bytes = reply.SerializeAsString();
				peer.writeDatagram(QByteArray(1, '\x01') + QByteArray(bytes.data(), static_cast< int >(bytes.size())),
				                   from, port);
			}
		}
	});
	db->setServers({favourite(QStringLiteral("peer"), QStringLiteral("127.0.0.1"), peer.localPort())});
	openBrowser();
	// Waits until five pings have arrived, enough to see both forms return after the version-less
	// reply.
	ASSERT_TRUE(waitUntil([&]() { return forms.size() >= 5; }, 15000));
	// A version-less ping goes out in both forms; after the legacy reply (1.5.0) only the protobuf
	// form; its reply without a version brings both forms back.
	EXPECT_EQ(forms.mid(0, 5), (QStringList{"legacy", "protobuf", "protobuf", "legacy", "protobuf"}));
}
