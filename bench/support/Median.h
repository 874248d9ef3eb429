#ifndef DRENOT_BENCH_SUPPORT_MEDIAN_H_
#define DRENOT_BENCH_SUPPORT_MEDIAN_H_

#include <algorithm>
#include <vector>

/// The median of the values (0 for none): a figure that single rounds disturbed by other work on
/// the machine do not move.
inline double median(std::vector< double > values) {
	if (values.empty()) {
		return 0.0;
	}
	const auto middle = values.begin() + static_cast< std::ptrdiff_t >(values.size() / 2);
	std::nth_element(values.begin(), middle, values.end());
	if (values.size() % 2 == 1) {
		return *middle;
	}
	return (*middle + *std::max_element(values.begin(), middle)) / 2.0;
}

#endif
