/*
 * Enters the group into its channel's groups map when constructed and takes it out when destroyed.
 */
#include "model/Group.h"

#include "model/Channel.h"

Group::Group(Channel *owner, const QString &groupName) : channel(owner), name(groupName) {
	if (channel) {
		if (channel->groups.contains(name)) {
			// Cleared so that the destructor never touches the map entry of the group already
			// holding this name.
			channel = nullptr;
		} else {
			channel->groups.insert(name, this);
		}
	}
}

Group::~Group() {
	if (channel && channel->groups.value(name) == this) {
		channel->groups.remove(name);
	}
}
