/*
 * Tests the restart helpers: the palvor URL that reconnects to the current server, the argument
 * list for the new process, and a failed launch that reports through a message box recorded via
 * test environment variables.
 */
#include "app/Restart.h"

#include "support/TempEnvironment.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

// Port 64738 is the default and is left out of the URL; any other port is kept.
TEST(RestartUrl, DefaultPortIsLeftOut) {
	EXPECT_EQ(Restart::restartUrl(QStringLiteral("voice.example"), 64738, QStringLiteral("bob")).toString(),
	          QStringLiteral("palvor://bob@voice.example"));
	EXPECT_EQ(Restart::restartUrl(QStringLiteral("voice.example"), 1234, QStringLiteral("bob")).toString(),
	          QStringLiteral("palvor://bob@voice.example:1234"));
}

// The flags come in a fixed order, the jack name stays one argument despite its space, and the
// user name is percent-encoded in the URL.
TEST(RestartArguments, KeepTheOrderAndTheJackNameWhole) {
	StartupOptions options;
	options.allowMultiple = true;
	options.noIdentity = true;
	options.customJackName = true;
	const QUrl url = Restart::restartUrl(QStringLiteral("h"), 64738, QStringLiteral("a b"));
	EXPECT_EQ(Restart::restartArguments(options, QStringLiteral("my jack"), url),
	          QStringList({"--multiple", "--noidentity", "--jackname", "my jack", "palvor://a%20b@h"}));
}

// Without options or a valid URL the list is empty, and the jack name is ignored while
// customJackName is false.
TEST(RestartArguments, PlainRunWithoutConnectionHasNone) {
	EXPECT_TRUE(Restart::restartArguments(StartupOptions(), QStringLiteral("ignored"), QUrl()).isEmpty());
}

// The test variables answer each box with "ok" and log it as a JSON line; the failed start returns
// 1.
TEST(RestartLaunch, AProgramThatCannotStartFailsWithTheBox) {
	TempEnvironment env;
	const QString boxes = env.path(QStringLiteral("boxes.jsonl"));
	env.set("DRENOT_TEST_MESSAGEBOX", "ok");
	env.set("DRENOT_TEST_MESSAGEBOX_LOG", boxes.toUtf8());
	EXPECT_EQ(Restart::launch(env.path(QStringLiteral("no-such-program")), {"--multiple"}), 1);
	QFile log(boxes);
	ASSERT_TRUE(log.open(QIODevice::ReadOnly));
	const QByteArray line = log.readAll();
	EXPECT_TRUE(line.contains("\"title\":\"Failed to restart palvor\"")) << line.constData();
	EXPECT_TRUE(line.contains("failed to restart itself. Please restart it manually.")) << line.constData();
}
