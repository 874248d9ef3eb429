/*
 * Tests for the server browser's entries: how ping replies feed the estimate, percentile rows and
 * damped sort value, what the tooltip and columns show, and how entries copy, sort, group and
 * rename. They also cover how an entry becomes drag data and how dropped data becomes a favourite.
 * A fixture gives each test a fresh GlobalState, published through g_globalState, with the prompt
 * input emptied. feed stands in for the browser's reply loop, and tooltipValue cuts one cell out
 * of the tooltip's HTML table so single values can be compared.
 */
#include "ui/connect/ServerItem.h"

#include "settings/GlobalState.h"
#include "ui/connect/ServerView.h"

#include "TempEnvironment.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QtEndian>
#include <QtWidgets/QHeaderView>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ServerItemTest : public ::testing::Test {
protected:
	// The input is emptied before the state is created and published, so any code under test that
	// reads g_globalState sees this test's settings and gets no scripted prompt answer.
	void SetUp() override {
		env.set("DRENOT_TEST_INPUT", "");
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
	}
	void TearDown() override {
		// The global pointer is cleared before the state it points at is freed, so it never points
		// at a destroyed object between tests.
		g_globalState = nullptr;
		state.reset();
	}

	TempEnvironment env;
	// Owns the state that g_globalState points at for the length of one test.
	std::unique_ptr< GlobalState > state;
};

/// Feeds round trips in milliseconds, one reply each, as the browser does (a ping sent first).
void feed(ServerItem &item, const std::vector< double > &milliseconds) {
	// Each reply is counted as sent before it is reported, so received never runs ahead of sent.
	// Values are scaled by 1000 because setPingData takes microseconds: 40 ms becomes 40000, which
	// is what pingEstimate then reads. Users and maximum are always 3 of 10.
	for (double value : milliseconds) {
		++item.sent;
		item.setPingData(value * 1000.0, 3, 10);
	}
}

// Finds the row whose header cell is label and returns the text up to the next closing cell tag.
// For example, a tooltip holding <th align=left>Users</th><td>3/10</td> yields 3/10. A label with
// no row gives the marker <absent>, so tests can check that a row is left out.
QString tooltipValue(const ServerItem &item, const QString &label) {
	const QString text = item.toolTip();
	const QString head = QStringLiteral("<tr><th align=left>%1</th><td>").arg(label);
	const int at = text.indexOf(head);
	if (at < 0) {
		return QStringLiteral("<absent>");
	}
	// The value starts right after the header cell and the opening td tag, and runs to the first
	// closing td tag after that point.
	const int start = at + head.size();
	return text.mid(start, text.indexOf(QStringLiteral("</td>"), start) - start);
}

} // namespace

// Each case feeds a fresh item and checks the estimate and both percentile rows. Worked numbers:
// with one or two replies the estimate is the latest reply, 40 then 50 ms. From the third reply
// on, it stays at 30 ms, and after the ninth reply the 80% and 95% rows read 50 and 70 ms.
TEST_F(ServerItemTest, EstimateFollowsTheQuantileMarkers) {
	struct Case {
		std::vector< double > replies;
		double estimate;
		const char *ping80;
		const char *ping95;
	};
	const Case cases[] = {
	    // The 0.75 marker reads 0 until the third reply: the reply itself is the estimate.
	    {{40}, 40000, "0.00 ms", "0.00 ms"},
	    {{40, 50}, 50000, "0.00 ms", "0.00 ms"},
	    // Replies 3 to 8: the third reply.
	    {{40, 50, 30}, 30000, "0.00 ms", "0.00 ms"},
	    {{40, 50, 30, 70, 20}, 30000, "20.00 ms", "0.00 ms"},
	    {{40, 50, 30, 70, 20, 90, 10, 60}, 30000, "20.00 ms", "10.00 ms"},
	    // The ninth sorts the markers: the third smallest of the nine.
	    {{40, 50, 30, 70, 20, 90, 10, 60, 80}, 30000, "50.00 ms", "70.00 ms"},
	};
	for (const Case &c : cases) {
		ServerItem item(QStringLiteral("A"), QStringLiteral("h"), 1, QStringLiteral("u"));
		feed(item, c.replies);
		// All cases share one loop, so failures are tagged with the reply count to tell them
		// apart.
		SCOPED_TRACE(c.replies.size());
		EXPECT_DOUBLE_EQ(item.pingEstimate, c.estimate);
		// Every fed value is nonzero, so each one must count as received.
		EXPECT_EQ(item.received, c.replies.size());
		EXPECT_EQ(tooltipValue(item, QStringLiteral("Ping (80%)")), QString::fromLatin1(c.ping80));
		EXPECT_EQ(tooltipValue(item, QStringLiteral("Ping (95%)")), QString::fromLatin1(c.ping95));
	}
}

