/*
 * Turns the built-in server's refusals and lost connections into bilingual log lines, warning
 * boxes and prompts, and renames and adds actions on the main window. handleReject maps the
 * received reject number to one reaction: the name and password prompts write the retry name and
 * password back through reference parameters, while the full-server and unknown cases clear
 * matched so the caller applies its own rule. FixedServerAnswers only forwards the main window's
 * hook calls to these free functions, and every log line passes through logInformation, which does
 * nothing until the global state and its log exist.
 */
#include "product/FixedServer.h"

#include "branding/Branding.h"
#include "net/ServerHandler.h"
#include "product/Updater.h"
#include "product/WelcomeDialog.h"
#include "settings/DefaultServer.h"
#include "settings/GlobalState.h"
#include "ui/log/Log.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowForm.h"
#include "ui/widgets/ModalDialog.h"

#include <QtWidgets/QAction>

namespace Drenot {

namespace {

// Numbering starts at 1, so WrongVersion is 1 and NoCertificate 7; handleReject compares the raw
// int against these values, so inserting or reordering names changes which reaction a number gets.
enum RejectType {
	WrongVersion = 1,
	InvalidUsername,
	WrongUserPassword,
	WrongServerPassword,
	UsernameInUse,
	ServerFull,
	NoCertificate
};

/// Logs text and shows it in a warning box with one OK button and no default button.
void warnAndStop(QWidget *parent, const QString &text) {
	logInformation(text);
	UpdateCheck::showMessage(parent, QMessageBox::Warning, text);
}

/// The welcome dialog in change-name mode with the refusal as its error; on confirmation the
/// details of the retry.
bool askForAnotherName(QWidget *parent, const QString &text, QString &userName, QString &password) {
	// Cancelling logs the hint to click Connect and returns false, so no retry happens.
	if (!WelcomeDialog::run(parent, true, text)) {
		logRetryHint(false);
		return false;
	}
	// The retry name is read back from the settings rather than from the dialog, and the password
	// comes from fixedServerPassword().
	userName = g_globalState->settings.username;
	password = fixedServerPassword();
	return true;
}

/// Asks for the server password; a confirmed non-empty answer is used for the rest of the run.
bool askForServerPassword(QWidget *parent, QString &userName, QString &password) {
	const QString label =
	    bilingual(QStringLiteral("Sunucu şifreyi kabul etmedi. Drenot'in en güncel sürümünü kullandığından emin ol."),
	              QStringLiteral("The server did not accept the password. Please make sure you are using the latest "
	                             "version of Drenot.")) +
	    QStringLiteral("\n\n") +
	    bilingual(QStringLiteral("Şifreyi biliyorsan buraya yazabilirsin:"),
	              QStringLiteral("If you know the password, you can type it here:"));
	QString typed;
	const bool accepted =
	    askForText(parent, bilingual(QStringLiteral("Şifre kabul edilmedi"), QStringLiteral("Password not accepted")),
	               label, QLineEdit::Password, typed, bilingual(QStringLiteral("Bağlan"), QStringLiteral("Connect")),
	               bilingual(QStringLiteral("Vazgeç"), QStringLiteral("Cancel")));
	// Cancel and an empty answer both stop here, so an earlier typed password stays stored.
	if (!accepted || typed.isEmpty()) {
		logRetryHint(false);
		return false;
	}
	// Stored before returning, so later connections in this run reuse the typed password.
	typedServerPassword() = typed;
	password = typed;
	userName = g_globalState->settings.username;
	return true;
}

/// The change-name action: a new name (or push-to-talk key) from the welcome dialog; reconnects
/// unless only the key changed while connected.
void changeName(MainWindow &window) {
	const QString before = g_globalState->settings.username;
	// Run with an empty message, so the dialog shows no refusal.
	if (!WelcomeDialog::run(&window, true, QString())) {
		return;
	}
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	// Comparing with the name saved before the dialog tells a name change from a key-only change;
	// with no handler or a stopped one, every confirmation reconnects.
	if (!handler || !handler->isRunning() || g_globalState->settings.username != before) {
		window.connectToFixedServer();
	}
}

} // namespace

void logInformation(const QString &text) {
	if (!g_globalState || !g_globalState->log) {
		return;
	}
	// Escaping makes characters such as < and & show literally instead of being read as markup.
	Log::log(Log::Information, text.toHtmlEscaped());
}

void logRetryHint(bool automatic) {
	logInformation(automatic ? bilingual(QStringLiteral("Drenot birkaç saniye içinde kendiliğinden tekrar deneyecek."),
	                                     QStringLiteral("Drenot will try again by itself in a few seconds."))
	                         : bilingual(QStringLiteral("Tekrar denemek için “Bağlan” düğmesine tıkla."),
	                                     QStringLiteral("Click \"Connect\" to try again.")));
}

void reportServerUnreachable(bool automatic) {
	logInformation(bilingual(QStringLiteral("Drenot sunucusuna ulaşılamadı ya da bağlantı koptu. Lütfen internet "
	                                        "bağlantını kontrol et."),
	                         QStringLiteral("Could not reach the Drenot server, or the connection was lost. Please "
	                                        "check your internet connection.")));
	logRetryHint(automatic);
}

bool handleReject(QWidget *parent, int rejectType, const QString &reason, bool retryServer, QString &userName,
                  QString &password, bool &matched) {
	matched = true;
	// Read once here; only the full-server and unknown cases use it, to choose which retry hint to
	// log.
	const bool reconnectByItself = g_globalState->settings.reconnect_automatically;
	switch (rejectType) {
	case WrongVersion:
		warnAndStop(parent, bilingual(QStringLiteral("Drenot'in bu sürümü sunucuyla çalışmıyor. Lütfen en güncel "
		                                             "sürümü kur."),
		                              QStringLiteral("This version of Drenot does not work with the server. Please "
		                                             "install the latest version.")));
		return false;
	case InvalidUsername:
		return askForAnotherName(parent,
		                         bilingual(QStringLiteral("Sunucu bu adı kabul etmedi. Lütfen başka bir ad dene."),
		                                   QStringLiteral("The server did not accept this name. Please try another "
		                                                  "one.")),
		                         userName, password);
	case WrongUserPassword:
		return askForAnotherName(
		    parent,
		    bilingual(QStringLiteral("Bu ad sunucuda başka birine kayıtlı. Lütfen başka bir ad seç."),
		              QStringLiteral("This name belongs to someone else on the server. Please "
		                             "pick another one.")),
		    userName, password);
	case WrongServerPassword:
		return askForServerPassword(parent, userName, password);
	case UsernameInUse:
		return askForAnotherName(
		    parent,
		    bilingual(QStringLiteral("Bu adı şu anda başka biri kullanıyor. Lütfen başka bir ad seç."),
		              QStringLiteral("Someone is already using this name. Please pick another "
		                             "one.")),
		    userName, password);
	case ServerFull:
		// Left to the caller: the note is logged only when a retry is wanted and a reason came,
		// e.g. retryServer true with an empty reason logs nothing.
		matched = false;
		if (retryServer && !reason.isEmpty()) {
			logInformation(
			    bilingual(QStringLiteral("Sunucu şu anda dolu."), QStringLiteral("The server is full right now.")));
			logRetryHint(reconnectByItself);
		}
		return false;
	case NoCertificate:
		warnAndStop(parent, bilingual(QStringLiteral("Sunucu bağlantıyı kabul etmedi. Lütfen sunucunun sahibine haber "
		                                             "ver."),
		                              QStringLiteral("The server did not accept the connection. Please let the server "
		                                             "owner know.")));
		return false;
	default:
		// Covers 0 and every number outside 1 to 7; with a retry wanted and a reason given, it
		// logs the unreachable message.
		matched = false;
		if (retryServer && !reason.isEmpty()) {
			reportServerUnreachable(reconnectByItself);
		}
		return false;
	}
}

void setupMainWindowActions(MainWindow &window) {
	// Without a built-in server the window keeps its usual connect action and gets no change-name
	// action.
	if (!hasFixedServer()) {
		return;
	}
	const QString connectTip = bilingual(QStringLiteral("Drenot sunucusuna (yeniden) bağlan"),
	                                     QStringLiteral("Connect (again) to the Drenot server"));
	window.qaServerConnect->setText(bilingual(QStringLiteral("&Bağlan"), QStringLiteral("&Connect")));
	window.qaServerConnect->setToolTip(connectTip);
	window.qaServerConnect->setStatusTip(connectTip);
	window.qaServerConnect->setWhatsThis(connectTip);

	// Parented to the window, which deletes it.
	auto *action =
	    new QAction(bilingual(QStringLiteral("Adımı &değiştir…"), QStringLiteral("Change my &name...")), &window);
	action->setObjectName(QStringLiteral("qaDrenotChangeName"));
	action->setToolTip(bilingual(QStringLiteral("Diğerlerinin gördüğü adını ve konuşma tuşunu değiştir"),
	                             QStringLiteral("Change the name the others see, and your push-to-talk key")));
	MainWindow *target = &window;
	// Using the window as context drops the connection when the window is destroyed, so the
	// captured pointer is not used afterwards.
	QObject::connect(action, &QAction::triggered, &window, [target] { changeName(*target); });
}

bool FixedServerAnswers::runWelcome(QWidget *parent, bool changeName, const QString &message) {
	return WelcomeDialog::run(parent, changeName, message);
}

bool FixedServerAnswers::handleReject(QWidget *parent, int rejectType, const QString &reason, bool retryServer,
                                      QString &userName, QString &password, bool &matched) {
	// The namespace qualification is needed: inside the member, the unqualified name would find
	// this member again and recurse.
	return Drenot::handleReject(parent, rejectType, reason, retryServer, userName, password, matched);
}

void FixedServerAnswers::reportServerUnreachable(bool automatic) {
	Drenot::reportServerUnreachable(automatic);
}

} // namespace Drenot
