#ifndef DRENOT_UI_MAIN_SERVERMESSAGEWARNINGS_H_
#define DRENOT_UI_MAIN_SERVERMESSAGEWARNINGS_H_

/// Developer-log warnings about control messages that name a session the client does not know or
/// arrive before the own session is known. The server decides how often these come, so each kind is
/// logged about once a second, with a count of those left out, whichever handler meets it.
namespace ServerMessageWarnings {

/// A message names a user who is not on the server.
void unknownVictim(unsigned int session);
/// A message needs the own user, who is not known (yet); ownSession is the session id held.
void outsideSession(unsigned int ownSession);

} // namespace ServerMessageWarnings

#endif
