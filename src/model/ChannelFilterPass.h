#ifndef DRENOT_MODEL_CHANNELFILTERPASS_H_
#define DRENOT_MODEL_CHANNELFILTERPASS_H_

#include "model/Channel.h"

#include <QtCore/QHash>

/// The channel filter's decision (`Channel::isFiltered`) for a channel and everything below it,
/// taken in one walk over that subtree: what a channel's subtree holds is gathered from its
/// children's answers, and whether an ancestor is marked `Hide` is handed down from its parent's.
/// Deciding each channel of a chain of n channels on its own would walk n²/2 channels.
///
/// GUI thread; the tree must not change while the pass is in use.
class ChannelFilterPass {
public:
	ChannelFilterPass(const Channel *top, const Channel::FilterRules &rules);

	/// Whether the tree hides the channel's row; a channel outside the subtree is decided alone.
	bool isFiltered(const Channel *channel) const;

private:
	Channel::FilterRules m_rules;
	/// Every channel of the subtree and whether it is hidden; empty while filtering is off.
	QHash< const Channel *, bool > m_decided;
};

#endif
