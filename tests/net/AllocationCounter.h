#ifndef DRENOT_TESTS_NET_ALLOCATIONCOUNTER_H_
#define DRENOT_TESTS_NET_ALLOCATIONCOUNTER_H_

#include <cstddef>

/// Counts the heap allocations the current thread makes while an instance lives.
class AllocationCounter {
public:
	AllocationCounter();
	~AllocationCounter();

	std::size_t count() const;

private:
	std::size_t m_start;
};

#endif // DRENOT_TESTS_NET_ALLOCATIONCOUNTER_H_
