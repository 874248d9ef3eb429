#ifndef DRENOT_MODEL_CHANNELDROPPOSITION_H_
#define DRENOT_MODEL_CHANNELDROPPOSITION_H_

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

/// One child row of the channel a dragged channel lands in: a channel (with its id, position and
/// name) or a user or listener row.
struct DropSibling {
	bool isChannel = false;
	int id = 0;
	std::int32_t position = 0;
	QString name;
};

/// Where a dropped channel goes among its new siblings.
struct ChannelDropPlan {
	enum class Outcome {
		/// Send the shifts, then the dragged channel with `position`.
		Send,
		/// The channel already stands there: send nothing, the drop counts as handled.
		Nothing,
		/// No position fits in the signed 32-bit range: send nothing, tell the user.
		Overflow,
	};
	Outcome outcome = Outcome::Nothing;
	/// Within the signed 32-bit range when the outcome is Send.
	std::int32_t position = 0;
	/// Siblings moved down to make room (channel id, new position), in row order.
	QList< QPair< int, std::int32_t > > shifts;
};

/// Where the drop landed, as the model framework reports it.
struct ChannelDropSpot {
	/// The drop has a parent row at all (else it landed below the tree).
	bool parentValid = false;
	/// The parent row is a user or listener row (the siblings are then those of that row).
	bool parentIsUser = false;
	/// The drop landed on the parent row itself.
	bool onRow = false;
	/// Otherwise the child row before which it landed.
	int row = -1;
};

/// The new position of the dragged channel among siblings (in display order), dropped at spot.
/// Positions step by 20 around the neighbours and halve a gap between them; when there is no gap,
/// the later siblings move down by 40. All arithmetic is done in 64 bits, so extreme positions
/// end in Overflow, never in a wrapped value. Names compare locale-aware, as the channel order does.
ChannelDropPlan planChannelDrop(const QList< DropSibling > &siblings, const DropSibling &dragged,
                                const ChannelDropSpot &spot, bool usersBeforeChannels);

#endif
