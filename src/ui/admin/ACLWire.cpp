/*
 * Converts between the editor's ChanACL and EditorGroup records and the server's ACL messages. It
 * also recognises and builds the two entries that carry a channel password. Incoming ids above the
 * int32 range are dropped, and outgoing member ids below zero are left out. Both password entries
 * apply to this channel only and belong to it: one grants the password mask to the "#"-prefixed
 * group, the other denies that mask to "all".
 */
#include "ui/admin/ACLWire.h"

#include <algorithm>
#include <limits>

namespace ACLWire {

namespace {

// Ids from 0 up to 2^31 - 1 fit in an int without turning negative.
bool isRegisteredId(std::uint32_t id) {
	return id <= static_cast< std::uint32_t >(std::numeric_limits< std::int32_t >::max());
}

template < typename Ids > void takeIds(const Ids &ids, QSet< int > &set) {
	for (const std::uint32_t id : ids) {
		if (isRegisteredId(id)) {
			set.insert(static_cast< int >(id));
		}
	}
}

// Members are sent in ascending id order. Ids below zero are skipped because the wire field is
// unsigned.
template < typename Add > void putIds(const QSet< int > &set, Add add) {
	QList< int > ids = set.values();
	std::sort(ids.begin(), ids.end());
	for (const int id : qAsConst(ids)) {
		if (id >= 0) {
			add(static_cast< std::uint32_t >(id));
		}
	}
}

// The entry applies to this channel only, not to sub-channels. It is not inherited and is keyed by
// group rather than by user.
std::unique_ptr< ChanACL > thisChannelEntry(const QString &group, std::uint32_t allow, std::uint32_t deny) {
	auto entry = std::make_unique< ChanACL >();
	entry->applyHere = true;
	entry->applySubs = false;
	entry->inherited = false;
	entry->userId = -1;
	entry->group = group;
	entry->allow = allow;
	entry->deny = deny;
	return entry;
}

// Either mask counts, so older entries that lack Traverse are still recognised.
bool isPasswordMask(std::uint32_t mask) {
	return mask == kPasswordMask || mask == kPasswordMaskWithoutTraverse;
}

} // namespace

std::unique_ptr< ChanACL > defaultEntry() {
	auto entry = std::make_unique< ChanACL >();
	entry->applyHere = true;
	entry->applySubs = true;
	entry->inherited = true;
	entry->userId = -1;
	entry->group = QStringLiteral("all");
	entry->allow = kDefaultAllow;
	entry->deny = kDefaultDeny;
	return entry;
}

std::unique_ptr< ChanACL > entryFromWire(const PalvorProto::ACL_ChanACL &wire) {
	if (wire.has_user_id() && !isRegisteredId(wire.user_id())) {
		return nullptr;
	}
	auto entry = std::make_unique< ChanACL >();
	entry->applyHere = wire.apply_here();
	entry->applySubs = wire.apply_subs();
	entry->inherited = wire.inherited();
	// An entry keyed by user leaves its group empty. An entry keyed by group gets user id -1.
	if (wire.has_user_id()) {
		entry->userId = static_cast< std::int32_t >(wire.user_id());
	} else {
		entry->userId = -1;
		entry->group = QString::fromStdString(wire.group());
	}
	entry->allow = wire.grant();
	entry->deny = wire.deny();
	return entry;
}

bool isSent(const ChanACL &entry) {
	// User id -1 marks a group entry. Inherited entries and any entry with an id below -1 are not
	// sent.
	return !entry.inherited && entry.userId >= -1;
}

void entryToWire(const ChanACL &entry, PalvorProto::ACL_ChanACL *wire) {
	wire->set_apply_here(entry.applyHere);
	wire->set_apply_subs(entry.applySubs);
	// The wire carries either a user id or a group, never both. The inherited flag is not written.
	if (entry.userId >= 0) {
		wire->set_user_id(static_cast< std::uint32_t >(entry.userId));
	} else {
		wire->set_group(entry.group.toStdString());
	}
	wire->set_grant(entry.allow);
	wire->set_deny(entry.deny);
}

std::unique_ptr< EditorGroup > groupFromWire(const PalvorProto::ACL_ChanGroup &wire) {
	auto group = std::make_unique< EditorGroup >(QString::fromStdString(wire.name()));
	group->inherited = wire.inherited();
	group->inherit = wire.inherit();
	group->inheritable = wire.inheritable();
	takeIds(wire.add(), group->addedMembers);
	takeIds(wire.remove(), group->removedMembers);
	takeIds(wire.inherited_members(), group->inheritedMembers);
	return group;
}

bool isSent(const EditorGroup &group) {
	// For example, an inherited group that inherits, is inheritable and adds or removes no one
	// returns false.
	return !(group.inherited && group.inherit && group.inheritable && group.addedMembers.isEmpty() &&
	         group.removedMembers.isEmpty());
}

void groupToWire(const Group &group, PalvorProto::ACL_ChanGroup *wire) {
	wire->set_name(group.name.toStdString());
	wire->set_inherit(group.inherit);
	wire->set_inheritable(group.inheritable);
	putIds(group.addedMembers, [wire](std::uint32_t id) { wire->add_add(id); });
	putIds(group.removedMembers, [wire](std::uint32_t id) { wire->add_remove(id); });
}

bool isPasswordEntry(const ChanACL &entry) {
	// Matches an entry for "#" plus a password that applies here and is not inherited. It must
	// allow a password mask that includes Enter and deny nothing.
	return entry.group.startsWith(QLatin1Char('#')) && entry.applyHere && !entry.inherited &&
	       (entry.allow & ChanACL::Enter) && isPasswordMask(entry.allow) && entry.deny == 0;
}

bool isPasswordDenyEntry(const ChanACL &entry) {
	return entry.group == QLatin1String("all") && !entry.inherited && entry.applyHere && entry.allow == 0 &&
	       isPasswordMask(entry.deny);
}

std::unique_ptr< ChanACL > newPasswordEntry(const QString &password) {
	// Pairs with newPasswordDenyEntry: this entry lets the password group in, and the other
	// refuses the same permissions to everyone.
	return thisChannelEntry(QLatin1Char('#') + password, kPasswordMask, 0);
}

std::unique_ptr< ChanACL > newPasswordDenyEntry() {
	return thisChannelEntry(QStringLiteral("all"), 0, kPasswordMask);
}

} // namespace ACLWire
