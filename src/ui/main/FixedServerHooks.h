#ifndef DRENOT_UI_MAIN_FIXEDSERVERHOOKS_H_
#define DRENOT_UI_MAIN_FIXEDSERVERHOOKS_H_

#include <QtCore/QString>

class QWidget;

/// What the main window asks the product layer while the build carries a built-in server. The
/// product layer sits above the main window, so it registers an implementation at start-up
/// (MainWindow::setFixedServerHooks); without one the main window behaves as if every answer was
/// "cancelled" or "not mine".
class FixedServerHooks {
public:
	virtual ~FixedServerHooks() = default;

	/// Runs the welcome dialog (first run, or change name with a message to show); true when
	/// the user confirmed it and the settings now hold the new name.
	virtual bool runWelcome(QWidget *parent, bool changeName, const QString &message) = 0;
	/// Answers a refusal by the built-in server. matched false: not one the product layer answers.
	/// ok and matched true: userName and password hold the details for an immediate retry.
	virtual bool handleReject(QWidget *parent, int rejectType, const QString &reason, bool retryServer,
	                          QString &userName, QString &password, bool &matched) = 0;
	/// Logs that the built-in server could not be reached, with the hint how it is retried.
	virtual void reportServerUnreachable(bool automatic) = 0;
};

#endif
