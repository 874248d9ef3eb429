/*
 * Computes the position a dragged channel is sent with when it is dropped among sibling rows,
 * judging only by the rows' ids, positions and names. `planChannelDrop` first narrows the rows to
 * the span from the first to the last channel row. It then picks a case from the drop spot: onto a
 * user row, before the first channel, after the last one, or between two neighbours. The helpers
 * each build a `ChannelDropPlan`, and every candidate position goes through `at`, so a position
 * outside 32 bits becomes Overflow instead of wrapping.
 */
#include "model/ChannelDropPosition.h"

#include <cstdlib>
#include <limits>

namespace {

/// Room left above the last channel for shifting everything by 40.
constexpr std::int64_t ShiftLimit = std::numeric_limits< std::int32_t >::max() - 40;

bool sortsAfter(const QString &a, const QString &b) {
	return QString::localeAwareCompare(a, b) > 0;
}

const DropSibling *channelAt(const QList< DropSibling > &siblings, int row) {
	if (row < 0 || row >= siblings.size() || !siblings.at(row).isChannel) {
		return nullptr;
	}
	return &siblings.at(row);
}

ChannelDropPlan nothing() {
	return ChannelDropPlan{};
}

ChannelDropPlan overflow() {
	ChannelDropPlan plan;
	plan.outcome = ChannelDropPlan::Outcome::Overflow;
	return plan;
}

// Candidates are computed in 64 bits and narrowed only after this range check, so, for example, a
// last position of 2147483640 plus 20 yields Overflow.
ChannelDropPlan at(std::int64_t position) {
	if (position < std::numeric_limits< std::int32_t >::min() ||
	    position > std::numeric_limits< std::int32_t >::max()) {
		return overflow();
	}
	ChannelDropPlan plan;
	plan.outcome = ChannelDropPlan::Outcome::Send;
	plan.position = static_cast< std::int32_t >(position);
	return plan;
}

/// The dragged channel goes before the first channel: at its position when that already sorts it
/// first, else 20 before it.
ChannelDropPlan beforeFirst(const DropSibling *first, const DropSibling &dragged) {
	if (!first) {
		return nothing();
	}
	// When the first channel is the dragged one, or already sorts after it by name, sharing its
	// position is enough to come first: with the first at 100 named "b" and the dragged named "a",
	// the plan is 100.
	if (first->id == dragged.id || sortsAfter(first->name, dragged.name)) {
		return first->position == dragged.position ? nothing() : at(first->position);
	}
	return at(std::int64_t(first->position) - 20);
}

/// The dragged channel goes after the last channel: at its position when that already sorts it
/// last, else 20 after it.
ChannelDropPlan afterLast(const DropSibling *last, const DropSibling &dragged) {
	if (!last) {
		return nothing();
	}
	if (last->id == dragged.id || sortsAfter(dragged.name, last->name)) {
		return last->position == dragged.position ? nothing() : at(last->position);
	}
	return at(std::int64_t(last->position) + 20);
}

ChannelDropPlan between(const QList< DropSibling > &siblings, const DropSibling &dragged, int row, int last) {
	const DropSibling *above = channelAt(siblings, row - 1);
	const DropSibling *below = channelAt(siblings, row);
	if (!above || !below) {
		// Channels do not form one block here; there is no neighbour pair to go between.
		return nothing();
	}
	const std::int64_t abovePos = above->position;
	const std::int64_t belowPos = below->position;
	// Equal neighbour positions with the dragged name sorting between theirs: taking that same
	// position places it between them by name.
	if (abovePos == belowPos && sortsAfter(below->name, dragged.name) && sortsAfter(dragged.name, above->name)) {
		return at(abovePos);
	}
	if (belowPos > abovePos && sortsAfter(below->name, dragged.name)) {
		return at(belowPos);
	}
	if (belowPos > abovePos && sortsAfter(dragged.name, above->name)) {
		return at(abovePos);
	}
	if (above->id == dragged.id || below->id == dragged.id) {
		return nothing();
	}
	// With above at 20 and below at 60 the gap is 40, so the plan is 20 + 20 = 40.
	const std::int64_t gap = std::llabs(belowPos) - std::llabs(abovePos);
	if (gap > 1) {
		return at(abovePos + gap / 2);
	}

	// No room between the two: move everything from the row below down by 40.
	const DropSibling *lastChannel = channelAt(siblings, last);
	if (lastChannel && lastChannel->position > ShiftLimit) {
		return overflow();
	}
	ChannelDropPlan plan = at(abovePos + 20);
	if (plan.outcome != ChannelDropPlan::Outcome::Send) {
		return plan;
	}
	// The dragged channel is skipped, since its own new position is carried in `position`.
	for (int i = row; i <= last; ++i) {
		const DropSibling *sibling = channelAt(siblings, i);
		if (!sibling || sibling->id == dragged.id) {
			continue;
		}
		if (sibling->position > ShiftLimit) {
			return overflow();
		}
		plan.shifts.append(qMakePair(sibling->id, static_cast< std::int32_t >(sibling->position + 40)));
	}
	return plan;
}

} // namespace

ChannelDropPlan planChannelDrop(const QList< DropSibling > &siblings, const DropSibling &dragged,
                                const ChannelDropSpot &spot, bool usersBeforeChannels) {
	const int n = siblings.size();
	int first = 0;
	int last = n - 1;
	// Trims user and listener rows from both ends so that `first` and `last` index channel rows;
	// with no channel row, `channelAt` later yields null and the plan is Nothing.
	if (last > 0) {
		while (first < last && !siblings.at(first).isChannel) {
			++first;
		}
		while (last > 0 && !siblings.at(last).isChannel) {
			--last;
		}
	}

	if (!spot.parentValid) {
		return at(0);
	}
	if (spot.onRow) {
		if (!spot.parentIsUser || last <= 0) {
			return at(0);
		}
		// A drop onto a user row puts the channel at the end of the channel block that borders the
		// user rows.
		return usersBeforeChannels ? beforeFirst(channelAt(siblings, first), dragged)
		                           : afterLast(channelAt(siblings, last), dragged);
	}
	if (last <= 0) {
		return at(0);
	}
	if (spot.row <= first) {
		return beforeFirst(channelAt(siblings, first), dragged);
	}
	if (spot.row > last) {
		return afterLast(channelAt(siblings, last), dragged);
	}
	return between(siblings, dragged, spot.row, last);
}
