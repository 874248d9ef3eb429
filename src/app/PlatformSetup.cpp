#include "app/PlatformSetup.h"

#include "core/DebugLog.h"
#include "core/UIAccess.h"
#include "core/Version.h"
#include "platform/Cpuid.h"
#include "platform/MessageBox.h"
#include "platform/ProcessPolicy.h"
#include "platform/ShellIntegration.h"
#include "settings/GlobalState.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtDebug>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include <algorithm>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

std::uint32_t cpuFeatureWords[4] = {0, 0, 0, 0};
bool isWindowsVistaSP1OrLater = false;

namespace {

constexpr std::uint32_t kEdxMmx = 1u << 23;
constexpr std::uint32_t kEdxSse = 1u << 25;
constexpr std::uint32_t kEdxSse2 = 1u << 26;
constexpr std::uint32_t kEcxSse3 = 1u << 0;

// Prepared before any crash: the filter may use nothing else.
constexpr std::size_t kDumpBufferSize = 1024;
char g_dumpPath[kDumpBufferSize] = {};

/// A comment for the dump, written whole before it is published.
struct DumpComment {
	char text[kDumpBufferSize] = {};
	std::size_t size = 0;

	void fill(const QString &digest) {
		const QByteArray bytes = QStringLiteral("%1\n%2").arg(QLatin1String(kReleaseVersion), digest).toUtf8();
		size = std::min< std::size_t >(static_cast< std::size_t >(bytes.size()), kDumpBufferSize - 1);
		std::memcpy(text, bytes.constData(), size);
		text[size] = '\0';
	}
};

// The comment the filter writes: the version alone until the executable's digest is known, then
// both. The digest reads the whole executable, which the start need not wait for, so a worker
// computes it; the filter takes whichever comment is published (a lock-free atomic load).
DumpComment g_versionComment;
DumpComment g_digestComment;
std::atomic< const DumpComment * > g_dumpComment{nullptr};
/// The worker has not published its comment yet. A crash soon after the start waits for it a
/// while (the worker goes on while the crashing thread handles its signal), so that the dump
/// still carries the digest.
std::atomic< bool > g_digestPending{false};
constexpr int kDigestWaitMilliseconds = 3000;
/// While set, the worker waits before it reads the executable (holdExecutableDigest).
std::atomic< bool > g_digestHeld{false};
constexpr int kDigestHoldMilliseconds = 2000;
// Never destroyed: the process may end while the worker still reads the file.
auto *const g_digestDone = new std::future< void >();

/// The lower-case hexadecimal SHA-1 digest of the open file; empty for an empty or unreadable one.
QString digestOf(QFile &file) {
	QCryptographicHash hash(QCryptographicHash::Sha1);
	if (!hash.addData(&file) || file.size() == 0) {
		return QString();
	}
	return QString::fromLatin1(hash.result().toHex());
}

} // namespace

void enableCrashOnCrashes() {
	std::uint32_t flags = 0;
	if (!GetProcessUserModeExceptionPolicy(&flags)) {
		qWarning("enableCrashOnCrashes: Failed to get policy");
		return;
	}
	if (!SetProcessUserModeExceptionPolicy(flags & ~PROCESS_CALLBACK_FILTER_ENABLED)) {
		qWarning("enableCrashOnCrashes: Failed to set policy");
	}
}

bool prepareCrashDump(const QString &dataFolder, const QString &executablePath) {
	// A digest still being computed for an earlier call finishes before its comment is rewritten.
	if (g_digestDone->valid()) {
		g_digestDone->wait();
	}
	g_dumpComment.store(nullptr, std::memory_order_release);
	g_versionComment.fill(QString());
	g_dumpComment.store(&g_versionComment, std::memory_order_release);
	auto file = std::make_unique< QFile >(executablePath);
	if (!file->open(QIODevice::ReadOnly)) {
		qWarning("VersionCheck: Failed to open binary");
	} else {
		g_digestPending.store(true, std::memory_order_release);
		*g_digestDone = std::async(std::launch::async, [file = std::move(file)] {
			// The digest of a large executable takes a while; it runs only when the processor has
			// nothing else to do, so that it does not slow the start of the windows down.
			const sched_param idle{};
			sched_setscheduler(0, SCHED_IDLE, &idle);
			// An idle thread still takes the other core and the memory bus from the start on a
			// small machine; a held digest waits until the windows are up, at most a while.
			for (int waited = 0; g_digestHeld.load(std::memory_order_acquire) && waited < kDigestHoldMilliseconds;
			     waited += 10) {
				std::this_thread::sleep_for(std::chrono::milliseconds(10));
			}
			g_digestComment.fill(digestOf(*file));
			g_dumpComment.store(&g_digestComment, std::memory_order_release);
			g_digestPending.store(false, std::memory_order_release);
		});
	}

	const QString path = QDir(dataFolder).filePath(QStringLiteral("palvor.dmp"));
	QDir::root().mkpath(QFileInfo(path).absolutePath());

	const QByteArray encoded = QFile::encodeName(path);
	if (static_cast< std::size_t >(encoded.size()) >= kDumpBufferSize) {
		g_dumpPath[0] = '\0';
		return false;
	}
	std::memcpy(g_dumpPath, encoded.constData(), static_cast< std::size_t >(encoded.size()) + 1);
	SetUnhandledExceptionFilter(&writeMiniDump);
	return true;
}

