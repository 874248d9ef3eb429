// The talking window's parts without the window: box titles and the order of rows and boxes.

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "ui/main/ChannelNameAbbreviation.h"
#include "ui/main/TalkingUIComponent.h"
#include "ui/main/TalkingUICountdown.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// Default rules shorten a parent's name to its first 3 characters, "..." and its last 2, so
// "Community Hub" becomes "Com...ub". The channel's own name stays whole unless abbreviateCurrent
// is set. When shortening applies, a name of exactly 3+3+2=8 characters is still replaced
// ("Hub45678" becomes "Hub...78"), while one of 7 is not. A short enough title such as
// "Hub12345/Lounge12345" is left whole. depth limits how many parents appear, fromRoot puts a
// separator before the root's name, and separator and replacement can be swapped out.
TEST(ChannelNameAbbreviationTest, TitlesByTable) {
	const ChannelNameAbbreviation defaults;
	ChannelNameAbbreviation own = defaults;
	own.abbreviateCurrent = true;
	ChannelNameAbbreviation off = defaults;
	off.abbreviate = false;
	ChannelNameAbbreviation deep = defaults;
	deep.depth = 2;
	ChannelNameAbbreviation flat = defaults;
	flat.depth = 0;
	ChannelNameAbbreviation arrows = defaults;
	arrows.separator = QStringLiteral(" > ");
	arrows.replacement = QStringLiteral("…");

	struct Case {
		QStringList names;
		bool fromRoot;
		// Held by reference; every rules object is a local that outlives the table.
		const ChannelNameAbbreviation &rules;
		QString expected;
	};
	const Case cases[] = {
	    // The parent is shortened, the channel's own name stays whole.
	    {{"Gaming Lounge", "Community Hub"}, false, defaults, "Com...ub/Gaming Lounge"},
	    // 11 characters: short enough, and the root's name comes after a leading separator.
	    {{"Lobby", "Root"}, true, defaults, "/Root/Lobby"},
	    {{"Root"}, true, defaults, "/Root"},
	    // The own name too, when asked.
	    {{"Gaming Lounge", "Community Hub"}, false, own, "Com...ub/Gam...ge"},
	    // A name shorter than prefix + replacement + postfix is never shortened.
	    {{"Gaming Lounge Number One", "Hub4567"}, false, defaults, "Hub4567/Gaming Lounge Number One"},
	    // Exactly as long as prefix + replacement + postfix: shortened to itself.
	    {{"Gaming Lounge Number One", "Hub45678"}, false, defaults, "Hub...78/Gaming Lounge Number One"},
	    // Exactly the maximum: nothing shortened.
	    {{"Lounge12345", "Hub12345"}, false, defaults, "Hub12345/Lounge12345"},
	    {{"Gaming Lounge", "Community Hub"}, false, off, "Gaming Lounge"},
	    {{"Gaming Lounge", "Community Hub", "Top"}, false, deep, "Top/Com...ub/Gaming Lounge"},
	    {{"Gaming Lounge Number One"}, false, flat, "Gaming Lounge Number One"},
	    {{"Root"}, true, flat, "/Root"},
	    {{"Gaming Lounge", "Community Hub"}, false, arrows, "Com…ub > Gaming Lounge"},
	    {{}, false, defaults, ""},
	};
	for (const Case &c : cases) {
		// The names joined with | identify the failing case.
		EXPECT_EQ(abbreviateChannelPath(c.names, c.fromRoot, c.rules), c.expected) << c.names.join('|').toStdString();
	}
}

// Names are read upward from a channel through its parents. Root's direct children show the root
// first and nothing shortened ("/Root/Community Hub"). The lounge, two levels down, gets its
// parent shortened and no root. With depth 10 every parent up to the root appears, and only the
// own name stays whole.
TEST(ChannelNameAbbreviationTest, AChannelsTitleWalksUpItsParents) {
	Channel *root = Channel::add(0, QStringLiteral("Root"));
	Channel *hub = Channel::add(1, QStringLiteral("Community Hub"));
	Channel *lounge = Channel::add(2, QStringLiteral("Gaming Lounge"));
	Channel *corner = Channel::add(3, QStringLiteral("Quiet corner of the gaming lounge"));
	root->addChannel(hub);
	hub->addChannel(lounge);
	lounge->addChannel(corner);

	ChannelNameAbbreviation rules;
	EXPECT_EQ(abbreviateChannelName(*root, rules), QStringLiteral("/Root"));
	EXPECT_EQ(abbreviateChannelName(*hub, rules), QStringLiteral("/Root/Community Hub"));
	EXPECT_EQ(abbreviateChannelName(*lounge, rules), QStringLiteral("Com...ub/Gaming Lounge"));
	rules.depth = 0;
	rules.abbreviateCurrent = true;
	// Depth 0 with abbreviateCurrent leaves only the own name, shortened, while the root still
	// shows as "/Root".
	EXPECT_EQ(abbreviateChannelName(*corner, rules), QStringLiteral("Qui...ge"));
	EXPECT_EQ(abbreviateChannelName(*root, rules), QStringLiteral("/Root"));
	rules.depth = 10;
	rules.abbreviateCurrent = false;
	EXPECT_EQ(abbreviateChannelName(*corner, rules),
	          QStringLiteral("/Root/Com...ub/Gam...ge/Quiet corner of the gaming lounge"));
	Channel::destroy(root);
}

