#ifndef DRENOT_UI_MAIN_ACCESSIBILITY_H_
#define DRENOT_UI_MAIN_ACCESSIBILITY_H_

#include <QtCore/QString>

class Channel;
class ClientUser;

/// The texts a screen reader says for the rows of the user tree.
namespace Accessibility {

/// The user's name as a screen reader says it: the local user, a friend, or a user by nickname or name.
QString userToText(const ClientUser *user);
/// The user's states (muted, deafened, recording, priority speaker, comment, registered and so on).
QString userToDescription(const ClientUser *user);
QString channelToText(const Channel *channel);
/// The channel's states (the local user's channel, accessible or not, pinned or filtered, description).
QString channelToDescription(const Channel *channel);

} // namespace Accessibility

#endif
