#ifndef DRENOT_APP_PLATFORMSETUP_H_
#define DRENOT_APP_PLATFORMSETUP_H_

#include "core/OsInfo.h"
#include "platform/CrashHandler.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>

/// The processor's identification leaf 1 (EAX, EBX, ECX, EDX), read by initPlatform().
extern std::uint32_t cpuFeatureWords[4];
extern bool isWindowsVistaSP1OrLater;

/// Prepares the process once the global state (data folder, log emitter) exists: checks the
/// processor, records the version flags, flushes denormals, hardens the process, installs the debug
/// log, prepares the crash dump, creates "Snapshots" and sets the taskbar identity.
void initPlatform();

/// Makes exceptions in callbacks end the process instead of being swallowed.
void enableCrashOnCrashes();

/// Prepares "palvor.dmp" in dataFolder with the comment "1.5.3\n<SHA-1 of the executable>" and installs
/// writeMiniDump() as the crash filter. False, leaving the filter uninstalled, when the path is too long
/// for the prepared buffer (1024 bytes with its terminator). The digest is computed on a worker thread,
/// so that the start does not wait for a read of the whole executable; a crash before it is known waits
/// up to 3 s for it, and without it the dump carries "1.5.3\n".
bool prepareCrashDump(const QString &dataFolder, const QString &executablePath);

/// A held digest worker waits before it reads the executable, until releaseExecutableDigest() or for
/// at most 2 s: the program holds it while it makes its windows (initPlatform), so that the read does
/// not slow their start down on a machine of few cores.
void holdExecutableDigest();
void releaseExecutableDigest();

/// The prepared dump path and comment (once the digest is known).
QString crashDumpPath();
QString crashDumpComment();

/// The crash filter: writes the dump (owner-only) and lets the crash proceed.
long writeMiniDump(const ExceptionPointers *exception);

/// Notifications of the late loading of a library.
enum class DelayLoadNotification { StartProcessing, PreLoadLibrary, PreGetProcAddress, FailLoadLibrary };

/// The processor-specific builds of a library to try before the library itself, best first:
/// ".sse3.dll", ".sse2.dll", ".sse.dll" in place of ".dll", as far as the processor supports them.
/// Empty for names of fewer than 5 characters.
QStringList sseDllVariants(const QString &library, const std::uint32_t featureWords[4]);

/// The hook of late library loading: before a library is loaded, loads the first variant that
/// exists; null lets the library load under its own name.
void *selectSseDllVariant(DelayLoadNotification notification, const QString &library,
                          const std::function< void *(const QString &) > &load);

#endif
