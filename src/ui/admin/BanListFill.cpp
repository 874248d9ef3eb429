#include "ui/admin/BanListFill.h"

#include "core/SliceBudget.h"

BanListFill::BanListFill(PalvorProto::BanList &&msg) {
	m_msg.Swap(&msg);
	m_bans.reserve(m_msg.bans_size());
}

BanListFill::~BanListFill() = default;

bool BanListFill::advance(SliceBudget &budget) {
	while (m_next < m_msg.bans_size()) {
		// Each entry read is swapped for an empty one, so that its texts are freed slice by slice
		// instead of all at once with the list.
		PalvorProto::BanList_BanEntry entry;
		entry.Swap(m_msg.mutable_bans(m_next++));
		Ban ban = Ban::fromEntry(entry);
		if (ban.isValid()) {
			m_bans.append(std::move(ban));
		} else {
			m_unreadable.push_back(std::move(entry));
		}
		if (budget.spend()) {
			return false;
		}
	}
	if (!m_order) {
		m_order = std::make_unique< BanOrder >(m_bans);
	}
	return m_order->advance(budget);
}
