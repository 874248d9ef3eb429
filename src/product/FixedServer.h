#ifndef DRENOT_PRODUCT_FIXEDSERVER_H_
#define DRENOT_PRODUCT_FIXEDSERVER_H_

#include "ui/main/FixedServerHooks.h"

#include <QtCore/QString>

class MainWindow;
class QWidget;

namespace Drenot {

/// Logs text (plain) in the message log as information; nothing while the log does not exist.
void logInformation(const QString &text);

/// Logs how the connection is tried again: by itself in a few seconds (automatic) or by the
/// user with the connect button.
void logRetryHint(bool automatic);

/// Logs that the built-in server could not be reached, then the retry hint.
void reportServerUnreachable(bool automatic);

/// Answers a Reject of the built-in server in plain words: a box for a version or certificate
/// problem, the welcome dialog for a refused name, a password prompt for a refused password.
/// matched becomes false for the types left to the main window's own rule (full server, none,
/// others). With ok and matched true, userName and password hold the details to retry with.
bool handleReject(QWidget *parent, int rejectType, const QString &reason, bool retryServer, QString &userName,
                  QString &password, bool &matched);

/// While the build carries a built-in server: renames the connect action and adds the
/// change-name action ("qaDrenotChangeName", owned by the window) that the Server menu shows.
void setupMainWindowActions(MainWindow &window);

/// The product layer's answers that the main window asks for while a built-in server is used.
class FixedServerAnswers : public FixedServerHooks {
public:
	bool runWelcome(QWidget *parent, bool changeName, const QString &message) override;
	bool handleReject(QWidget *parent, int rejectType, const QString &reason, bool retryServer, QString &userName,
	                  QString &password, bool &matched) override;
	void reportServerUnreachable(bool automatic) override;
};

} // namespace Drenot

#endif
