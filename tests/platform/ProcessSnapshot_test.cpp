/*
 * Tests ProcessSnapshot over a hand-built proc folder and over the real one. walk collects each
 * pass, from first through next until either returns false, into a map from process id to
 * executable name.
 */
#include "platform/ProcessSnapshot.h"

#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

#include <unistd.h>

namespace {

std::map< std::uint64_t, QByteArray > walk(ProcessSnapshot &snapshot) {
	std::map< std::uint64_t, QByteArray > names;
	ProcessEntry entry;
	// Starting from first each time lets one snapshot be walked twice with the same result.
	for (bool more = snapshot.first(entry); more; more = snapshot.next(entry)) {
		names[entry.processId] = entry.exeFile;
	}
	return names;
}

TEST(ProcessSnapshot, ExeLinkNamesTheProcessAndCommIsTheFallback) {
	TempEnvironment env;
	const QString root = env.path(QStringLiteral("proc"));
	const auto folder = [&root](const char *pid) {
		QDir().mkpath(root + QLatin1Char('/') + QLatin1String(pid));
		return QFile::encodeName(root + QLatin1Char('/') + QLatin1String(pid));
	};
	::symlink("/opt/game/Game Client", (folder("42") + "/exe").constData());
	::symlink("/usr/bin/replaced (deleted)", (folder("43") + "/exe").constData());
	{
		QFile comm(QFile::decodeName(folder("44") + "/comm"));
		ASSERT_TRUE(comm.open(QIODevice::WriteOnly));
		comm.write("kthreadd\n");
	}
	folder("45"); // ended while the snapshot was taken: neither link nor name
	folder("self");

	std::unique_ptr< ProcessSnapshot > snapshot = ProcessSnapshot::take(root);
	ASSERT_TRUE(snapshot);
	// The last path part of the exe link names the process, with a " (deleted)" suffix dropped.
	// Without a link, comm is used minus its newline. A folder with neither, and the non-numeric
	// "self", give no entry.
	const std::map< std::uint64_t, QByteArray > expected{{42, "Game Client"}, {43, "replaced"}, {44, "kthreadd"}};
	EXPECT_EQ(walk(*snapshot), expected);
	// The walk can start again.
	EXPECT_EQ(walk(*snapshot), expected);
}

TEST(ProcessSnapshot, RealProcessFolderHoldsThisProcess) {
	std::unique_ptr< ProcessSnapshot > snapshot = ProcessSnapshot::take();
	ASSERT_TRUE(snapshot);
	const std::map< std::uint64_t, QByteArray > names = walk(*snapshot);
	ASSERT_EQ(names.count(static_cast< std::uint64_t >(::getpid())), 1u);
	// This process appears under the file name of the test binary.
	EXPECT_EQ(names.at(static_cast< std::uint64_t >(::getpid())), "test_platform");
}

TEST(ProcessSnapshot, MissingFolderGivesNoSnapshot) {
	EXPECT_FALSE(ProcessSnapshot::take(QStringLiteral("/no/such/proc")));
}

} // namespace
