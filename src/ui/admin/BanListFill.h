#ifndef DRENOT_UI_ADMIN_BANLISTFILL_H_
#define DRENOT_UI_ADMIN_BANLISTFILL_H_

#include "ui/admin/Ban.h"
#include "ui/admin/BanOrder.h"

#include <QtCore/QVector>

#include <memory>
#include <vector>

#include "proto/Palvor.pb.h"

class SliceBudget;

/// Turns a ban list received from the server into bans in list order a slice at a time: every
/// entry is read, the readable ones are put in order (`BanOrder`), the others are kept as they
/// came so that they can go back to the server unchanged.
class BanListFill {
	Q_DISABLE_COPY(BanListFill)

public:
	/// Takes the list over: the received message does not outlive its handler, and a copy of a long
	/// list would cost as much as reading it.
	explicit BanListFill(PalvorProto::BanList &&msg);
	~BanListFill();

	/// Goes on until the budget is spent or the bans are in order; true once they are.
	bool advance(SliceBudget &budget);

	/// The readable bans, in list order once `advance` said so.
	QVector< Ban > &bans() { return m_bans; }
	/// Entries an address that is not 16 bytes, an all-zero address or a mask outside 8 to 128
	/// made unreadable, in message order.
	std::vector< PalvorProto::BanList_BanEntry > &unreadable() { return m_unreadable; }

private:
	PalvorProto::BanList m_msg;
	int m_next = 0;
	QVector< Ban > m_bans;
	std::vector< PalvorProto::BanList_BanEntry > m_unreadable;
	std::unique_ptr< BanOrder > m_order;
};

#endif
