/*
 * Tests channel permissions and their texts: each Perm value's bit, display name and explanation
 * are compared with a reference table, All is checked to be the union of those bits, isHeld's
 * WriteACL rule is tried, and the defaults of new ACL entries and groups are fixed. A ModelTest
 * fixture supplies a channel to show that entries and groups created with an owner register in its
 * lists, leave them when deleted, and are destroyed with it.
 */
#include "ModelFixture.h"

#include "model/ChanACL.h"
#include "model/Group.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

/// The permissions' two tables, word for word: value, enumerator, display name, explanation.
struct PermissionRow {
	std::uint32_t value;
	ChanACL::Perm perm;
	const char *name;
	const char *whatsThis;
};

// Each row except None and All is a single bit; bits 0x1000 to 0x8000 are unused, so Kick starts
// at 0x10000. All has no name or explanation.
const PermissionRow kPermissions[] = {
    {0x0U, ChanACL::None, "None", "This represents no privileges."},
    {0x1U, ChanACL::WriteACL, "Write ACL",
     "This represents total access to the channel, including the ability to change group and ACL information. This "
     "privilege implies all other privileges."},
    {0x2U, ChanACL::Traverse, "Traverse",
     "This represents the permission to traverse the channel. If a user is denied this privilege, he will be unable to "
     "access this channel and any sub-channels in any way, regardless of other permissions in the sub-channels."},
    {0x4U, ChanACL::Enter, "Enter",
     "This represents the permission to join the channel. If you have a hierarchical channel structure, you might want "
     "to give everyone Traverse, but restrict Enter in the root of your hierarchy."},
    {0x8U, ChanACL::Speak, "Speak",
     "This represents the permission to speak in a channel. Users without this privilege will be suppressed by the "
     "server (seen as muted), and will be unable to speak until they are unmuted by someone with the appropriate "
     "privileges."},
    {0x10U, ChanACL::MuteDeafen, "Mute/Deafen",
     "This represents the permission to mute and deafen other users. Once muted, a user will stay muted until he is "
     "unmuted by another privileged user or reconnects to the server."},
    {0x20U, ChanACL::Move, "Move",
     "This represents the permission to move a user to another channel or kick him from the server. To actually move "
     "the user, either the moving user must have Move privileges in the destination channel, or the user must normally "
     "be allowed to enter the channel. Users with this privilege can move users into channels the target user normally "
     "wouldn't have permission to enter."},
    {0x40U, ChanACL::MakeChannel, "Make channel",
     "This represents the permission to make sub-channels. The user making the sub-channel will be added to the admin "
     "group of the sub-channel."},
    {0x80U, ChanACL::LinkChannel, "Link channel",
     "This represents the permission to link channels. Users in linked channels hear each other, as long as the "
     "speaking user has the <i>speak</i> privilege in the channel of the listener. You need the link privilege in both "
     "channels to create a link, but just in either channel to remove it."},
    {0x100U, ChanACL::Whisper, "Whisper",
     "This represents the permission to whisper to this channel from the outside. This works exactly like the "
     "<i>speak</i> privilege, but applies to packets spoken with the Whisper key held down. This may be used to "
     "broadcast to a hierarchy of channels without linking."},
    {0x200U, ChanACL::TextMessage, "Text message",
     "This represents the permission to write text messages to other users in this channel."},
    {0x400U, ChanACL::MakeTemporary, "Make temporary",
     "This represents the permission to make a temporary subchannel. The user making the sub-channel will be added to "
     "the admin group of the sub-channel. Temporary channels are not stored and disappear when the last user leaves."},
    {0x800U, ChanACL::Listen, "Listen",
     "This represents the permission to use the listen-feature allowing to listen to a channel without being in it."},
    {0x10000U, ChanACL::Kick, "Kick", "This represents the permission to forcibly remove users from the server."},
    {0x20000U, ChanACL::Ban, "Ban", "This represents the permission to permanently remove users from the server."},
    {0x40000U, ChanACL::RegisterUser, "Register User",
     "This represents the permission to register and unregister users on the server."},
    {0x80000U, ChanACL::RegisterSelf, "Register Self",
     "This represents the permission to register oneself on the server."},
    {0x100000U, ChanACL::ResetUserContent, "Reset User Content",
     "This represents the permission to reset the comment or avatar of a user."},
    {0x1F0FFFU, ChanACL::All, "", ""},
};

TEST(ChanACL, PermissionNamesAndExplanationsAreThePartsTexts) {
	for (const PermissionRow &row : kPermissions) {
		// The value is attached to any failure below, so the failing row can be told apart.
		SCOPED_TRACE(row.value);
		EXPECT_EQ(static_cast< std::uint32_t >(row.perm), row.value);
		EXPECT_EQ(ChanACL::permName(row.perm), QString::fromUtf8(row.name));
		EXPECT_EQ(ChanACL::whatsThis(row.perm), QString::fromUtf8(row.whatsThis));
	}
}

