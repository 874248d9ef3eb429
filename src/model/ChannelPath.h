#ifndef DRENOT_MODEL_CHANNELPATH_H_
#define DRENOT_MODEL_CHANNELPATH_H_

#include <QtCore/QString>

class Channel;

/// Where a channel path of a link ("/Games/Quiet corner") leads.
struct ChannelPathMatch {
	/// The deepest channel reached; the start when no level matched.
	Channel *channel = nullptr;
	/// At least one level matched.
	bool found = false;
};

/// Walks down from start along the path's names, separated by "/" and compared without regard to
/// case; each level takes the first child, in child order, whose name matches. Empty names are
/// skipped. A name that matches no child is joined with the next one by "/", so that a channel
/// whose name holds a "/" is found across several parts. The walk ends at the deepest channel
/// reached.
///
/// Linear in the path's length and in the names of the children of the channels passed: the path
/// comes from outside (a link) and may be long. GUI thread.
ChannelPathMatch findChannelByPath(Channel *start, const QString &path);

#endif
