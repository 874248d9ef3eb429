#include "model/ChannelFilterPass.h"

#include <vector>

namespace {

/// One channel of the walk and what is known of it so far.
struct Node {
	const Channel *channel;
	/// Index of the parent's node; -1 for the top.
	int parent;
	/// The channel or an ancestor is marked `Hide`.
	bool hiddenAbove = false;
	/// Found in the channel's subtree (the channel included).
	bool holdsLocal = false;
	bool holdsPin = false;
	bool holdsUsers = false;
};

} // namespace

ChannelFilterPass::ChannelFilterPass(const Channel *top, const Channel::FilterRules &rules) : m_rules(rules) {
	if (!rules.filterActive || !top) {
		return;
	}
	// Breadth first without recursion: every parent stands before its children.
	std::vector< Node > nodes{{top, -1}};
	for (std::size_t i = 0; i < nodes.size(); ++i) {
		for (const Channel *child : nodes[i].channel->children) {
			nodes.push_back({child, static_cast< int >(i)});
		}
	}

	for (const Channel *above = top; above && !nodes.front().hiddenAbove; above = above->parent) {
		nodes.front().hiddenAbove = above->filterMode == ChannelFilterMode::Hide;
	}
	for (Node &node : nodes) {
		if (node.parent >= 0) {
			node.hiddenAbove = nodes[static_cast< std::size_t >(node.parent)].hiddenAbove ||
			                   node.channel->filterMode == ChannelFilterMode::Hide;
		}
		node.holdsLocal = node.channel == rules.localChannel;
		node.holdsPin = node.channel->filterMode == ChannelFilterMode::Pin;
		node.holdsUsers = !node.channel->users.isEmpty();
	}
	// Children before parents: each subtree's findings reach its parent once they are complete.
	for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
		if (it->parent >= 0) {
			Node &parent = nodes[static_cast< std::size_t >(it->parent)];
			parent.holdsLocal = parent.holdsLocal || it->holdsLocal;
			parent.holdsPin = parent.holdsPin || it->holdsPin;
			parent.holdsUsers = parent.holdsUsers || it->holdsUsers;
		}
	}

	m_decided.reserve(static_cast< int >(nodes.size()));
	for (const Node &node : nodes) {
		// The local user's channel and its ancestors always show, and so does a subtree with a
		// pinned channel.
		bool hidden = false;
		if (!node.holdsLocal && !node.holdsPin) {
			hidden = node.hiddenAbove || (rules.hidesEmptyChannels && !node.holdsUsers);
		}
		m_decided.insert(node.channel, hidden);
	}
}

bool ChannelFilterPass::isFiltered(const Channel *channel) const {
	if (!m_rules.filterActive || !channel) {
		return false;
	}
	const auto it = m_decided.constFind(channel);
	if (it != m_decided.constEnd()) {
		return it.value();
	}
	return ChannelFilterPass(channel, m_rules).isFiltered(channel);
}