// Names holding HTML characters must come out escaped, and each address family gets its own row.
TEST_F(ServerItemTest, LossUsersAndVersionInTheTooltip) {
	ServerItem item(QStringLiteral("A<b>"), QStringLiteral("h&x"), 64738, QStringLiteral("u"));
	item.addresses = {ServerAddress(HostAddress(QHostAddress(QStringLiteral("192.0.2.1"))), 64738),
	                  ServerAddress(HostAddress(QHostAddress(QStringLiteral("2001:db8::1"))), 64738)};
	// Before anything is sent there is no loss row at all, rather than a zero.
	EXPECT_EQ(tooltipValue(item, QStringLiteral("Packet loss")), QStringLiteral("<absent>"));
	item.sent = 4;
	item.version = 0x0001000500000000ULL;
	item.bandwidth = 72000;
	// With 4 sent and this single reply received, loss is (4 - 1) / 4 = 75.0%, shown with the lost
	// and sent counts as 3/4.
	item.setPingData(20000, 3, 10);
	EXPECT_EQ(tooltipValue(item, QStringLiteral("Servername")), QStringLiteral("A&lt;b&gt;"));
	EXPECT_EQ(tooltipValue(item, QStringLiteral("Hostname")), QStringLiteral("h&amp;x"));
	EXPECT_EQ(tooltipValue(item, QStringLiteral("IPv4 address")), QStringLiteral("192.0.2.1"));
	EXPECT_EQ(tooltipValue(item, QStringLiteral("IPv6 address")), QStringLiteral("2001:db8::1"));
	EXPECT_EQ(tooltipValue(item, QStringLiteral("Packet loss")), QStringLiteral("75.0% (3/4)"));
	// 72000 is shown as 72 kbit/s, so the bandwidth is divided by 1000 for display.
	EXPECT_EQ(tooltipValue(item, QStringLiteral("Bandwidth")), QStringLiteral("72 kbit/s"));
	EXPECT_EQ(tooltipValue(item, QStringLiteral("Users")), QStringLiteral("3/10"));
	EXPECT_EQ(tooltipValue(item, QStringLiteral("Version")), QStringLiteral("1.5.0"));
	// Column 2 shows users over maximum with a trailing space. Column 1 shows the estimate in
	// whole milliseconds: 20000 microseconds becomes 20.
	EXPECT_EQ(item.data(2, Qt::DisplayRole).toString(), QStringLiteral("3/10 "));
	EXPECT_EQ(item.data(1, Qt::DisplayRole).toString(), QStringLiteral("20"));
	// This entry was built without a password, and the tooltip text must not mention one.
	EXPECT_FALSE(item.toolTip().contains(QStringLiteral("password")));

	// More replies than pings: no negative loss.
	item.sent = 1;
	// received is now 2 against 1 sent. The loss is held at 0 and the lost count shown is 0, not
	// -1.
	item.setPingData(20000, 3, 10);
	EXPECT_EQ(tooltipValue(item, QStringLiteral("Packet loss")), QStringLiteral("0.0% (0/1)"));
}

