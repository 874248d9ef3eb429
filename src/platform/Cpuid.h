#ifndef DRENOT_PLATFORM_CPUID_H_
#define DRENOT_PLATFORM_CPUID_H_

#include <cstdint>

/// The processor identification instruction: fills EAX, EBX, ECX and EDX (in this order) of the leaf
/// and sub-leaf. False, with the registers zero, on processors without it or for a leaf beyond the
/// highest one the processor offers.
bool cpuid(std::uint32_t leaf, std::uint32_t subleaf, std::uint32_t registers[4]);

#endif
