/*
 * Checks the Ban value type on its own. It covers how a protobuf entry's address, mask and start
 * are read and written, and how bans compare and sort. It also checks that BanOrder, driven in the
 * smallest steps by an empty SliceBudget, ends with the same order as std::stable_sort. A
 * parameterised table gives each raw address and mask together with the expected validity, shown
 * mask and display text.
 */
#include "AdminFixture.h"

#include "core/SliceBudget.h"
#include "proto/Palvor.pb.h"
#include "ui/admin/Ban.h"
#include "ui/admin/BanEditor.h"
#include "ui/admin/BanOrder.h"

#include <algorithm>

namespace {

// Builds the IPv4-mapped IPv6 address ::ffff:a.b.c.d from ten zero bytes, two 0xff bytes and the
// four parts.
std::string mapped(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
	std::string bytes(10, '\0');
	bytes += "\xff\xff";
	bytes += static_cast< char >(a);
	bytes += static_cast< char >(b);
	bytes += static_cast< char >(c);
	bytes += static_cast< char >(d);
	return bytes;
}

// Builds an IPv6 address with only its first and last bytes set; for example, v6(0x20, 1) reads as
// 2000::1.
std::string v6(std::uint8_t first, std::uint8_t last) {
	std::string bytes(16, '\0');
	bytes[0] = static_cast< char >(first);
	bytes[15] = static_cast< char >(last);
	return bytes;
}

// One table row: the raw address and mask, whether Ban accepts them and, if it does, the mask and
// text it shows.
struct EntryCase {
	const char *what;
	std::string address;
	unsigned int mask;
	bool valid;
	int shownMask;
	const char *shown;
};

class BanEntryTest : public AdminTest, public ::testing::WithParamInterface< EntryCase > {};

TEST_P(BanEntryTest, ReadsAddressAndMask) {
	const EntryCase &c = GetParam();
	PalvorProto::BanList_BanEntry entry;
	entry.set_address(c.address);
	entry.set_mask(c.mask);
	const Ban ban = Ban::fromEntry(entry);
	EXPECT_EQ(ban.isValid(), c.valid) << c.what;
	if (c.valid) {
		EXPECT_EQ(ban.shownMask(), c.shownMask) << c.what;
		EXPECT_EQ(ban.displayText(), QString::fromLatin1(c.shown)) << c.what;
	}
}

// For a plain IPv6 address, masks 8 and 64 are accepted, while 7, 129 and 0xFFFFFFFF are refused.
// The mapped address shows 120 as 24. Four-byte and all-zero addresses are refused.
INSTANTIATE_TEST_SUITE_P(Entries, BanEntryTest,
                         ::testing::Values(EntryCase{"IPv4 /24", mapped(10, 0, 0, 1), 120, true, 24, "10.0.0.1"},
                                           EntryCase{"IPv6 /64", v6(0x20, 1), 64, true, 64, "2000::1"},
                                           EntryCase{"four bytes", std::string("\x0a\x00\x00\x01", 4), 32, false, 0,
                                                     ""},
                                           EntryCase{"all zero", std::string(16, '\0'), 64, false, 0, ""},
                                           EntryCase{"mask 7", v6(0x20, 1), 7, false, 0, ""},
                                           EntryCase{"mask 8", v6(0x20, 1), 8, true, 8, "2000::1"},
                                           EntryCase{"mask 129", v6(0x20, 1), 129, false, 0, ""},
                                           EntryCase{"mask beyond int", v6(0x20, 1), 0xFFFFFFFFu, false, 0, ""}));

// A start without a zone is read as UTC and written back with a trailing Z. An offset such as
// +02:00 is dropped, and the date and time are kept as UTC.
TEST_F(AdminTest, BanStartIsReadAsUtcAndWrittenBack) {
	PalvorProto::BanList_BanEntry entry;
	entry.set_address(mapped(10, 0, 0, 1));
	entry.set_mask(120);
	entry.set_start("2024-03-01T12:30:00");
	entry.set_duration(3600);
	const Ban ban = Ban::fromEntry(entry);
	EXPECT_EQ(ban.start, QDateTime(QDate(2024, 3, 1), QTime(12, 30), Qt::UTC));
	PalvorProto::BanList_BanEntry written;
	ban.toEntry(written);
	EXPECT_EQ(written.start(), "2024-03-01T12:30:00Z");
	EXPECT_EQ(written.mask(), 120u);
	EXPECT_EQ(written.duration(), 3600u);
	EXPECT_EQ(written.address(), entry.address());

	entry.set_start("2024-03-01T12:30:00+02:00");
	EXPECT_EQ(Ban::fromEntry(entry).start, QDateTime(QDate(2024, 3, 1), QTime(12, 30), Qt::UTC))
	    << "the date and time read are taken as UTC";
	// Each malformed start yields a valid time within 60 seconds of now instead of an invalid one.
	for (const char *odd : {"yesterday", "2024-13-01T12:30:00", "2024-03-01T25:30:00Z", "2024-0a-01T12:30:00"}) {
		entry.set_start(odd);
		const QDateTime start = Ban::fromEntry(entry).start;
		EXPECT_TRUE(start.isValid()) << odd;
		EXPECT_LE(qAbs(start.secsTo(QDateTime::currentDateTime())), 60) << odd << " falls back to now";
	}
}

// Unnamed bans come first and are ordered by address, so 2000::3 comes before 2000::9. Named bans
// follow in the English collation the fixture sets, which puts "alice" before "Bob".
TEST_F(AdminTest, BansSortByLocaleNameThenAddress) {
	auto ban = [](const char *name, std::uint8_t last) {
		Ban b;
		b.userName = QString::fromLatin1(name);
		b.address = HostAddress(QByteArray::fromStdString(v6(0x20, last)));
		b.mask = 64;
		return b;
	};
	QVector< Ban > bans{ban("Bob", 1), ban("", 9), ban("alice", 1), ban("", 3)};
	sortBans(bans);
	QStringList order;
	for (const Ban &b : bans) {
		order << b.displayText();
	}
	EXPECT_EQ(order, (QStringList{"2000::3", "2000::9", "alice", "Bob"}));
	// The comparison is strict: of two different bans, only one is less than the other.
	EXPECT_TRUE(bans[2] < bans[3]);
	EXPECT_FALSE(bans[3] < bans[2]);
}

TEST_F(AdminTest, AnOrderMadeOneStepAtATimeIsTheListOrder) {
	// Names that repeat, differ in case only or are empty, so that the addresses and then the
	// message order decide; the reason tells bans with the same name and address apart.
	const char *const names[] = {"", "bob", "Bob", "alice", "Çağla", "cem", "zeynep", "10"};
	QVector< Ban > bans;
	// Since 7 and 8 share no factor, i * 7 % 8 goes through all eight names; i * 13 % 5 spreads
	// five addresses, and each reason is unique.
	for (int i = 0; i < 3000; ++i) {
		Ban ban;
		ban.userName = QString::fromUtf8(names[(i * 7) % 8]);
		ban.address = HostAddress(QByteArray::fromStdString(v6(0x20, static_cast< std::uint8_t >((i * 13) % 5))));
		ban.mask = 64;
		ban.reason = QString::number(i);
		bans.append(ban);
	}
	QVector< Ban > expected = bans;
	// stable_sort keeps the message order among equal bans, which is the order BanOrder must
	// reproduce.
	std::stable_sort(expected.begin(), expected.end());

	// A budget spent at once: every call does the least it can, so each stage stops and goes on
	// again many times.
	BanOrder order(bans);
	int calls = 0;
	for (bool done = false; !done; ++calls) {
		// A zero budget is spent from the start, so each advance call does only its minimum.
		SliceBudget spent(0);
		done = order.advance(spent);
	}
	// More than 3000 calls for 3000 bans shows that the work really was split into many steps.
	EXPECT_GT(calls, 3000);
	EXPECT_TRUE(bans == expected);
}

} // namespace
