/*
 * Answers the input gate's question from systemd-logind: allowed() looks the session up anew on
 * each call, the session monitor's descriptor tells the reader when to ask again, and refresh()
 * clears it.
 */
#include "platform/LoginSession.h"

#include <systemd/sd-login.h>

#include <cstdlib>
#include <unistd.h>

namespace {

/// The session this process belongs to, else the user's graphical session; null when none.
char *ownSession() {
	// Both lookups hand back malloc'd strings, which allowed() frees.
	char *session = nullptr;
	if (sd_pid_get_session(0, &session) >= 0 && session) {
		return session;
	}
	if (sd_uid_get_display(getuid(), &session) >= 0 && session) {
		return session;
	}
	return nullptr;
}

bool loginManagerRuns() {
	return ::access("/run/systemd/seats/", F_OK) == 0;
}

} // namespace

LoginSessionGate::LoginSessionGate() {
	// On failure the monitor stays null, so fd() reports -1 and no change is ever signalled.
	if (sd_login_monitor_new("session", &m_monitor) < 0) {
		m_monitor = nullptr;
	}
}

LoginSessionGate::~LoginSessionGate() {
	if (m_monitor) {
		sd_login_monitor_unref(m_monitor);
	}
}

bool LoginSessionGate::allowed() {
	char *session = ownSession();
	if (!session) {
		return !loginManagerRuns();
	}
	char *seat = nullptr;
	const bool seated = sd_session_get_seat(session, &seat) >= 0 && seat;
	const bool active = sd_session_is_active(session) > 0;
	std::free(seat);
	std::free(session);
	return seated && active;
}

int LoginSessionGate::fd() const {
	return m_monitor ? sd_login_monitor_get_fd(m_monitor) : -1;
}

void LoginSessionGate::refresh() {
	if (m_monitor) {
		sd_login_monitor_flush(m_monitor);
	}
}
