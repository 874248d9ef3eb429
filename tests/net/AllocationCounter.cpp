#include "AllocationCounter.h"

#include <cstdlib>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *memory, std::size_t size);
}

namespace {
// Plain thread-local integers in the executable need no allocation of their own.
thread_local std::size_t t_allocations = 0;
thread_local int t_counting = 0;

inline void note() {
	if (t_counting > 0) {
		++t_allocations;
	}
}
} // namespace

// The test program's malloc family counts the calls on the current thread and hands them to the C
// library. operator new and OpenSSL's allocator both end up here.
extern "C" void *malloc(std::size_t size) {
	note();
	return __libc_malloc(size);
}

extern "C" void *calloc(std::size_t count, std::size_t size) {
	note();
	return __libc_calloc(count, size);
}

extern "C" void *realloc(void *memory, std::size_t size) {
	note();
	return __libc_realloc(memory, size);
}

AllocationCounter::AllocationCounter() : m_start(t_allocations) {
	++t_counting;
}

AllocationCounter::~AllocationCounter() {
	--t_counting;
}

std::size_t AllocationCounter::count() const {
	return t_allocations - m_start;
}
