/*
 * Runs planChannelDrop over a table of drop cases and compares the returned plan with each case's
 * expected outcome. Each case gives the dragged channel's siblings in display order, the dragged
 * channel, the spot it is dropped on and whether users are listed before channels. The position
 * and the list of sibling shifts are compared only when the expected outcome is Send, since only
 * then does the plan carry them. Small helpers build channel siblings, user siblings and the two
 * kinds of drop spot so the table stays compact.
 */
#include "model/ChannelDropPosition.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Builds a channel sibling with the given id, position and name; the leading true sets the flag
// that a default-constructed sibling leaves unset.
DropSibling ch(int id, const char *name, std::int32_t position) {
	return DropSibling{true, id, position, QString::fromUtf8(name)};
}

// The cases use a default-constructed sibling to stand for a user row among the children.
DropSibling usr() {
	return DropSibling{};
}

// A drop onto a row itself; the row index stays -1 because no gap between rows is chosen, and
// parentIsUser tells whether the row under the cursor is a user.
ChannelDropSpot onRow(bool parentIsUser) {
	return ChannelDropSpot{true, parentIsUser, true, -1};
}

// A drop into the gap before the given row index; index 2 in a list of two siblings means after
// the last one.
ChannelDropSpot before(int row) {
	return ChannelDropSpot{true, false, false, row};
}

using Outcome = ChannelDropPlan::Outcome;
using Shifts = QList< QPair< int, std::int32_t > >;

// One table row: the description is printed with any failed expectation, and position and shifts
// matter only for Outcome::Send.
struct DropCase {
	const char *what;
	QList< DropSibling > siblings;
	DropSibling dragged;
	ChannelDropSpot spot;
	bool usersBeforeChannels;
	Outcome outcome;
	std::int32_t position;
	Shifts shifts;
};

// The extremes test overflow: 20 below Min or 20 above Max cannot be represented, so those cases
// expect Overflow, while half of the 0..Max gap still fits and expects Max / 2.
constexpr std::int32_t Max = std::numeric_limits< std::int32_t >::max();
constexpr std::int32_t Min = std::numeric_limits< std::int32_t >::min();

} // namespace

