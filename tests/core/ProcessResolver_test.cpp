/*
 * Tests ProcessResolver, which maps process ids to executable names read from a process folder. It
 * runs once against the real system, where the test process must find itself, and once against a
 * fake folder built in a TempEnvironment. The fake folder sets each pid's exe link and comm file
 * directly. That shows which names are kept: names over 259 bytes and names that are not valid
 * UTF-8 are dropped, and a pid without an exe link falls back to its comm text.
 */
#include "core/ProcessResolver.h"

#include "support/TempEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

namespace {

TEST(ProcessResolver, HoldsTheOwnProcessWithItsExecutableName) {
	ProcessResolver resolver;
	const ProcessResolver::ProcessMap &processes = resolver.getProcessMap();
	// Map keys are 64-bit, so getpid is widened to match.
	const auto own = processes.find(static_cast< std::uint64_t >(::getpid()));
	ASSERT_NE(own, processes.end());
	EXPECT_STREQ(own->second.get(), QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8().constData());
	for (const auto &entry : processes) {
		// No stored name may exceed 259 bytes.
		EXPECT_LE(std::strlen(entry.second.get()), 259u);
	}
}

} // namespace

namespace {

// A process folder with one entry per pid: an "exe" link and a "comm" file.
class FakeProcFolder {
public:
	void add(const QByteArray &pid, const QByteArray &exeTarget, const QByteArray &comm = QByteArray()) {
		// Paths are built as bytes, so exe targets with raw non-UTF-8 bytes reach symlink
		// unchanged.
		const QByteArray folder = QFile::encodeName(env.path(QStringLiteral("proc/"))) + pid;
		QDir().mkpath(QFile::decodeName(folder));
		// An empty target makes no exe link, for processes known only by comm.
		if (!exeTarget.isEmpty()) {
			::symlink(exeTarget.constData(), (folder + "/exe").constData());
		}
		if (!comm.isEmpty()) {
			QFile file(QFile::decodeName(folder + "/comm"));
			file.open(QIODevice::WriteOnly);
			// comm gets a trailing newline, which the resolver must strip, since pid 104 is
			// expected without one.
			file.write(comm + '\n');
		}
	}
	QString root() const { return env.path(QStringLiteral("proc")); }

	TempEnvironment env;
};

TEST(ProcessResolver, NamesAreUtf8AndTooLongOrInvalidOnesAreSkipped) {
	FakeProcFolder proc;
	proc.add("100", "/usr/games/oyun-\xc4\x9f\xc3\xbc");
	proc.add("101", "/usr/bin/" + QByteArray(259, 'a'));
	proc.add("102", "/usr/bin/" + QByteArray(260, 'b'));
	proc.add("103", "/usr/bin/bad\xff");
	proc.add("104", QByteArray(), "kworker/0:1");

	ProcessResolver resolver(proc.root());
	const ProcessResolver::ProcessMap &processes = resolver.getProcessMap();
	// Only 100, 101 and 104 remain: 102 is one byte over the limit and 103 is not valid UTF-8.
	ASSERT_EQ(processes.size(), 3u);
	EXPECT_STREQ(processes.at(100).get(), "oyun-\xc4\x9f\xc3\xbc");
	EXPECT_EQ(std::strlen(processes.at(101).get()), 259u);
	EXPECT_STREQ(processes.at(104).get(), "kworker/0:1");
}

TEST(ProcessResolver, WithoutProcessFolderTheMapIsEmpty) {
	ProcessResolver resolver(QStringLiteral("/no/such/proc"));
	EXPECT_TRUE(resolver.getProcessMap().empty());
}

} // namespace