TEST(ChanACL, ValuesOutsideTheTableHaveNoNameAndNoExplanation) {
	EXPECT_EQ(ChanACL::permName(static_cast< ChanACL::Perm >(0x3)), QString());
	EXPECT_EQ(ChanACL::permName(static_cast< ChanACL::Perm >(0x1000)), QString());
	EXPECT_EQ(ChanACL::permName(ChanACL::All), QString());
	EXPECT_EQ(ChanACL::whatsThis(ChanACL::All), QString());
	EXPECT_EQ(ChanACL::whatsThis(static_cast< ChanACL::Perm >(0x3)), QString());

	// Every single bit that carries no permission: 0x1000 to 0x8000 and above 0x100000.
	for (int bit = 0; bit < 32; ++bit) {
		const std::uint32_t value = 1u << bit;
		// Bits inside All belong to named permissions and are covered by the table test.
		if ((value & ChanACL::All) != 0) {
			continue;
		}
		SCOPED_TRACE(value);
		EXPECT_TRUE(ChanACL::permName(static_cast< ChanACL::Perm >(value)).isEmpty());
		EXPECT_TRUE(ChanACL::whatsThis(static_cast< ChanACL::Perm >(value)).isEmpty());
	}
}

TEST(ChanACL, AllIsEveryBitOfTheTable) {
	std::uint32_t every = 0;
	for (const PermissionRow &row : kPermissions) {
		if (row.perm != ChanACL::All) {
			every |= row.value;
		}
	}
	// 0xFFF from the low twelve rows joined with 0x1F0000 from Kick to ResetUserContent gives
	// 0x1F0FFF.
	EXPECT_EQ(every, 0x1F0FFFu);
	EXPECT_EQ(static_cast< std::uint32_t >(ChanACL::All), every);
}

TEST(ChanACL, WriteAclImpliesEveryPermission) {
	// WriteACL counts as holding any permission, even Kick whose bit it lacks; otherwise all
	// requested bits must be set, and 0 holds nothing.
	EXPECT_TRUE(ChanACL::isHeld(ChanACL::WriteACL, ChanACL::Kick));
	EXPECT_TRUE(ChanACL::isHeld(ChanACL::Enter | ChanACL::Speak, ChanACL::Speak));
	EXPECT_FALSE(ChanACL::isHeld(ChanACL::Enter, ChanACL::Speak));
	EXPECT_FALSE(ChanACL::isHeld(0, ChanACL::Enter));
	EXPECT_TRUE(ChanACL::isHeld(ChanACL::All, ChanACL::ResetUserContent));
}

TEST(ChanACL, ANewEntryAppliesHereAndBelowForAGroupAndGrantsNothing) {
	// A null channel: the entry belongs to no channel and has no parent.
	ChanACL entry(nullptr);
	EXPECT_EQ(entry.channel, nullptr);
	EXPECT_EQ(entry.parent(), nullptr);
	EXPECT_TRUE(entry.applyHere);
	EXPECT_TRUE(entry.applySubs);
	EXPECT_FALSE(entry.inherited);
	// -1 marks no user, leaving the entry to apply to a group; the group name is still empty.
	EXPECT_EQ(entry.userId, -1);
	EXPECT_TRUE(entry.group.isEmpty());
	EXPECT_EQ(entry.allow, 0u);
	EXPECT_EQ(entry.deny, 0u);
}

class ChanACLOwnership : public ModelTest {};

TEST_F(ChanACLOwnership, EntriesAndGroupsOfAChannelGoWithIt) {
	Channel *owner = channel(40, "Owner");
	// Constructing with an owner appends the entry to owner->acl, and the group registers under
	// its name in owner->groups.
	auto *entry = new ChanACL(owner);
	auto *kept = new ChanACL(owner);
	auto *group = new Group(owner, QStringLiteral("admin"));
	ASSERT_EQ(owner->acl.size(), 2);
	ASSERT_EQ(owner->groups.value(QStringLiteral("admin")), group);

	// An entry or group deleted by its holder leaves the channel's lists.
	delete kept;
	EXPECT_EQ(owner->acl, QList< ChanACL * >{entry});

	// A second group of the same name stays unowned.
	Group unowned(owner, QStringLiteral("admin"));
	// The name is taken, so the second group keeps no channel and the map still holds one group.
	EXPECT_EQ(unowned.channel, nullptr);
	EXPECT_EQ(owner->groups.size(), 1);

	// The returned counter rises when entry is destroyed, showing Channel::destroy deletes the
	// entries it still owns.
	const std::shared_ptr< int > entryGone = watchDestruction(entry);
	Channel::destroy(owner);
	EXPECT_EQ(*entryGone, 1);
}

TEST(Group, AGroupWithoutChannelHasEmptySets) {
	Group group(nullptr, QStringLiteral("friends"));
	EXPECT_EQ(group.channel, nullptr);
	EXPECT_EQ(group.name, QStringLiteral("friends"));
	// inherit and inheritable start true, and each member set starts empty.
	EXPECT_TRUE(group.inherit);
	EXPECT_TRUE(group.inheritable);
	EXPECT_TRUE(group.addedMembers.isEmpty());
	EXPECT_TRUE(group.removedMembers.isEmpty());
	EXPECT_TRUE(group.inheritedMembers.isEmpty());
}

} // namespace