TEST(ChannelDropPosition, FollowsTheNeighboursPositions) {
	// Worked numbers from the table: before Bob at 4 gives 4 - 20 = -16, after Zed at 10 gives 10
	// + 20 = 30, and Delta between Oscar 0 and Charlie 100 gets the midpoint 50. Bravo between
	// Alpha 0 and Charlie 100 expects 100 and Bravo between two channels at 5 expects 5, positions
	// at which the name alone places Bravo correctly. In the gap-of-1 case Delta gets 20 and the
	// later channels 2 and 3 are shifted by 40, from 1 to 41 and from 6 to 46, while the dragged
	// channel itself is not in the shifts.
	const QList< DropCase > cases{
	    {"below the tree", {ch(1, "A", 5)}, ch(9, "X", 3), ChannelDropSpot{}, false, Outcome::Send, 0, {}},
	    {"on a channel row", {ch(1, "A", 5), ch(2, "B", 9)}, ch(9, "X", 3), onRow(false), false, Outcome::Send, 0, {}},
	    {"on a user row, one child only", {usr()}, ch(9, "X", 3), onRow(true), false, Outcome::Send, 0, {}},
	    // Channels before users: the dragged channel goes after the last channel Zed (10).
	    {"user row, Alpha after Zed",
	     {ch(1, "Bob", 0), ch(2, "Zed", 10), usr()},
	     ch(9, "Alpha", 0),
	     onRow(true),
	     false,
	     Outcome::Send,
	     30,
	     {}},
	    {"user row, Zulu already sorts after Zed",
	     {ch(1, "Bob", 0), ch(2, "Zed", 10), usr()},
	     ch(9, "Zulu", 0),
	     onRow(true),
	     false,
	     Outcome::Send,
	     10,
	     {}},
	    {"user row, Zulu at 10 already there",
	     {ch(1, "Bob", 0), ch(2, "Zed", 10), usr()},
	     ch(9, "Zulu", 10),
	     onRow(true),
	     false,
	     Outcome::Nothing,
	     0,
	     {}},
	    // Users before channels: the dragged channel goes before the first channel.
	    {"user row, users first, Zulu before Bob",
	     {usr(), ch(1, "Bob", 0), ch(2, "Zed", 10)},
	     ch(9, "Zulu", 7),
	     onRow(true),
	     true,
	     Outcome::Send,
	     -20,
	     {}},
	    {"user row, users first, Alpha sorts first",
	     {usr(), ch(1, "Bob", 0), ch(2, "Zed", 10)},
	     ch(9, "Alpha", 7),
	     onRow(true),
	     true,
	     Outcome::Send,
	     0,
	     {}},
	    {"before the first channel",
	     {ch(1, "Bob", 4), ch(2, "Zed", 10)},
	     ch(9, "Yak", 7),
	     before(0),
	     false,
	     Outcome::Send,
	     -16,
	     {}},
	    {"after the last channel",
	     {ch(1, "Bob", 4), ch(2, "Zed", 10)},
	     ch(9, "Ace", 7),
	     before(2),
	     false,
	     Outcome::Send,
	     30,
	     {}},
	    {"single child", {ch(1, "Bob", 4)}, ch(9, "Ace", 7), before(1), false, Outcome::Send, 0, {}},
	    {"Delta between Oscar 0 and Charlie 100",
	     {ch(1, "Oscar", 0), ch(2, "Charlie", 100)},
	     ch(9, "Delta", 7),
	     before(1),
	     false,
	     Outcome::Send,
	     50,
	     {}},
	    {"Bravo between Alpha 0 and Charlie 100",
	     {ch(1, "Alpha", 0), ch(2, "Charlie", 100)},
	     ch(9, "Bravo", 7),
	     before(1),
	     false,
	     Outcome::Send,
	     100,
	     {}},
	    {"equal neighbours, name fits between",
	     {ch(1, "Alpha", 5), ch(2, "Charlie", 5)},
	     ch(9, "Bravo", 0),
	     before(1),
	     false,
	     Outcome::Send,
	     5,
	     {}},
	    {"next to itself",
	     {ch(1, "Oscar", 0), ch(9, "Delta", 50), ch(2, "Charlie", 100)},
	     ch(9, "Delta", 50),
	     before(2),
	     false,
	     Outcome::Nothing,
	     0,
	     {}},
	    {"gap of 1: shift the rest by 40",
	     {ch(1, "Oscar", 0), ch(2, "Charlie", 1), ch(9, "Delta", 3), ch(3, "Echo", 6), usr()},
	     ch(9, "Delta", 3),
	     before(1),
	     false,
	     Outcome::Send,
	     20,
	     {{2, 41}, {3, 46}}},
	    {"negative positions count by magnitude",
	     {ch(1, "Oscar", -100), ch(2, "Charlie", -50)},
	     ch(9, "Delta", 0),
	     before(1),
	     false,
	     Outcome::Send,
	     -80,
	     {{2, -10}}},
	    {"no room to shift",
	     {ch(1, "Oscar", 0), ch(2, "Charlie", 1), ch(3, "Zed", 2147483640)},
	     ch(9, "Delta", 0),
	     before(1),
	     false,
	     Outcome::Overflow,
	     0,
	     {}},
	    {"20 before the smallest position",
	     {ch(1, "Bob", Min), ch(2, "Zed", 10)},
	     ch(9, "Yak", 7),
	     before(0),
	     false,
	     Outcome::Overflow,
	     0,
	     {}},
	    {"20 after the largest position",
	     {ch(1, "Bob", 4), ch(2, "Zed", Max)},
	     ch(9, "Ace", 7),
	     before(2),
	     false,
	     Outcome::Overflow,
	     0,
	     {}},
	    {"half of an extreme gap",
	     {ch(1, "Oscar", 0), ch(2, "Charlie", Max)},
	     ch(9, "Delta", 0),
	     before(1),
	     false,
	     Outcome::Send,
	     Max / 2,
	     {}},
	    {"users between channels: no neighbour pair",
	     {ch(1, "A", 0), usr(), ch(2, "C", 9)},
	     ch(9, "B", 0),
	     before(1),
	     false,
	     Outcome::Nothing,
	     0,
	     {}},
	};
	// Every case runs, even after a failure, so one broken rule shows up in all the cases it
	// touches.
	for (const DropCase &c : cases) {
		const ChannelDropPlan plan = planChannelDrop(c.siblings, c.dragged, c.spot, c.usersBeforeChannels);
		EXPECT_EQ(plan.outcome, c.outcome) << c.what;
		// A plan that is not Send may leave position and shifts at any value, so they are not
		// compared.
		if (c.outcome == Outcome::Send) {
			EXPECT_EQ(plan.position, c.position) << c.what;
			EXPECT_EQ(plan.shifts, c.shifts) << c.what;
		}
	}
}
