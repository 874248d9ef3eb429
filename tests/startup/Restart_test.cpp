/*
 * Checks how a restart rebuilds its connection: the URL leaves the port out when it is 64738 and
 * keeps any other port, and the argument list puts the set options in a fixed order ahead of that
 * URL.
 */
#include "app/Restart.h"

#include <gtest/gtest.h>

TEST(RestartUrl, DefaultPortIsLeftOut) {
	EXPECT_EQ(Restart::restartUrl(QStringLiteral("voice.example"), 64738, QStringLiteral("bob")).toString(),
	          QStringLiteral("palvor://bob@voice.example"));
	EXPECT_EQ(Restart::restartUrl(QStringLiteral("voice.example"), 1234, QStringLiteral("bob")).toString(),
	          QStringLiteral("palvor://bob@voice.example:1234"));
}

TEST(RestartArguments, KeepTheOrderAndTheJackNameWhole) {
	StartupOptions options;
	options.allowMultiple = true;
	options.noIdentity = true;
	options.customJackName = true;
	// The space in the user name is percent-encoded as a%20b in the URL, while the jack name "my
	// jack" stays one argument with its space.
	const QUrl url = Restart::restartUrl(QStringLiteral("h"), 64738, QStringLiteral("a b"));
	EXPECT_EQ(Restart::restartArguments(options, QStringLiteral("my jack"), url),
	          QStringList({"--multiple", "--noidentity", "--jackname", "my jack", "palvor://a%20b@h"}));
}

TEST(RestartArguments, PlainRunWithoutConnectionHasNone) {
	// With no option set and an empty URL nothing is added, even though a jack name is passed.
	EXPECT_TRUE(Restart::restartArguments(StartupOptions(), QStringLiteral("ignored"), QUrl()).isEmpty());
}
