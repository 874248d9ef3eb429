/*
 * Builds what a fresh instance needs to come back where this run stopped, and starts that
 * instance. restartUrl gives the server address, restartArguments wraps it with this run's
 * options, and launch starts the executable detached, or tells the user it could not.
 */
#include "app/Restart.h"

#include "platform/MessageBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

namespace Restart {

QUrl restartUrl(const QString &host, quint16 port, const QString &userName) {
	QUrl url;
	url.setScheme(QStringLiteral("palvor"));
	url.setHost(host);
	if (port != 64738) {
		url.setPort(port);
	}
	url.setUserName(userName);
	return url;
}

QStringList restartArguments(const StartupOptions &options, const QString &jackClientName, const QUrl &url) {
	QStringList arguments;
	if (options.allowMultiple) {
		arguments << QStringLiteral("--multiple");
	}
	if (options.noIdentity) {
		arguments << QStringLiteral("--noidentity");
	}
	if (options.customJackName) {
		// Option and value stay two arguments, so a name with blanks arrives whole.
		arguments << QStringLiteral("--jackname") << jackClientName;
	}
	// The URL always comes last, after the options, and is left out when there was no connection.
	if (!url.isEmpty()) {
		arguments << QString::fromUtf8(url.toEncoded());
	}
	return arguments;
}

int launch(const QString &executable, const QStringList &arguments) {
	qWarning("Triggering restart of Drenot with arguments: %s", qUtf8Printable(arguments.join(QLatin1Char(' '))));
	// Detached, so the new process keeps running after this one exits; the 0 or 1 returned becomes
	// this process's exit code.
	if (QProcess::startDetached(executable, arguments)) {
		return 0;
	}
	MessageBoxSpec box;
	box.icon = QMessageBox::Warning;
	box.title = QCoreApplication::translate("QApplication", "Failed to restart palvor");
	box.text =
	    QCoreApplication::translate("QApplication", "Palvor failed to restart itself. Please restart it manually.");
	MessageBox::show(box);
	return 1;
}

} // namespace Restart