// A round trip of 0 is not taken as a reply: received and users stay 0 even though 5 of 5 were
// passed. It only leads to a redraw.
TEST_F(ServerItemTest, ZeroRoundTripOnlyRepaintsAndSubMillisecondShowsZero) {
	ServerItem item(QStringLiteral("A"), QStringLiteral("h"), 1, QStringLiteral("u"));
	// Before any reply the ping column holds no value at all, not 0.
	EXPECT_FALSE(item.data(1, Qt::DisplayRole).isValid());
	item.setPingData(0, 5, 5);
	EXPECT_EQ(item.received, 0u);
	EXPECT_EQ(item.users, 0u);
	// 400 microseconds is under a millisecond and displays as 0.
	item.setPingData(400, 1, 1);
	EXPECT_EQ(item.data(1, Qt::DisplayRole).toString(), QStringLiteral("0"));
}

// Starting from sortPing 40 with ten pings sent, an estimate replaces the value only when it is at
// least 5 ms away. 44.9 keeps 40, while 45.0 and 35.0 take over, and 35.1 is kept out. With 9
// sent, even a 90 ms estimate leaves sortPing at 40.
TEST_F(ServerItemTest, SortPingIsDamped) {
	struct Case {
		std::uint32_t sent;
		double estimateMs;
		std::uint32_t expected;
	};
	const Case cases[] = {{10, 44.9, 40}, {10, 45.0, 45}, {9, 90.0, 40}, {10, 35.0, 35}, {10, 35.1, 40}};
	for (const Case &c : cases) {
		ServerItem item(QStringLiteral("A"), QStringLiteral("h"), 1, QStringLiteral("u"));
		item.sortPing = 40;
		item.sent = c.sent;
		// Milliseconds go in as microseconds, and users are 0 of 0 since only the sort value
		// matters here.
		item.setPingData(c.estimateMs * 1000.0, 0, 0);
		EXPECT_EQ(item.sortPing, c.expected) << c.sent << " " << c.estimateMs;
	}
}

// A copy of a public entry becomes a favourite of the plain tree item type. Its sortPing starts
// from the source's current ping rather than the source's damped 99, and its tooltip matches.
TEST_F(ServerItemTest, CopyKeepsTheStatisticsAndRestartsTheDamping) {
	ServerItem source(PublicInfo{QStringLiteral("P"), QUrl(QStringLiteral("https://p.example")),
	                             QStringLiteral("p.example"), QStringLiteral("Germany"), QStringLiteral("de"),
	                             QStringLiteral("eu"), 1234, true});
	feed(source, {40, 50, 30, 70, 20, 90, 10, 60, 80, 55});
	source.sortPing = 99;
	ServerItem copy(&source);
	EXPECT_EQ(copy.kind, ServerItem::FavoriteKind);
	EXPECT_EQ(copy.type(), QTreeWidgetItem::Type);
	EXPECT_EQ(copy.sortPing, source.ping);
	EXPECT_EQ(copy.toolTip(), source.toolTip());
	// Both go on with the same estimator state.
	source.setPingData(25000, 3, 10);
	copy.setPingData(25000, 3, 10);
	EXPECT_DOUBLE_EQ(copy.pingEstimate, source.pingEstimate);
	EXPECT_EQ(source.data(0, Qt::BackgroundRole).value< QColor >(), QColor(0, 255, 0, 32));
}

