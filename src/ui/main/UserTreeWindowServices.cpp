/*
 * Answers the user tree model's requests for the main window. Questions and errors become
 * plain-text message boxes parented to the window, rich text is checked by the log, and
 * screen-reader texts come from the accessibility helpers, given the own session from global state
 * where they need it.
 */
#include "ui/main/UserTreeWindowServices.h"

#include "platform/MessageBox.h"
#include "settings/GlobalState.h"
#include "ui/log/Log.h"
#include "ui/widgets/Accessibility.h"

#include <QtWidgets/QWidget>

namespace {

// Shows text as plain text under the program's name, with the window as parent, and returns the
// button pressed.
QMessageBox::StandardButton showBox(QWidget *window, QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons) {
	MessageBoxSpec box;
	box.icon = icon;
	box.title = QStringLiteral("Drenot");
	box.text = text;
	box.textFormat = Qt::PlainText;
	box.buttons = buttons;
	box.parent = window;
	return MessageBox::show(box);
}

} // namespace

bool UserTreeWindowServices::askYesNo(const QString &text) {
	// Any result other than Yes counts as no.
	return showBox(m_window, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void UserTreeWindowServices::showCritical(const QString &text) {
	showBox(m_window, QMessageBox::Critical, text, QMessageBox::Ok);
}

QString UserTreeWindowServices::validHtml(const QString &html) const {
	return Log::validHtml(html);
}

namespace {
/// The own session while connected, else 0.
unsigned int localSession() {
	// Without global state this gives 0, which the accessibility texts take as having no own user.
	return g_globalState ? g_globalState->sessionId.load() : 0;
}
} // namespace

QString UserTreeWindowServices::userToText(const ClientUser *user) const {
	// Needs the session to say "This is you" for the local user.
	return Accessibility::userToText(user, localSession());
}

QString UserTreeWindowServices::userToDescription(const ClientUser *user) const {
	return Accessibility::userToDescription(user);
}

QString UserTreeWindowServices::channelToText(const Channel *channel) const {
	return Accessibility::channelToText(channel);
}

QString UserTreeWindowServices::channelToDescription(const Channel *channel) const {
	// Needs the session to name the local user's own channel.
	return Accessibility::channelToDescription(channel, localSession());
}

QFont UserTreeWindowServices::windowFont() const {
	return m_window->font();
}
