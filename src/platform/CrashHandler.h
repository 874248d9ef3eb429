#ifndef DRENOT_PLATFORM_CRASHHANDLER_H_
#define DRENOT_PLATFORM_CRASHHANDLER_H_

#include <cstddef>

// The unhandled-exception filter and the crash dump writer of Windows, built on fatal signals.
//
// The filter runs on the crashing thread inside a signal handler: it may only use memory prepared
// before the crash and async-signal-safe calls. After the filter returns, the signal's default action
// (termination, core dump) follows, as the system's ordinary crash handling follows on Windows.

/// What the filter learns about the crash.
struct ExceptionPointers {
	/// The signal number (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS).
	int signal;
	/// The signal's si_code.
	int code;
	/// The faulting address for memory faults, else the address the signal reports.
	const void *address;
	/// The thread's machine context (ucontext_t).
	void *context;
};

/// The filter's answer; only "continue the search" (let the crash proceed) exists here.
constexpr long EXCEPTION_CONTINUE_SEARCH = 0;

using TopLevelExceptionFilter = long (*)(const ExceptionPointers *exception);

/// Installs the filter for the fatal signals (null restores the default handling) and returns the
/// previous filter. Reserves an alternate signal stack so that a stack overflow is still reported.
TopLevelExceptionFilter SetUnhandledExceptionFilter(TopLevelExceptionFilter filter);

/// A comment carried by the dump, UTF-8.
struct MinidumpCommentStream {
	const char *buffer;
	std::size_t size;
};

constexpr unsigned int MiniDumpWithIndirectlyReferencedMemory = 0x40;
constexpr unsigned int MiniDumpWithThreadInfo = 0x1000;

/// Writes a textual crash dump to the open file: the comment, the process and thread ids, the signal
/// with its name and code, the address and a backtrace of the crashing thread. The dump type is
/// accepted for the shape of the call; the text is the same for every type. Async-signal-safe.
bool MiniDumpWriteDump(int fileDescriptor, unsigned int dumpType, const ExceptionPointers *exception,
                       const MinidumpCommentStream *comment);

#endif