// Group rows must keep the favourite group on top whether the ping column sorts ascending or
// descending.
TEST_F(ServerItemTest, SortOrderKeepsFavouritesFirst) {
	QTreeWidget view;
	view.setColumnCount(3);
	auto *favorites = new ServerItem(QStringLiteral("Favorite"), ServerItem::FavoriteKind);
	auto *publics = new ServerItem(QStringLiteral("Public Internet"), ServerItem::PublicKind);
	view.addTopLevelItems({favorites, publics});
	for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
		view.sortItems(1, order);
		EXPECT_EQ(view.topLevelItem(0), favorites);
	}
	view.sortItems(0, Qt::AscendingOrder);
	ServerItem a(QStringLiteral("My-Server 2"), QStringLiteral("a"), 1, QString());
	ServerItem b(QStringLiteral("myserver2"), QStringLiteral("b"), 1, QString());
	// These names differ only in case, a hyphen and a space, and they must compare equal in both
	// directions.
	EXPECT_FALSE(a < b);
	EXPECT_FALSE(b < a);
	// By ping, unanswered servers sort last.
	auto *unanswered = new ServerItem(QStringLiteral("x"), QStringLiteral("x"), 1, QString());
	auto *answered = new ServerItem(QStringLiteral("y"), QStringLiteral("y"), 1, QString());
	// The unanswered entry keeps its default sortPing. It must still come after the one at 500, so
	// a missing reply sorts last rather than as the smallest number.
	answered->sortPing = 500;
	favorites->addServerItem(unanswered);
	favorites->addServerItem(answered);
	view.sortItems(1, Qt::AscendingOrder);
	EXPECT_TRUE(*answered < *unanswered);
	EXPECT_FALSE(*unanswered < *answered);
	// After an ascending ping sort, the answered entry is the group's first child.
	EXPECT_EQ(favorites->child(0), answered);
}

// A view built with false as second argument has no public group. The favourite group is hidden
// while it has no entries, shows once one is added and hides again when the last one goes.
TEST_F(ServerItemTest, GroupsHideWhenTheirLastEntryGoes) {
	ServerView view(nullptr, false);
	EXPECT_TRUE(view.favoriteRoot->isHidden());
	EXPECT_EQ(view.publicRoot, nullptr);
	auto *entry = new ServerItem(QStringLiteral("a"), QStringLiteral("a"), 1, QString());
	view.favoriteRoot->addServerItem(entry);
	EXPECT_FALSE(view.favoriteRoot->isHidden());
	// The entry is deleted directly, not through the group, yet the group must still drop it from
	// children and hide.
	delete entry;
	EXPECT_TRUE(view.favoriteRoot->isHidden());
	EXPECT_TRUE(view.favoriteRoot->children.isEmpty());
}

// Link formats

namespace {

// Encodes value as four little-endian bytes for building the expected binary formats; for example,
// 1 gives 01 00 00 00.
QByteArray littleEndian32(quint32 value) {
	QByteArray bytes(4, '\0');
	qToLittleEndian< quint32 >(value, bytes.data());
	return bytes;
}

} // namespace