/// A user object for making rows; not registered.
class RowUser : public ClientUser {
public:
	// Sets only the session and name; every other ClientUser field keeps its default.
	RowUser(unsigned int id, const QString &userName) {
		session = id;
		name = userName;
	}
	~RowUser() override = default;
};

class NoClock : public CountdownClock {
public:
	// Hands out the event loop's countdowns. These tests never run the event loop, so no countdown
	// expires during them.
	std::unique_ptr< Countdown > createCountdown(std::function< void() > expired) override {
		return CountdownClock::eventLoop().createCountdown(std::move(expired));
	}
};

// Maps a compare() result to -1, 0 or 1; for example, sign(-7) is 0 - 1 = -1.
int sign(int value) {
	return (value > 0) - (value < 0);
}

/// Checks that "a.compare(b) < 0" is a strict weak order over the items.
template < typename T > void expectStrictWeakOrder(const std::vector< T * > &items) {
	// Walks every pair and every triple of items, so 24 rows mean 13,824 triples.
	const auto less = [](const T *a, const T *b) { return a->compare(*b) < 0; };
	const auto equivalent = [&](const T *a, const T *b) { return !less(a, b) && !less(b, a); };
	for (const T *a : items) {
		// No item may be less than itself.
		ASSERT_FALSE(less(a, a));
		for (const T *b : items) {
			// Swapping the arguments must flip the sign of compare(), with 0 staying 0.
			ASSERT_EQ(sign(a->compare(*b)), -sign(b->compare(*a)));
			for (const T *c : items) {
				// The less-than relation must be transitive, and equivalence likewise below.
				if (less(a, b) && less(b, c)) {
					ASSERT_TRUE(less(a, c));
				}
				if (equivalent(a, b) && equivalent(b, c)) {
					ASSERT_TRUE(equivalent(a, c));
				}
			}
		}
	}
}

// Rows for 24 users, some of them as channel listeners, are added to a box in six shuffled orders.
// Each round must end in the same order as the first, with the local user's row first and user
// rows ahead of listener rows.
TEST(TalkingUIOrderTest, RowsFollowOneOrderWhateverTheOrderTheyCameIn) {
	// A fixed seed keeps the name choices and the shuffles the same on every run.
	std::mt19937 random(20240611);
	// Repeated names, names differing only in case and a non-ASCII name force ties that the order
	// must still settle.
	const QStringList names{"ada", "Ada", "bo", "bo", "Çiğdem", "zed", "ada"};
	std::vector< std::unique_ptr< RowUser > > users;
	struct Spec {
		unsigned int session;
		bool listener;
		bool local;
	};
	std::vector< Spec > specs;
	for (unsigned int session = 1; session <= 24; ++session) {
		users.push_back(std::make_unique< RowUser >(session, names.at(static_cast< int >(random() % names.size()))));
		// Session 5 is the local user and is never a listener. Each other session becomes a
		// listener when its draw is divisible by 3.
		specs.push_back({session, session != 5 && random() % 3 == 0, session == 5});
	}
	NoClock clock;
	// A box takes ownership of its rows, so every round builds fresh rows from the same specs.
	const auto makeRow = [&](const Spec &spec) -> std::unique_ptr< TalkingUIEntry > {
		const RowUser &user = *users[spec.session - 1];
		if (spec.listener) {
			// Listener rows name channel 7, the id of the box they are added to.
			return std::make_unique< TalkingUIChannelListener >(user, 7);
		}
		return std::make_unique< TalkingUIUser >(user, spec.local, clock, [](unsigned int) {});
	};

	std::vector< std::unique_ptr< TalkingUIEntry > > loose;
	std::vector< TalkingUIEntry * > rows;
	for (const Spec &spec : specs) {
		loose.push_back(makeRow(spec));
		rows.push_back(loose.back().get());
	}
	// The order itself is checked on loose rows before any box is involved.
	expectStrictWeakOrder(rows);

	QWidget window;
	QList< QPair< int, unsigned int > > first;
	for (int round = 0; round < 6; ++round) {
		std::shuffle(specs.begin(), specs.end(), random);
		TalkingUIChannel box(7, QStringLiteral("Lobby"), &window);
		for (const Spec &spec : specs) {
			box.addEntry(makeRow(spec));
		}
		QList< QPair< int, unsigned int > > order;
		QLayout *layout = box.widget()->layout();
		for (int i = 0; i < box.entryCount(); ++i) {
			const TalkingUIEntry &entry = *box.entries()[static_cast< std::size_t >(i)];
			order << qMakePair(static_cast< int >(entry.type()), entry.associatedUserSession());
			// The widgets stand in the same order as the rows.
			EXPECT_EQ(layout->itemAt(i)->widget(), entry.widget());
		}
		if (round == 0) {
			first = order;
			// The local user first; at equal priority user rows before listener rows.
			EXPECT_EQ(order.first(), qMakePair(0, 5u));
			const auto firstListener =
			    std::find_if(order.begin(), order.end(), [](const auto &e) { return e.first == 1; });
			EXPECT_TRUE(std::all_of(firstListener, order.end(), [](const auto &e) { return e.first == 1; }));
			EXPECT_EQ(box.priority(), 3);
		} else {
			EXPECT_EQ(order, first) << "round " << round;
		}
		// Taking rows out in any order keeps the rest in order and the priority current.
		box.removeEntry(5, TalkingUIEntryType::User);
		// With the local user inside, the box's priority is 3. Removing that row drops it to 2,
		// and a second removal of the same row finds nothing.
		EXPECT_EQ(box.priority(), 2);
		EXPECT_EQ(box.removeEntry(5, TalkingUIEntryType::User), nullptr);
	}
}

