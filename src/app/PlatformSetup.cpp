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

#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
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
char g_dumpComment[kDumpBufferSize] = {};
std::size_t g_dumpCommentSize = 0;

QString executableDigest(const QString &executablePath) {
	QFile file(executablePath);
	if (!file.open(QIODevice::ReadOnly)) {
		qWarning("VersionCheck: Failed to open binary");
		return QString();
	}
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
	const QByteArray comment =
	    QStringLiteral("%1\n%2").arg(QLatin1String(kReleaseVersion), executableDigest(executablePath)).toUtf8();
	const std::size_t commentSize = std::min< std::size_t >(comment.size(), kDumpBufferSize - 1);
	std::memcpy(g_dumpComment, comment.constData(), commentSize);
	g_dumpComment[commentSize] = '\0';
	g_dumpCommentSize = commentSize;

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

QString crashDumpPath() {
	return QFile::decodeName(g_dumpPath);
}

QString crashDumpComment() {
	return QString::fromUtf8(g_dumpComment, static_cast< int >(g_dumpCommentSize));
}

long writeMiniDump(const ExceptionPointers *exception) {
	const int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
	if (fd < 0) {
		return EXCEPTION_CONTINUE_SEARCH;
	}
	// A dump left by an earlier crash keeps its mode when it is truncated.
	::fchmod(fd, S_IRUSR | S_IWUSR);
	const MinidumpCommentStream comment{g_dumpComment, g_dumpCommentSize};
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

	prepareCrashDump(dataFolder, QCoreApplication::applicationFilePath());

	QDir(dataFolder).mkpath(QStringLiteral("Snapshots"));

	if (isWindows7OrLater) {
		SetCurrentProcessExplicitAppUserModelID(QStringLiteral("com.quarnel.drenot.Drenot"));
	}
}