// Drag data offers one link as text, URL, HTML anchor and shortcut file content, plus binary
// descriptor formats compared byte for byte. The title's & is percent-encoded in the link and
// HTML-escaped in the anchor. Port 64738 is left out of the link, while port 1000 appears in the
// second case.
TEST_F(ServerItemTest, LinkDataByteForByte) {
	std::unique_ptr< QMimeData > data(
	    ServerItem::toMimeData(QStringLiteral("A&B"), QStringLiteral("voice.example"), 64738, QString()));
	const QString link = QStringLiteral("palvor://voice.example?title=A%26B&version=1.2.0");
	EXPECT_EQ(data->text(), link);
	ASSERT_EQ(data->urls().size(), 1);
	EXPECT_EQ(data->urls().constFirst().toEncoded(), link.toLatin1());
	EXPECT_EQ(data->html(), QStringLiteral("<a href=\"%1\">A&amp;B</a>").arg(link));
	// The shortcut content uses CRLF line ends, and its byte size goes into the descriptor below.
	const QByteArray contents = "[InternetShortcut]\r\nURL=" + link.toLatin1() + "\r\n";
	EXPECT_EQ(data->data(QStringLiteral("FileContents")), contents);
	EXPECT_EQ(data->data(QStringLiteral("DragContext")),
	          littleEndian32(0) + littleEndian32(1) + littleEndian32(0) + littleEndian32(0));
	EXPECT_EQ(data->data(QStringLiteral("Preferred DropEffect")), littleEndian32(4));

	// The expected narrow descriptor is 336 zero bytes with: a count of 1 at offset 0, the flag
	// word 0x8040 at 4, the shortcut's size at 72, and the title plus .url at 76.
	QByteArray descriptor(336, '\0');
	descriptor.replace(0, 4, littleEndian32(1));
	descriptor.replace(4, 4, littleEndian32(0x8040));
	descriptor.replace(72, 4, littleEndian32(static_cast< quint32 >(contents.size())));
	descriptor.replace(76, 7, "A&B.url");
	EXPECT_EQ(data->data(QStringLiteral("FileGroupDescriptor")), descriptor);

	// The wide form shares the first 76 bytes and stores each name character as two bytes, low
	// byte first. Writing only the low byte works because this name is ASCII.
	QByteArray wide(596, '\0');
	wide.replace(0, 76, descriptor.left(76));
	const QString fileName = QStringLiteral("A&B.url");
	for (int i = 0; i < fileName.size(); ++i) {
		wide[76 + 2 * i] = static_cast< char >(fileName.at(i).unicode());
	}
	EXPECT_EQ(data->data(QStringLiteral("FileGroupDescriptorW")), wide);

	// A non-default port and a channel path both go into the link ahead of the query.
	std::unique_ptr< QMimeData > other(
	    ServerItem::toMimeData(QStringLiteral("C"), QStringLiteral("h"), 1000, QStringLiteral("/Lobby/Room")));
	EXPECT_EQ(other->text(), QStringLiteral("palvor://h:1000/Lobby/Room?title=C&version=1.2.0"));
}

// A 300-character name must be cut so the name field keeps a terminating zero. In both forms,
// character 258 is still n and character 259 is zero, two zero bytes in the wide form. The total
// sizes stay 336 and 596.
TEST_F(ServerItemTest, LongNamesKeepTheDescriptorFieldsTerminated) {
	const QString name(300, QLatin1Char('n'));
	std::unique_ptr< QMimeData > data(ServerItem::toMimeData(name, QStringLiteral("h"), 1, QString()));
	const QByteArray narrow = data->data(QStringLiteral("FileGroupDescriptor"));
	const QByteArray wide = data->data(QStringLiteral("FileGroupDescriptorW"));
	ASSERT_EQ(narrow.size(), 336);
	ASSERT_EQ(wide.size(), 596);
	EXPECT_EQ(narrow.at(76 + 258), 'n');
	EXPECT_EQ(narrow.at(76 + 259), '\0');
	EXPECT_EQ(wide.at(76 + 2 * 258), 'n');
	EXPECT_EQ(wide.at(76 + 2 * 259), '\0');
	EXPECT_EQ(wide.at(76 + 2 * 259 + 1), '\0');
}

