/*
 * Each function keeps its own function-local static RateLimitedWarning, so the two kinds are
 * limited apart from each other; the session is cast to int for the %d format.
 */
#include "ui/main/ServerMessageWarnings.h"

#include "core/RateLimitedWarning.h"

namespace ServerMessageWarnings {

void unknownVictim(unsigned int session) {
	static RateLimitedWarning warning;
	warning.warn("MainWindow: Message for nonexistent victim %d.", static_cast< int >(session));
}

void outsideSession(unsigned int ownSession) {
	static RateLimitedWarning warning;
	warning.warn("MainWindow: Received message outside of session (sid %d).", static_cast< int >(ownSession));
}

} // namespace ServerMessageWarnings
