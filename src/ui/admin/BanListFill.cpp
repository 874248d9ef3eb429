#include "ui/admin/BanListFill.h"

#include "core/SliceBudget.h"

BanListFill::BanListFill(const PalvorProto::BanList &msg) : m_msg(msg) {
	m_bans.reserve(m_msg.bans_size());
}

BanListFill::~BanListFill() = default;

bool BanListFill::advance(SliceBudget &budget) {
	while (m_next < m_msg.bans_size()) {
		const PalvorProto::BanList_BanEntry &entry = m_msg.bans(m_next++);
		Ban ban = Ban::fromEntry(entry);
		if (ban.isValid()) {
			m_bans.append(std::move(ban));
		} else {
			m_unreadable.push_back(entry);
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