// Each case fills a mime object with URLs, text or neither and checks whether fromMimeData builds
// a favourite and with which fields. Missing parts fall back: the port to 64738, the user to the
// saved username, and, when defaultTitle is set, the name to the host. Local files are read for a
// link, but only below a size cap.
TEST_F(ServerItemTest, DroppedDataBecomesAFavourite) {
	// A saved username means these drops need no prompt.
	state->settings.username = QStringLiteral("saved");
	const QString folder = env.path(QStringLiteral("links"));
	QDir().mkpath(folder);
	const auto writeFile = [&](const QString &name, const QByteArray &content) {
		QFile file(QDir(folder).filePath(name));
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(content);
		return QUrl::fromLocalFile(file.fileName());
	};
	const QUrl shortcut =
	    writeFile(QStringLiteral("a.url"), "[InternetShortcut]\r\nURL=palvor://short.example:1001/?title=Short\r\n");
	const QUrl plainLink = writeFile(QStringLiteral("b.txt"), "palvor://plain.example");
	// Internet shortcuts padded with a comment line to a total size.
	const auto paddedShortcut = [](const QByteArray &host, int size) {
		QByteArray content = "[InternetShortcut]\r\nURL=palvor://" + host + "\r\n; ";
		// Subtracting 2 leaves room for the closing CRLF, so the total hits size exactly.
		content.append(QByteArray(size - content.size() - 2, 'x'));
		content.append("\r\n");
		return content;
	};
	const QUrl tooLarge = writeFile(QStringLiteral("c.url"), paddedShortcut("huge.example", 10240));
	const QUrl below = writeFile(QStringLiteral("d.url"), paddedShortcut("below.example", 10239));

	struct Case {
		const char *description;
		QList< QUrl > urls;
		QString text;
		bool defaultTitle;
		bool convertWebScheme;
		const char *name;
		const char *host;
		quint16 port;
		const char *user;
	};
	const Case cases[] = {
	    {"link with everything",
	     {QUrl(QStringLiteral("palvor://bob:pw@h.example:99/?title=T&url=https://w"))},
	     {},
	     true,
	     false,
	     "T",
	     "h.example",
	     99,
	     "bob"},
	    {"no title takes the host",
	     {QUrl(QStringLiteral("palvor://h.example"))},
	     {},
	     true,
	     false,
	     "h.example",
	     "h.example",
	     64738,
	     "saved"},
	    {"no title without default",
	     {QUrl(QStringLiteral("palvor://h.example"))},
	     {},
	     false,
	     false,
	     "",
	     "h.example",
	     64738,
	     "saved"},
	    {"text", {}, QStringLiteral("palvor://t.example:5"), true, false, "t.example", "t.example", 5, "saved"},
	    {"web scheme refused", {QUrl(QStringLiteral("https://w.example"))}, {}, true, false, nullptr, "", 0, ""},
	    {"web scheme converted",
	     {QUrl(QStringLiteral("https://w.example"))},
	     {},
	     false,
	     true,
	     "",
	     "w.example",
	     64738,
	     "saved"},
	    {"no host", {QUrl(QStringLiteral("palvor:///x"))}, {}, true, false, nullptr, "", 0, ""},
	    {"other scheme", {QUrl(QStringLiteral("ftp://f.example"))}, {}, true, false, nullptr, "", 0, ""},
	    {"internet shortcut file", {shortcut}, {}, true, false, "Short", "short.example", 1001, "saved"},
	    {"file holding a link", {plainLink}, {}, true, false, "plain.example", "plain.example", 64738, "saved"},
	    {"file at the size cap is not read", {tooLarge}, {}, true, false, nullptr, "", 0, ""},
	    {"file below the size cap", {below}, {}, true, false, "below.example", "below.example", 64738, "saved"},
	    {"missing file",
	     {QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("none")))},
	     {},
	     true,
	     false,
	     nullptr,
	     "",
	     0,
	     ""},
	    {"nothing", {}, {}, true, false, nullptr, "", 0, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.description);
		QMimeData data;
		if (!c.urls.isEmpty()) {
			data.setUrls(c.urls);
		}
		if (!c.text.isEmpty()) {
			data.setText(c.text);
		}
		std::unique_ptr< ServerItem > item(ServerItem::fromMimeData(&data, c.defaultTitle, c.convertWebScheme));
		// A null name marks a case where no entry may be built.
		if (!c.name) {
			EXPECT_EQ(item, nullptr);
			continue;
		}
		ASSERT_NE(item, nullptr);
		EXPECT_EQ(item->name, QString::fromUtf8(c.name));
		EXPECT_EQ(item->hostname, QString::fromUtf8(c.host));
		EXPECT_EQ(item->port, c.port);
		EXPECT_EQ(item->userName, QString::fromUtf8(c.user));
		EXPECT_EQ(item->kind, ServerItem::FavoriteKind);
	}

	// fromUrl also keeps the password and the url query value, which the drop cases do not check.
	std::unique_ptr< ServerItem > withUrl(
	    ServerItem::fromUrl(QUrl(QStringLiteral("palvor://bob:pw@h.example/?title=T&url=https://w"))));
	ASSERT_NE(withUrl, nullptr);
	EXPECT_EQ(withUrl->password, QStringLiteral("pw"));
	EXPECT_EQ(withUrl->url, QStringLiteral("https://w"));

	// A favourite dragged within the browser is not added again.
	ServerItem favorite(QStringLiteral("F"), QStringLiteral("f.example"), 1, QStringLiteral("u"), QStringLiteral("pw"));
	// Data made from an entry carries the OriginatedInPalvor format and leaves the password out of
	// its text. fromMimeData returns null when that format is present.
	std::unique_ptr< QMimeData > own(favorite.toMimeData());
	EXPECT_TRUE(own->hasFormat(QStringLiteral("OriginatedInPalvor")));
	EXPECT_FALSE(own->text().contains(QStringLiteral("pw")));
	EXPECT_EQ(ServerItem::fromMimeData(own.get()), nullptr);
}

