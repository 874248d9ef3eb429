/*
 * Implements the access-control entry's tie to its owning channel and the per-permission lookups:
 * translated names, translated explanations, and whether a permission set grants a permission. An
 * entry made with a channel appends itself to that channel's acl on construction and removes
 * itself on destruction.
 */
#include "model/ChanACL.h"

#include "model/Channel.h"

// The QObject parent stays null; the entry's lifetime follows the channel's acl list or its other
// holder, not Qt's object tree.
ChanACL::ChanACL(Channel *owner) : QObject(nullptr), channel(owner) {
	if (channel) {
		// No duplicate check is needed, since each construction appends exactly one new pointer.
		channel->acl << this;
	}
}

ChanACL::~ChanACL() {
	// Channel::destroy deletes a copy of acl and clears the list only afterwards, so removeAll
	// here edits the live list, not the one being iterated.
	if (channel) {
		channel->acl.removeAll(this);
	}
}

// Each case returns its own tr() string, so translators see one entry per permission. The switch
// names every enumerator without a default, so a compiler switch warning points at a newly added
// permission left out here.
QString ChanACL::permName(Perm perm) {
	switch (perm) {
	case None:
		return tr("None");
	case WriteACL:
		return tr("Write ACL");
	case Traverse:
		return tr("Traverse");
	case Enter:
		return tr("Enter");
	case Speak:
		return tr("Speak");
	case MuteDeafen:
		return tr("Mute/Deafen");
	case Move:
		return tr("Move");
	case MakeChannel:
		return tr("Make channel");
	case LinkChannel:
		return tr("Link channel");
	case Whisper:
		return tr("Whisper");
	case TextMessage:
		return tr("Text message");
	case MakeTemporary:
		return tr("Make temporary");
	case Listen:
		return tr("Listen");
	case Kick:
		return tr("Kick");
	case Ban:
		return tr("Ban");
	case RegisterUser:
		return tr("Register User");
	case RegisterSelf:
		return tr("Register Self");
	case ResetUserContent:
		return tr("Reset User Content");
	case All:
		break;
	}
	return QString();
}

// Has the same shape as permName, so both need a case for any permission added to Perm.
QString ChanACL::whatsThis(Perm perm) {
	switch (perm) {
	case None:
		return tr("This represents no privileges.");
	case WriteACL:
		return tr("This represents total access to the channel, including the ability to change group and ACL "
		          "information. This privilege implies all other privileges.");
	case Traverse:
		return tr("This represents the permission to traverse the channel. If a user is denied this privilege, he "
		          "will be unable to access this channel and any sub-channels in any way, regardless of other "
		          "permissions in the sub-channels.");
	case Enter:
		return tr("This represents the permission to join the channel. If you have a hierarchical channel "
		          "structure, you might want to give everyone Traverse, but restrict Enter in the root of your "
		          "hierarchy.");
	case Speak:
		return tr("This represents the permission to speak in a channel. Users without this privilege will be "
		          "suppressed by the server (seen as muted), and will be unable to speak until they are unmuted by "
		          "someone with the appropriate privileges.");
	case MuteDeafen:
		return tr("This represents the permission to mute and deafen other users. Once muted, a user will stay "
		          "muted until he is unmuted by another privileged user or reconnects to the server.");
	case Move:
		return tr("This represents the permission to move a user to another channel or kick him from the server. "
		          "To actually move the user, either the moving user must have Move privileges in the destination "
		          "channel, or the user must normally be allowed to enter the channel. Users with this privilege "
		          "can move users into channels the target user normally wouldn't have permission to enter.");
	case MakeChannel:
		return tr("This represents the permission to make sub-channels. The user making the sub-channel will be "
		          "added to the admin group of the sub-channel.");
	case LinkChannel:
		return tr("This represents the permission to link channels. Users in linked channels hear each other, as "
		          "long as the speaking user has the <i>speak</i> privilege in the channel of the listener. You need "
		          "the link privilege in both channels to create a link, but just in either channel to remove it.");
	case Whisper:
		return tr("This represents the permission to whisper to this channel from the outside. This works exactly "
		          "like the <i>speak</i> privilege, but applies to packets spoken with the Whisper key held down. "
		          "This may be used to broadcast to a hierarchy of channels without linking.");
	case TextMessage:
		return tr("This represents the permission to write text messages to other users in this channel.");
	case MakeTemporary:
		return tr("This represents the permission to make a temporary subchannel. The user making the sub-channel "
		          "will be added to the admin group of the sub-channel. Temporary channels are not stored and "
		          "disappear when the last user leaves.");
	case Listen:
		return tr("This represents the permission to use the listen-feature allowing to listen to a channel without "
		          "being in it.");
	case Kick:
		return tr("This represents the permission to forcibly remove users from the server.");
	case Ban:
		return tr("This represents the permission to permanently remove users from the server.");
	case RegisterUser:
		return tr("This represents the permission to register and unregister users on the server.");
	case RegisterSelf:
		return tr("This represents the permission to register oneself on the server.");
	case ResetUserContent:
		return tr("This represents the permission to reset the comment or avatar of a user.");
	case All:
		break;
	}
	return QString();
}

// Example: with permissions 0x9 (WriteACL and Speak) and perm Enter, the mask is 0x5 and 0x9 AND
// 0x5 is 0x1, so Enter is held. With permissions 0x8 alone, Speak gives 0x8 AND 0x9 = 0x8 and is
// held, while Enter gives 0x8 AND 0x5 = 0 and is not. For None the mask is just WriteACL. A cached
// All holds every bit, so every permission counts as held while a query is pending.
bool ChanACL::isHeld(std::uint32_t permissions, Perm perm) {
	return (permissions & (static_cast< std::uint32_t >(perm) | WriteACL)) != 0;
}

#include "moc_ChanACL.cpp"
