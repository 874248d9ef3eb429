#ifndef DRENOT_MODEL_CHANACL_H_
#define DRENOT_MODEL_CHANACL_H_

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>

class Channel;

/// One access-control entry, and the permission bits with their names and explanations
///.
///
/// The client makes entries only for the access-control editor, without an owning channel; such an
/// entry belongs to the editor's own list. An entry made with a channel is appended to the
/// channel's `acl` and deleted with it. Entries are used on the GUI thread only; the static
/// functions may be called on any thread.
class ChanACL : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(ChanACL)

public:
	/// One bit per permission; a permission set is a uint32 holding several of them. Bits 0x1000 to
	/// 0x8000 and those above 0x100000 carry no permission.
	enum Perm : std::uint32_t {
		None = 0x0,
		WriteACL = 0x1,
		Traverse = 0x2,
		Enter = 0x4,
		Speak = 0x8,
		MuteDeafen = 0x10,
		Move = 0x20,
		MakeChannel = 0x40,
		LinkChannel = 0x80,
		Whisper = 0x100,
		TextMessage = 0x200,
		MakeTemporary = 0x400,
		Listen = 0x800,
		Kick = 0x10000,
		Ban = 0x20000,
		RegisterUser = 0x40000,
		RegisterSelf = 0x80000,
		ResetUserContent = 0x100000,
		/// Every bit above: what a channel's cached `permissions` hold while a permission query for
		/// it is pending.
		All = 0x1F0FFF
	};

	/// The initial entry: applies here and in sub-channels, not inherited, for a group (user id -1)
	/// with an empty name, granting and denying nothing. With a channel, appended to its `acl`.
	explicit ChanACL(Channel *channel = nullptr);
	/// Leaves the owning channel's `acl`.
	~ChanACL() override;

	/// The translated display name of one permission of the table; empty for any other value,
	/// combinations of bits and `All` included.
	static QString permName(Perm perm);
	/// The translated explanation of one permission of the table; empty for any other value.
	static QString whatsThis(Perm perm);
	/// Whether the cached permission set grants perm: `WriteACL` implies every other permission, so
	/// perm counts as held when permissions AND (perm OR WriteACL) is not 0.
	static bool isHeld(std::uint32_t permissions, Perm perm);

	/// The channel the entry belongs to; null in this client.
	Channel *channel;
	bool applyHere = true;
	bool applySubs = true;
	/// The entry comes from a parent channel.
	bool inherited = false;
	/// Registered user id the entry is for; -1 = the entry is for `group`.
	std::int32_t userId = -1;
	QString group;
	/// Permission bits granted.
	std::uint32_t allow = 0;
	/// Permission bits denied.
	std::uint32_t deny = 0;
};

#endif