// Fifteen boxes get repeated titles, and the local user goes into boxes 0, 4, 8 and 12. Sorted,
// the boxes holding the local user come first, then by title, and at equal priority and title the
// higher channel id comes first.
TEST(TalkingUIOrderTest, BoxesFollowOneOrder) {
	std::mt19937 random(7);
	const QStringList names{"/Root/Lobby", "/Root/Games", "/Root/Lobby", "a", "B"};
	QWidget window;
	RowUser local(1, QStringLiteral("me"));
	NoClock clock;
	std::vector< std::unique_ptr< TalkingUIChannel > > boxes;
	std::vector< TalkingUIChannel * > all;
	for (int id = 0; id < 15; ++id) {
		boxes.push_back(
		    std::make_unique< TalkingUIChannel >(id, names.at(static_cast< int >(random() % names.size())), &window));
		if (id % 4 == 0) {
			boxes.back()->addEntry(std::make_unique< TalkingUIUser >(local, true, clock, [](unsigned int) {}));
		}
		all.push_back(boxes.back().get());
	}
	expectStrictWeakOrder(all);
	std::vector< TalkingUIChannel * > sorted = all;
	std::sort(sorted.begin(), sorted.end(), [](auto *a, auto *b) { return a->compare(*b) < 0; });
	// The boxes holding the local user first, then by title, the higher channel id first.
	EXPECT_EQ(sorted.front()->priority(), 3);
	for (std::size_t i = 1; i < sorted.size(); ++i) {
		const TalkingUIChannel &a = *sorted[i - 1];
		const TalkingUIChannel &b = *sorted[i];
		if (a.priority() == b.priority() && a.name() == b.name()) {
			EXPECT_GT(a.associatedId(), b.associatedId());
		}
	}
}

} // namespace

// A 100,000-character name must appear in no label longer than 299 characters, and some label must
// carry the ellipsis U+2026.
TEST(TalkingUIRowTest, AHugeNameIsShownCut) {
	// The name comes from the server: a row shows a few hundred characters of it with an ellipsis.
	const RowUser user(3, QString(100000, QLatin1Char('n')));
	NoClock clock;
	TalkingUIUser row(user, false, clock, [](unsigned int) {});
	TalkingUIChannelListener listener(user, 7);
	// Both row kinds are checked, a user row and a channel listener row.
	for (TalkingUIEntry *entry : std::initializer_list< TalkingUIEntry * >{&row, &listener}) {
		// As the talking window names its rows.
		entry->setDisplayString(user.name);
		int longest = 0;
		bool ellipsis = false;
		for (const QLabel *label : entry->widget()->findChildren< QLabel * >()) {
			longest = std::max(longest, int(label->text().size()));
			ellipsis = ellipsis || label->text().contains(QChar(0x2026));
		}
		EXPECT_LT(longest, 300);
		EXPECT_TRUE(ellipsis);
	}
}
