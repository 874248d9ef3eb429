#include "ui/admin/BanOrder.h"

#include "core/SliceBudget.h"

#include <QtCore/QLocale>

#include <algorithm>
#include <numeric>

namespace {

/// The length of the runs sorted in one step before merging; short enough to take well under a
/// millisecond.
constexpr int kRunLength = 512;

} // namespace

BanOrder::BanOrder(QVector< Ban > &bans) : m_bans(bans), m_collator(QLocale()) {
	m_keys.reserve(static_cast< std::size_t >(bans.size()));
}

bool BanOrder::advance(SliceBudget &budget) {
	while (m_stage != Stage::Done && !budget.spent()) {
		switch (m_stage) {
		case Stage::Keys:
			makeKeys(budget);
			break;
		case Stage::Runs:
			sortRuns(budget);
			break;
		case Stage::Merges:
			mergeRuns(budget);
			break;
		case Stage::Moves:
			moveBans(budget);
			break;
		case Stage::Done:
			break;
		}
	}
	return m_stage == Stage::Done;
}

void BanOrder::makeKeys(SliceBudget &budget) {
	while (m_next < count()) {
		m_keys.push_back(m_collator.sortKey(m_bans.at(m_next++).userName));
		if (budget.spend()) {
			return;
		}
	}
	m_order.resize(static_cast< std::size_t >(count()));
	std::iota(m_order.begin(), m_order.end(), 0);
	m_next = 0;
	m_stage = Stage::Runs;
}

void BanOrder::sortRuns(SliceBudget &budget) {
	const auto lessThan = [this](int a, int b) { return less(a, b); };
	while (m_next < count()) {
		const int end = std::min(m_next + kRunLength, count());
		std::stable_sort(m_order.begin() + m_next, m_order.begin() + end, lessThan);
		const int length = end - m_next;
		m_next = end;
		if (budget.spend(length)) {
			return;
		}
	}
	m_merged.resize(m_order.size());
	m_next = 0;
	m_out = -1;
	m_width = kRunLength;
	m_stage = Stage::Merges;
}

void BanOrder::mergeRuns(SliceBudget &budget) {
	// One pass over the list joins each pair of neighbouring runs of `m_width` into one; a pair is
	// merged an element at a time, so that even the last, longest merge can stop and go on.
	while (m_width < count()) {
		const int middle = std::min(m_next + m_width, count());
		const int end = std::min(middle + m_width, count());
		if (m_out < m_next) {
			m_left = m_next;
			m_right = middle;
			m_out = m_next;
		}
		while (m_out < end) {
			// Ties take the earlier run first, which keeps the sort stable.
			const bool takeLeft =
			    m_right >= end || (m_left < middle && !less(m_order[idx(m_right)], m_order[idx(m_left)]));
			m_merged[idx(m_out++)] = m_order[idx(takeLeft ? m_left++ : m_right++)];
			if (budget.spend()) {
				return;
			}
		}
		m_next = end;
		m_out = -1;
		if (m_next == count()) {
			m_order.swap(m_merged);
			m_next = 0;
			m_width *= 2;
		}
	}
	m_merged = std::vector< int >();
	m_keys = std::vector< QCollatorSortKey >();
	m_sorted.reserve(m_bans.size());
	m_stage = Stage::Moves;
}

void BanOrder::moveBans(SliceBudget &budget) {
	while (m_next < count()) {
		m_sorted.append(std::move(m_bans[m_order[static_cast< std::size_t >(m_next++)]]));
		if (budget.spend()) {
			return;
		}
	}
	m_bans.swap(m_sorted);
	m_sorted = QVector< Ban >();
	m_order = std::vector< int >();
	m_stage = Stage::Done;
}

bool BanOrder::less(int a, int b) const {
	const int names = m_keys[static_cast< std::size_t >(a)].compare(m_keys[static_cast< std::size_t >(b)]);
	if (names != 0) {
		return names < 0;
	}
	return m_bans.at(a).address < m_bans.at(b).address;
}
