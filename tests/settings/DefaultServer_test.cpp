/*
 * Tests the checks behind the fixed default server: which user names are allowed, how the built-in
 * password is decoded from hex, and how the test hook names the host and port. Each table case is
 * checked on its own, so a failure names the input that caused it. The hook variables are set with
 * qputenv and removed at the end so that later tests see no fixed server.
 */
#include "settings/DefaultServer.h"

#include "TempEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(DefaultServerTest, UserNamesFollowTheAllowedSet) {
	struct Case {
		QString name;
		bool valid;
	};
	const Case cases[] = {
	    {QString(), false},
	    {QStringLiteral("Ayşe Öztürk"), true},
	    {QStringLiteral("a<b=c_d"), true},
	    {QStringLiteral("[x]{y}(z)@|."), true},
	    {QStringLiteral(" lead"), false},
	    {QStringLiteral("trail "), false},
	    {QStringLiteral("\ttab"), false},
	    {QStringLiteral("line\n"), false},
	    {QStringLiteral("no\u00a0break\u2003"), false},
	    {QStringLiteral("a>b"), false},
	    {QStringLiteral("a?b"), false},
	    {QStringLiteral("a\\b"), false},
	    {QStringLiteral("a^b"), false},
	    {QStringLiteral("a`b"), false},
	    {QStringLiteral("a~b"), false},
	    {QString(512, QLatin1Char('x')), true},
	    {QString(513, QLatin1Char('x')), false},
	};
	for (const Case &test : cases) {
		EXPECT_EQ(Drenot::isValidUserName(test.name), test.valid) << qUtf8Printable(test.name);
	}
}

TEST(DefaultServerTest, TheBuiltInPasswordIsReadUpToItsFirstZeroByte) {
	EXPECT_EQ(Drenot::decodeServerPassword("64fdd8790bda437c9aee"), QStringLiteral("drenot-1"));
	EXPECT_EQ(Drenot::decodeServerPassword("c59f69667265"), QStringLiteral("şifre"));
	// Text after the first zero byte is dropped, even when nonzero bytes follow it.
	EXPECT_EQ(Drenot::decodeServerPassword("61006200000000000000"), QStringLiteral("a"));
	// Only the first ten bytes count.
	EXPECT_EQ(Drenot::decodeServerPassword("3031323334353637383930"), QStringLiteral("0123456789"));
}

TEST(DefaultServerTest, TheTestHookNamesTheServerAndTheTypedPasswordWins) {
	TempEnvironment env;
	qputenv("DRENOT_TEST_DEFAULT_SERVER", "Example.Test:3456");
	qputenv("DRENOT_TEST_DEFAULT_SERVER_PASSWORD", "64fdd8790bda437c9aee");
	EXPECT_TRUE(Drenot::hasFixedServer());
	// The host is compared without regard to case, but the port must match exactly.
	EXPECT_TRUE(Drenot::isFixedServer(QStringLiteral("EXAMPLE.test"), 3456));
	EXPECT_FALSE(Drenot::isFixedServer(QStringLiteral("example.test"), 64738));
	EXPECT_EQ(Drenot::fixedServerPassword(), QStringLiteral("drenot-1"));
	Drenot::typedServerPassword() = QStringLiteral("typed");
	// A typed password, once set, is returned in place of the built-in one.
	EXPECT_EQ(Drenot::fixedServerPassword(), QStringLiteral("typed"));
	// Cleared so that later tests get the built-in password again.
	Drenot::typedServerPassword().clear();

	// Only spaces, or no port: the mode is off (this build carries no host of its own).
	for (const char *value : {"   :3456", "example.test", "example.test:0", "example.test:70000"}) {
		qputenv("DRENOT_TEST_DEFAULT_SERVER", value);
		EXPECT_FALSE(Drenot::hasFixedServer()) << value;
		EXPECT_FALSE(Drenot::isFixedServer(QStringLiteral("example.test"), 24872)) << value;
	}
	qunsetenv("DRENOT_TEST_DEFAULT_SERVER");
	qunsetenv("DRENOT_TEST_DEFAULT_SERVER_PASSWORD");
}

} // namespace
