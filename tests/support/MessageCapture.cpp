/*
 * The constructor installs the static handler and keeps the one it replaced; the destructor
 * restores that one. While installed, each message's text goes to the capture in s_active, and
 * nowhere else once s_active is null.
 */
#include "MessageCapture.h"

MessageCapture *MessageCapture::s_active = nullptr;

MessageCapture::MessageCapture() : m_previous(qInstallMessageHandler(&MessageCapture::handler)) {
	s_active = this;
}

MessageCapture::~MessageCapture() {
	s_active = nullptr;
	qInstallMessageHandler(m_previous);
}

void MessageCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message) {
	if (s_active) {
		s_active->m_lines.append(message);
	}
}

bool MessageCapture::contains(const QString &prefix) const {
	return indexOf(prefix) >= 0;
}

int MessageCapture::indexOf(const QString &prefix) const {
	for (int i = 0; i < m_lines.size(); ++i) {
		if (m_lines.at(i).startsWith(prefix)) {
			return i;
		}
	}
	return -1;
}
