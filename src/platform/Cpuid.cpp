/*
 * Wraps the x86 processor identification instruction through the compiler's cpuid helper; on other
 * architectures every call returns false.
 */
#include "platform/Cpuid.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

bool cpuid(std::uint32_t leaf, std::uint32_t subleaf, std::uint32_t registers[4]) {
	// Zeroed first, so every false return leaves all four registers zero.
	registers[0] = registers[1] = registers[2] = registers[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
	unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
	if (!__get_cpuid_count(leaf, subleaf, &eax, &ebx, &ecx, &edx)) {
		return false;
	}
	registers[0] = eax;
	registers[1] = ebx;
	registers[2] = ecx;
	registers[3] = edx;
	return true;
#else
	(void)leaf;
	(void)subleaf;
	return false;
#endif
}
