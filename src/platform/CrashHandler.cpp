#include "platform/CrashHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <execinfo.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

std::atomic< TopLevelExceptionFilter > g_filter{nullptr};

const char *signalName(int signal) {
	switch (signal) {
	case SIGSEGV:
		return "SIGSEGV";
	case SIGBUS:
		return "SIGBUS";
	case SIGILL:
		return "SIGILL";
	case SIGFPE:
		return "SIGFPE";
	case SIGABRT:
		return "SIGABRT";
	case SIGTRAP:
		return "SIGTRAP";
	case SIGSYS:
		return "SIGSYS";
	default:
		return "?";
	}
}

// Formatting without the allocator or stdio, which a signal handler must not use.
class DumpWriter {
public:
	explicit DumpWriter(int fd) : m_fd(fd) {}

	void text(const char *s) { bytes(s, std::strlen(s)); }

	void bytes(const char *data, std::size_t size) {
		while (size > 0) {
			const ssize_t written = ::write(m_fd, data, size);
			if (written < 0 && errno == EINTR) {
				continue;
			}
			if (written <= 0) {
				m_ok = false;
				return;
			}
			data += written;
			size -= static_cast< std::size_t >(written);
		}
	}

	void decimal(long long value) {
		char buffer[24];
		char *end = buffer + sizeof(buffer);
		char *p = end;
		const bool negative = value < 0;
		unsigned long long magnitude =
		    negative ? 0ULL - static_cast< unsigned long long >(value) : static_cast< unsigned long long >(value);
		do {
			*--p = static_cast< char >('0' + magnitude % 10);
			magnitude /= 10;
		} while (magnitude != 0);
		if (negative) {
			*--p = '-';
		}
		bytes(p, static_cast< std::size_t >(end - p));
	}

	void hex(std::uintptr_t value) {
		char buffer[2 + 2 * sizeof(value)];
		buffer[0] = '0';
		buffer[1] = 'x';
		for (std::size_t i = 0; i < 2 * sizeof(value); ++i) {
			buffer[2 + i] = "0123456789abcdef"[(value >> (4 * (2 * sizeof(value) - 1 - i))) & 0xF];
		}
		bytes(buffer, sizeof(buffer));
	}

	bool ok() const { return m_ok; }

private:
	int m_fd;
	bool m_ok = true;
};

/// The thread that is writing the dump; 0 while none is.
std::atomic< long > g_crashingThread{0};

/// How long a thread that faults while another one writes the dump waits for the process to end.
constexpr int kWaitForDumpSeconds = 10;

void fatalSignalHandler(int signal, siginfo_t *info, void *context) {
	const long self = static_cast< long >(::syscall(SYS_gettid));
	long writer = 0;
	if (!g_crashingThread.compare_exchange_strong(writer, self) && writer != self) {
		// A fault of freed memory often meets several threads at once. The first one writes the
		// dump and then ends the process; ending it here would cut that dump short.
		const timespec second{1, 0};
		for (int waited = 0; waited < kWaitForDumpSeconds; ++waited) {
			::nanosleep(&second, nullptr);
		}
	} else if (writer == 0) {
		const TopLevelExceptionFilter filter = g_filter.load();
		if (filter) {
			const ExceptionPointers exception{signal, info ? info->si_code : 0, info ? info->si_addr : nullptr,
			                                  context};
			filter(&exception);
		}
	}
	// Continue the search: the default action of the signal ends the process as it would have without
	// the filter. The signal stays blocked until the handler returns, then the pending one is delivered.
	::signal(signal, SIG_DFL);
	::raise(signal);
}

void reserveAlternateStack() {
	static bool reserved = false;
	if (reserved) {
		return;
	}
	// Allocated once and kept for the process: a stack overflow runs the handler here.
	const std::size_t size = 64 * 1024;
	void *memory = std::malloc(size);
	if (!memory) {
		return;
	}
	stack_t stack{};
	stack.ss_sp = memory;
	stack.ss_size = size;
	stack.ss_flags = 0;
	if (sigaltstack(&stack, nullptr) == 0) {
		reserved = true;
	} else {
		std::free(memory);
	}
}

} // namespace

TopLevelExceptionFilter SetUnhandledExceptionFilter(TopLevelExceptionFilter filter) {
	const TopLevelExceptionFilter previous = g_filter.exchange(filter);
	if (filter) {
		// backtrace() loads its unwinder on first use, which allocates; do that now, not in a crash.
		void *frames[4];
		::backtrace(frames, 4);
		reserveAlternateStack();
	}
	for (int signal : kFatalSignals) {
		struct sigaction action {};
		if (filter) {
			action.sa_sigaction = fatalSignalHandler;
			// The handler stays installed for every thread until it ends the process itself.
			action.sa_flags = SA_SIGINFO | SA_ONSTACK;
		} else {
			action.sa_handler = SIG_DFL;
		}
		sigemptyset(&action.sa_mask);
		sigaction(signal, &action, nullptr);
	}
	return previous;
}

bool MiniDumpWriteDump(int fileDescriptor, unsigned int /*dumpType*/, const ExceptionPointers *exception,
                       const MinidumpCommentStream *comment) {
	if (fileDescriptor < 0) {
		return false;
	}
	DumpWriter out(fileDescriptor);
	out.text("Drenot crash dump\n");
	if (comment && comment->buffer && comment->size > 0) {
		out.text("comment:\n");
		out.bytes(comment->buffer, comment->size);
		out.text("\n");
	}
	out.text("process: ");
	out.decimal(static_cast< long long >(::getpid()));
	out.text("\nthread: ");
	out.decimal(static_cast< long long >(::syscall(SYS_gettid)));
	out.text("\n");
	if (exception) {
		out.text("signal: ");
		out.decimal(exception->signal);
		out.text(" (");
		out.text(signalName(exception->signal));
		out.text(")\ncode: ");
		out.decimal(exception->code);
		out.text("\naddress: ");
		out.hex(reinterpret_cast< std::uintptr_t >(exception->address));
		out.text("\n");
	}
	out.text("backtrace:\n");
	void *frames[64];
	const int depth = ::backtrace(frames, 64);
	::backtrace_symbols_fd(frames, depth, fileDescriptor);
	return out.ok();
}