// With no saved username the prompt reads the scripted answer; surrounding spaces are trimmed and
// the result is saved to settings. The second drop then uses the saved name. An answer of only
// spaces counts as a cancel: no entry is built and nothing is saved.
TEST_F(ServerItemTest, UserNamePromptIsAskedOnceAndRemembered) {
	env.set("DRENOT_TEST_INPUT", "  carol  ");
	QMimeData data;
	data.setUrls({QUrl(QStringLiteral("palvor://h.example"))});
	std::unique_ptr< ServerItem > first(ServerItem::fromMimeData(&data));
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->userName, QStringLiteral("carol"));
	EXPECT_EQ(state->settings.username, QStringLiteral("carol"));
	// The script is used up: a second prompt would cancel.
	std::unique_ptr< ServerItem > second(ServerItem::fromMimeData(&data));
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(second->userName, QStringLiteral("carol"));

	state->settings.username.clear();
	env.set("DRENOT_TEST_INPUT", "   ");
	EXPECT_EQ(ServerItem::fromMimeData(&data), nullptr);
	EXPECT_TRUE(state->settings.username.isEmpty());
}

// A taken name gets the next free " (n)" suffix starting from 2. A missing space before the number
// is added, and a "(1)" suffix is dropped when the bare name is free. Comparison is
// case-sensitive, so foo does not clash with Foo. A suffix number too large to keep is dropped,
// leaving the bare name.
TEST_F(ServerItemTest, FixupNameMakesLabelsUnique) {
	struct Case {
		QStringList existing;
		const char *dropped;
		const char *expected;
	};
	const Case cases[] = {
	    {{}, "Foo", "Foo"},
	    {{"Foo"}, "Foo", "Foo (2)"},
	    {{"Foo", "Foo (2)"}, "Foo", "Foo (3)"},
	    {{}, "Foo(3)", "Foo (3)"},
	    {{}, "Foo (1)", "Foo"},
	    {{"Foo"}, "Foo (1)", "Foo (2)"},
	    {{"foo"}, "Foo", "Foo"},
	    {{}, "Foo (99999999999999)", "Foo"},
	};
	for (const Case &c : cases) {
		// Each case gets a fresh view, so entries from earlier cases cannot clash.
		ServerView view(nullptr, false);
		for (const QString &name : c.existing) {
			view.favoriteRoot->addServerItem(new ServerItem(name, QStringLiteral("h"), 1, QString()));
		}
		ServerItem entry(QString::fromUtf8(c.dropped), QStringLiteral("h"), 1, QString());
		view.fixupName(&entry);
		EXPECT_EQ(entry.name, QString::fromUtf8(c.expected)) << c.dropped;
	}
}