void holdExecutableDigest() {
	g_digestHeld.store(true, std::memory_order_release);
}

void releaseExecutableDigest() {
	g_digestHeld.store(false, std::memory_order_release);
}

QString crashDumpPath() {
	return QFile::decodeName(g_dumpPath);
}

QString crashDumpComment() {
	if (g_digestDone->valid()) {
		g_digestDone->wait();
	}
	const DumpComment *comment = g_dumpComment.load(std::memory_order_acquire);
	return comment ? QString::fromUtf8(comment->text, static_cast< int >(comment->size)) : QString();
}

long writeMiniDump(const ExceptionPointers *exception) {
	const int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
	if (fd < 0) {
		return EXCEPTION_CONTINUE_SEARCH;
	}
	// A dump left by an earlier crash keeps its mode when it is truncated.
	::fchmod(fd, S_IRUSR | S_IWUSR);
	// Only async-signal-safe calls here: atomic loads and nanosleep.
	for (int waited = 0; g_digestPending.load(std::memory_order_acquire) && waited < kDigestWaitMilliseconds;
	     waited += 10) {
		const timespec tenMilliseconds{0, 10 * 1000 * 1000};
		nanosleep(&tenMilliseconds, nullptr);
	}
	const DumpComment *published = g_dumpComment.load(std::memory_order_acquire);
	const MinidumpCommentStream comment{published ? published->text : "", published ? published->size : 0};
	if (MiniDumpWriteDump(fd, MiniDumpWithIndirectlyReferencedMemory | MiniDumpWithThreadInfo, exception, &comment)) {
		::fsync(fd);
	}
	::close(fd);
	return EXCEPTION_CONTINUE_SEARCH;
}

QStringList sseDllVariants(const QString &library, const std::uint32_t featureWords[4]) {
	if (library.size() < 5) {
		return QStringList();
	}
	QString base = library;
	if (base.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) {
		base.chop(4);
	}
	QStringList variants;
	const std::uint32_t ecx = featureWords[2];
	const std::uint32_t edx = featureWords[3];
	if (edx & kEdxSse) {
		if (edx & kEdxSse2) {
			if (ecx & kEcxSse3) {
				variants << base + QLatin1String(".sse3.dll");
			}
			variants << base + QLatin1String(".sse2.dll");
		}
		variants << base + QLatin1String(".sse.dll");
	}
	return variants;
}

void *selectSseDllVariant(DelayLoadNotification notification, const QString &library,
                          const std::function< void *(const QString &) > &load) {
	if (notification != DelayLoadNotification::PreLoadLibrary) {
		return nullptr;
	}
	for (const QString &variant : sseDllVariants(library, cpuFeatureWords)) {
		if (void *module = load(variant)) {
			return module;
		}
	}
	return nullptr;
}

void initPlatform() {
	std::uint32_t registers[4];
	if (cpuid(1, 0, registers)) {
		std::copy(registers, registers + 4, cpuFeatureWords);
		if ((cpuFeatureWords[3] & kEdxMmx) == 0 || (cpuFeatureWords[3] & kEdxSse) == 0) {
			MessageBoxW(nullptr, QStringLiteral("Drenot requires a SSE capable processor (Pentium 3 / Ahtlon-XP)"),
			            QStringLiteral("Drenot"), MB_OK | MB_ICONERROR);
			std::exit(1);
		}
	}

	isWindows7OrLater = isWindowsVersionAtLeast(6, 1, 0);
	isWindowsVistaSP1OrLater = isWindowsVersionAtLeast(6, 0, 1);

	flushDenormalsToZero();
	HeapSetInformation();
	enableCrashOnCrashes();
	// The speech DSP library of the system has no extra initialisation entry point.

	const QString dataFolder = g_globalState ? g_globalState->basePath.absolutePath() : QDir::currentPath();
	DebugLog::install(dataFolder, g_globalState ? g_globalState->logEmitter : nullptr);

	holdExecutableDigest();
	prepareCrashDump(dataFolder, QCoreApplication::applicationFilePath());

	QDir(dataFolder).mkpath(QStringLiteral("Snapshots"));

	if (isWindows7OrLater) {
		SetCurrentProcessExplicitAppUserModelID(QStringLiteral("com.quarnel.drenot.Drenot"));
	}
}
