#ifndef DRENOT_MODEL_GROUP_H_
#define DRENOT_MODEL_GROUP_H_

#include <QtCore/QSet>
#include <QtCore/QString>

class Channel;

/// An access-control group of a channel: a name and three sets of registered user ids. The
/// client makes groups only for the access-control editor, without an owning channel; a group made
/// with a channel is entered into its `groups` under its name and deleted with it. A plain record,
/// never copied: each one is owned by exactly one list or map. GUI thread only.
class Group {
public:
	/// With a channel, entered into its `groups` (replacing no other: a name already taken there
	/// keeps its group, and this one stays unowned).
	Group(Channel *channel, const QString &name);
	/// Leaves the owning channel's `groups`.
	~Group();
	Group(const Group &) = delete;
	Group &operator=(const Group &) = delete;

	/// The channel the group belongs to; null for every group the editor makes.
	Channel *channel;
	QString name;
	/// Members of the same-named group of the parent channel are members here too, unless excluded.
	bool inherit = true;
	/// Sub-channels may inherit the group.
	bool inheritable = true;
	/// Users made members by this channel; the editor also keeps temporary ids (-3 and below) of
	/// names the server has not resolved yet here.
	QSet< int > addedMembers;
	/// Inherited members excluded by this channel; temporary ids as in `addedMembers`.
	QSet< int > removedMembers;
	/// Members this channel receives from its parents, as the server reports them; shown, never sent.
	QSet< int > inheritedMembers;
};

/// A group as the access-control editor holds it: with whether it is defined in a parent channel
/// and only shown here by inheritance.
class EditorGroup : public Group {
public:
	explicit EditorGroup(const QString &name) : Group(nullptr, name) {}

	bool inherited = false;
};

#endif
