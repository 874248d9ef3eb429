/*
 * Tests the platform set-up. Crash-dump preparation is checked for its path, for a comment that
 * holds the release and the SHA-1 of the executable, and for an owner-only dump that a crashing
 * child process writes. Other tests cover the choice of SSE-specific DLL builds from CPU feature
 * words and what initPlatform leaves behind in process policies, the shell id, the data folder,
 * logging and the floating-point control register. Each crash case runs CrashDumpChild.Crash in a
 * child process with a role and then reads the dump the child left.
 */
#include "app/PlatformSetup.h"

#include "ChildProcess.h"
#include "support/TempEnvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>
#include <vector>

#include <cstdlib>

#include <sys/resource.h>

namespace {

// An unopenable file gives empty data, so a missing dump fails the content checks instead of
// stopping the test.
QByteArray readFile(const QString &path) {
	QFile file(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hex SHA-1 of the file's bytes; an unreadable file is hashed as empty data.
QString sha1Of(const QString &path) {
	return QString::fromLatin1(QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex());
}

class CrashDumpTest : public ::testing::Test {
protected:
	// prepareCrashDump can install the unhandled-exception filter, and resetting it keeps one
	// test's filter out of the next.
	void TearDown() override { SetUnhandledExceptionFilter(nullptr); }

	TempEnvironment env;
};

// Child: prepares the dump in the folder it is given, then crashes the way its role says.
TEST(CrashDumpChild, Crash) {
	// The role is empty when the suite runs directly, so the crash runs only when a parent test
	// starts it.
	const QString role = childRole();
	if (role.isEmpty()) {
		GTEST_SKIP() << "runs only as a child process";
	}
	// A core-size limit of zero keeps the crash from leaving a core file next to the dump.
	const rlimit noCore{0, 0};
	setrlimit(RLIMIT_CORE, &noCore);
	// The parent test passes the dump folder in DRENOT_TEST_CHILD_DIR.
	ASSERT_TRUE(
	    prepareCrashDump(qEnvironmentVariable("DRENOT_TEST_CHILD_DIR"), QCoreApplication::applicationFilePath()));
	if (role == QLatin1String("segv")) {
		volatile int *nowhere = nullptr;
		*nowhere = 1;
	} else if (role == QLatin1String("abort")) {
		std::abort();
	} else if (role == QLatin1String("threads")) {
		// Several threads meet freed memory at once, as after a use after free: the first one's
		// dump must not be cut short by the others.
		std::atomic< bool > go{false};
		std::vector< std::thread > threads;
		// Eight threads spin until go is set, then all dereference null at nearly the same moment.
		for (int i = 0; i < 8; ++i) {
			threads.emplace_back([&go] {
				while (!go.load()) {
				}
				volatile int *nowhere = nullptr;
				*nowhere = 1;
			});
		}
		go = true;
		for (std::thread &thread : threads) {
			thread.join();
		}
	}
	// Reached only for an unknown role or if the crash did not happen.
	FAIL() << "unknown role";
}

// The role handed to the child and the line its dump must contain.
struct CrashCase {
	const char *role;
	const char *signalLine;
};

void PrintTo(const CrashCase &c, std::ostream *os) {
	*os << c.role;
}

class CrashDumpChildTest : public CrashDumpTest, public ::testing::WithParamInterface< CrashCase > {};

// The dump must end up mode 0600 with no old content. It must also carry the signal line, release
// "1.5.3" and the digest of this executable (the child runs the same binary), plus at least four
// lines from "backtrace:" on.
TEST_P(CrashDumpChildTest, CrashLeavesOwnerOnlyDumpWithSignalAndComment) {
	const QString dump = env.path(QStringLiteral("data/palvor.dmp"));
	// An earlier dump, readable by others, is replaced.
	QDir().mkpath(env.path(QStringLiteral("data")));
	{
		QFile old(dump);
		ASSERT_TRUE(old.open(QIODevice::WriteOnly));
		old.write("old dump");
	}
	// The old dump is left readable by group and others, so the 0600 check proves the mode is set
	// and not inherited.
	QFile::setPermissions(dump, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

	QProcessEnvironment extra;
	extra.insert(QStringLiteral("DRENOT_TEST_CHILD_DIR"), env.path(QStringLiteral("data")));
	const ChildResult child =
	    runChildTest(QStringLiteral("CrashDumpChild.Crash"), QString::fromLatin1(GetParam().role), extra);
	ASSERT_TRUE(child.finished);
	EXPECT_TRUE(child.crashed);

	EXPECT_EQ(fileMode(dump), 0600);
	const QByteArray content = readFile(dump);
	EXPECT_FALSE(content.contains("old dump"));
	EXPECT_TRUE(content.contains(GetParam().signalLine)) << content.constData();
	const QByteArray comment = "1.5.3\n" + sha1Of(QCoreApplication::applicationFilePath()).toLatin1();
	EXPECT_TRUE(content.contains(comment)) << content.constData();
	const int backtrace = content.indexOf("backtrace:\n");
	ASSERT_GE(backtrace, 0);
	// The frames of the crashing thread, whole.
	EXPECT_GE(content.mid(backtrace).count('\n'), 4) << content.constData();
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashDumpChildTest,
                         ::testing::Values(CrashCase{"segv", "signal: 11 (SIGSEGV)"},
                                           CrashCase{"abort", "signal: 6 (SIGABRT)"},
                                           CrashCase{"threads", "signal: 11 (SIGSEGV)"}));

// The expected digest is the SHA-1 of the three bytes "abc" written above, placed after the
// release and a newline.
TEST_F(CrashDumpTest, CommentCarriesReleaseAndExecutableDigest) {
	const QString executable = env.path(QStringLiteral("program"));
	{
		QFile file(executable);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("abc");
	}
	ASSERT_TRUE(prepareCrashDump(env.path(QStringLiteral("data")), executable));
	EXPECT_EQ(crashDumpComment(), QStringLiteral("1.5.3\na9993e364706816aba3e25717850c26c9cd0d89d"));
	EXPECT_EQ(crashDumpPath(), QDir(env.path(QStringLiteral("data"))).filePath(QStringLiteral("palvor.dmp")));
	// The folder that will hold the dump exists already.
	EXPECT_TRUE(QFileInfo(env.path(QStringLiteral("data"))).isDir());
}

// A missing executable leaves the digest empty instead of hashing empty data as sha1Of would.
TEST_F(CrashDumpTest, UnreadableExecutableGivesEmptyDigest) {
	ASSERT_TRUE(prepareCrashDump(env.home(), env.path(QStringLiteral("missing"))));
	EXPECT_EQ(crashDumpComment(), QStringLiteral("1.5.3\n"));
}

// Segments of 200 'd' are appended until the path is longer than 1030 characters. Preparation then
// fails, the dump path stays empty and SetUnhandledExceptionFilter(nullptr) returns null as the
// previous filter.
TEST_F(CrashDumpTest, PathTooLongForTheBufferLeavesTheFilterUninstalled) {
	QString folder = env.home();
	while (folder.size() < 1030) {
		folder += QLatin1Char('/') + QString(200, QLatin1Char('d'));
	}
	EXPECT_FALSE(prepareCrashDump(folder, QCoreApplication::applicationFilePath()));
	EXPECT_TRUE(crashDumpPath().isEmpty());
	EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), nullptr);
}

// A library name, the ECX and EDX feature words, and the variant names expected in the order they
// are tried.
struct VariantCase {
	const char *library;
	std::uint32_t ecx;
	std::uint32_t edx;
	QStringList expected;
};

void PrintTo(const VariantCase &c, std::ostream *os) {
	*os << c.library << " ecx " << c.ecx << " edx " << c.edx;
}

class SseDllVariantTest : public ::testing::TestWithParam< VariantCase > {};

TEST_P(SseDllVariantTest, TriesTheBuildsTheProcessorSupports) {
	// The feature words go in slots 2 and 3, where ECX and EDX are read.
	const std::uint32_t features[4] = {0, 0, GetParam().ecx, GetParam().edx};
	EXPECT_EQ(sseDllVariants(QString::fromLatin1(GetParam().library), features), GetParam().expected);
}

// kSse is bit 25 and kSse2 bit 26 of EDX; the cases below use bit 0 of ECX for the sse3 build.
constexpr std::uint32_t kSse = 1u << 25;
constexpr std::uint32_t kSse2 = 1u << 26;

// Variants are tried from the best build down. The sse3 build needs sse2 as well, and without SSE
// nothing is tried even when sse2 is set. The stem keeps its case, a name without ".dll" gets
// ".sse.dll" appended, and "a.dl" yields none.
INSTANTIATE_TEST_SUITE_P(
    Processors, SseDllVariantTest,
    ::testing::Values(VariantCase{"qwave.dll", 1, kSse | kSse2, {"qwave.sse3.dll", "qwave.sse2.dll", "qwave.sse.dll"}},
                      VariantCase{"qwave.dll", 0, kSse | kSse2, {"qwave.sse2.dll", "qwave.sse.dll"}},
                      VariantCase{"QWAVE.DLL", 1, kSse, {"QWAVE.sse.dll"}}, VariantCase{"qwave.dll", 1, kSse2, {}},
                      VariantCase{"libxy", 0, kSse, {"libxy.sse.dll"}}, VariantCase{"a.dl", 1, kSse | kSse2, {}}));

// With SSE and SSE2 but no SSE3, the loader records each name and succeeds only for the ".sse.dll"
// build. Only the pre-load notification tries variants; PreGetProcAddress tries none and returns
// null. EXPECT failures do not return early, so the saved feature words are restored at the end.
TEST(SelectSseDllVariant, LoadsTheFirstVariantThatExistsBeforeTheLibraryLoads) {
	const std::uint32_t saved[4] = {cpuFeatureWords[0], cpuFeatureWords[1], cpuFeatureWords[2], cpuFeatureWords[3]};
	cpuFeatureWords[2] = 0;
	cpuFeatureWords[3] = kSse | kSse2;
	QStringList tried;
	// Static, so its address stays valid and stands for the loaded module.
	static int module = 0;
	const auto loader = [&tried](const QString &name) -> void * {
		tried << name;
		return name.endsWith(QLatin1String(".sse.dll")) ? &module : nullptr;
	};

	EXPECT_EQ(selectSseDllVariant(DelayLoadNotification::PreLoadLibrary, QStringLiteral("qwave.dll"), loader), &module);
	EXPECT_EQ(tried, QStringList({"qwave.sse2.dll", "qwave.sse.dll"}));

	tried.clear();
	EXPECT_EQ(selectSseDllVariant(DelayLoadNotification::PreGetProcAddress, QStringLiteral("qwave.dll"), loader),
	          nullptr);
	EXPECT_TRUE(tried.isEmpty());
	std::copy(saved, saved + 4, cpuFeatureWords);
}

} // namespace

#include "core/DebugLog.h"
#include "core/LogEmitter.h"
#include "platform/ProcessPolicy.h"
#include "platform/ShellIntegration.h"
#include "settings/GlobalState.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

// After initPlatform, the version flags are set, heap termination is on and the callback-filter
// bit of the exception policy is clear. The data folder holds Snapshots and the dump path, and one
// warning reaches both the log emitter and Console.txt. On x86-64 the SSE bit is seen and MXCSR
// bits 15 and 6, flush-to-zero and denormals-are-zero, are set.
TEST(InitPlatform, PreparesTheProcessInTheDataFolder) {
	TempEnvironment env;
#if defined(__x86_64__)
	// Saved so the control register can be put back for later tests.
	const unsigned int savedCsr = _mm_getcsr();
#endif
	ProcessPolicyRecorder::clear();
	ShellRecorder::clear();
	GlobalState state;
	state.logEmitter = std::make_shared< LogEmitter >();
	QStringList emitted;
	QObject::connect(state.logEmitter.get(), &LogEmitter::newLogEntry,
	                 [&emitted](const QString &line) { emitted << line; });
	g_globalState = &state;

	initPlatform();
	qWarning("after set-up");

	EXPECT_TRUE(isWindows7OrLater);
	EXPECT_TRUE(isWindowsVistaSP1OrLater);
	EXPECT_TRUE(ProcessPolicyRecorder::heapTerminationEnabled());
	EXPECT_EQ(ProcessPolicyRecorder::exceptionPolicy() & PROCESS_CALLBACK_FILTER_ENABLED, 0u);
	EXPECT_EQ(ShellRecorder::appUserModelId(), "com.quarnel.drenot.Drenot");
	EXPECT_TRUE(state.basePath.exists(QStringLiteral("Snapshots")));
	EXPECT_EQ(crashDumpPath(), state.basePath.filePath(QStringLiteral("palvor.dmp")));
	ASSERT_EQ(emitted.size(), 1);
	EXPECT_TRUE(emitted.first().endsWith(QLatin1String(" after set-up")));
	EXPECT_TRUE(readFile(state.basePath.filePath(QStringLiteral("Console.txt"))).contains("after set-up"));
#if defined(__x86_64__)
	EXPECT_NE(cpuFeatureWords[3] & kSse, 0u);
	EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);
	_mm_setcsr(savedCsr);
#endif

	// Undoes every global change initPlatform and the test made: the debug log handler, the crash
	// filter, the global state, the version flags and the shell recorder.
	DebugLog::uninstall();
	SetUnhandledExceptionFilter(nullptr);
	g_globalState = nullptr;
	isWindows7OrLater = isWindowsVistaSP1OrLater = false;
	ShellRecorder::clear();
}

} // namespace
