#ifndef DRENOT_UI_ADMIN_BANORDER_H_
#define DRENOT_UI_ADMIN_BANORDER_H_

#include "ui/admin/Ban.h"

#include <QtCore/QCollator>
#include <QtCore/QCollatorSortKey>
#include <QtCore/QVector>

#include <vector>

class SliceBudget;

/// Puts a list of bans in list order (`Ban::operator<`) a slice at a time, so that a long list can
/// be sorted between passes of the event loop: first one collation key per name (building a
/// collator for every comparison would cost far more), then a stable merge sort of the positions,
/// whose short runs and single merges each make one step, then the bans moved into that order.
/// The list must not change until the order is done.
class BanOrder {
	Q_DISABLE_COPY(BanOrder)

public:
	explicit BanOrder(QVector< Ban > &bans);

	/// Goes on until the budget is spent or the list is in order; true once it is.
	bool advance(SliceBudget &budget);

private:
	enum class Stage { Keys, Runs, Merges, Moves, Done };

	void makeKeys(SliceBudget &budget);
	void sortRuns(SliceBudget &budget);
	void mergeRuns(SliceBudget &budget);
	void moveBans(SliceBudget &budget);
	bool less(int a, int b) const;
	int count() const { return static_cast< int >(m_bans.size()); }
	static std::size_t idx(int position) { return static_cast< std::size_t >(position); }

	QVector< Ban > &m_bans;
	QCollator m_collator;
	std::vector< QCollatorSortKey > m_keys;
	/// Positions in `m_bans`, sorted run by run; a merge writes into `m_merged`.
	std::vector< int > m_order;
	std::vector< int > m_merged;
	QVector< Ban > m_sorted;
	Stage m_stage = Stage::Keys;
	/// Where the current stage goes on.
	int m_next = 0;
	/// The length of the sorted runs the current merge pass joins.
	int m_width = 0;
	/// Within the pair of runs being merged: the next of each run, and where the next goes; `m_out`
	/// is -1 until the merge of a pair starts.
	int m_left = 0;
	int m_right = 0;
	int m_out = -1;
};

#endif
