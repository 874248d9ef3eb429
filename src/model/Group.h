#ifndef DRENOT_MODEL_GROUP_H_
#define DRENOT_MODEL_GROUP_H_

#include <QtCore/QSet>
#include <QtCore/QString>

class Channel;

/// An access-control group of a channel: a name and three sets of registered
/// user ids. The client makes groups only for the access-control editor, without an owning
/// channel; a group made with a channel is entered into its `groups` under its name and deleted
/// with it. GUI thread only.
class Group {
public:
	/// With a channel, entered into its `groups` (replacing no other: a name already taken there
	/// keeps its group, and this one stays unowned).
	Group(Channel *channel, const QString &name);
	/// Leaves the owning channel's `groups`.
	~Group();
	Group(const Group &) = delete;
	Group &operator=(const Group &) = delete;

	/// The channel the group belongs to; null in this client.
	Channel *channel;
	QString name;
	/// Whether the group takes the members of the same-named group of the parent channel.
	bool inherit = true;
	/// Whether sub-channels may inherit the group.
	bool inheritable = true;
	/// Members added here.
	QSet< int > add;
	/// Inherited members removed here.
	QSet< int > remove;
	/// Temporary members (sessions given the group for a while).
	QSet< int > temporary;
};

#endif
