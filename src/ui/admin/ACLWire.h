#ifndef DRENOT_UI_ADMIN_ACLWIRE_H_
#define DRENOT_UI_ADMIN_ACLWIRE_H_

#include "model/ChanACL.h"
#include "model/Group.h"
#include "proto/Palvor.pb.h"

#include <cstdint>
#include <memory>

/// The access-control editor's records and the server's ACL message, in both directions, and the
/// two entries that carry a channel password. Plain functions of their arguments; any thread.
namespace ACLWire {

/// Traverse, Enter, Speak, Link channel, Whisper and Text message: what the password entry grants
/// and the deny entry for "all" refuses.
constexpr std::uint32_t kPasswordMask = 0x38E;
/// The same set without Traverse, as older password entries carry it.
constexpr std::uint32_t kPasswordMaskWithoutTraverse = 0x38C;
/// What the default entry allows: Traverse, Enter, Speak, Whisper, Text message and Listen.
constexpr std::uint32_t kDefaultAllow = 0xB0E;
/// What the default entry denies: every other permission.
constexpr std::uint32_t kDefaultDeny = 0x1F04F1;

/// The read-only first entry of every list: "all", here and in sub-channels, inherited.
std::unique_ptr< ChanACL > defaultEntry();
/// One received entry; null when its user id is not a registered id (above 2^31 - 1), which no
/// server hands out and the editor could not tell from its own temporary ids.
std::unique_ptr< ChanACL > entryFromWire(const PalvorProto::ACL_ChanACL &wire);
/// Whether OK sends the entry: an own entry for a group or a resolved user.
bool isSent(const ChanACL &entry);
void entryToWire(const ChanACL &entry, PalvorProto::ACL_ChanACL *wire);

/// One received group; member ids that are not registered ids are left out.
std::unique_ptr< EditorGroup > groupFromWire(const PalvorProto::ACL_ChanGroup &wire);
/// Whether OK sends the group: anything but an inherited group that changes nothing here.
bool isSent(const EditorGroup &group);
/// Name, flags and the resolved members (ids of 0 or greater); `inherited` and the inherited
/// members stay unset.
void groupToWire(const Group &group, PalvorProto::ACL_ChanGroup *wire);

bool isPasswordEntry(const ChanACL &entry);
bool isPasswordDenyEntry(const ChanACL &entry);
std::unique_ptr< ChanACL > newPasswordEntry(const QString &password);
std::unique_ptr< ChanACL > newPasswordDenyEntry();

} // namespace ACLWire

#endif
