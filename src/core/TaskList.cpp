/*
 * Creates a shell link that relaunches the executable with a "palvor" URL for one server, and adds
 * it to the recent documents behind the taskbar jump list. Nothing happens unless
 * isWindows7OrLater is set, or when no link can be created.
 */
#include "core/TaskList.h"

#include "core/OsInfo.h"
#include "core/Version.h"
#include "platform/ShellIntegration.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtCore/QtDebug>

namespace TaskList {

void addToRecentList(const QString &name, const QString &user, const QString &host, int port) {
	if (!isWindows7OrLater) {
		return;
	}
	std::unique_ptr< ShellLink > link = ShellLink::create();
	if (!link) {
		return;
	}

	QUrl url;
	url.setScheme(QStringLiteral("palvor"));
	url.setUserName(user);
	url.setHost(host);
	url.setPort(port);
	QUrlQuery query;
	query.addQueryItem(QStringLiteral("title"), name);
	query.addQueryItem(QStringLiteral("version"), QLatin1String(kLinkVersion));
	url.setQuery(query);

	link->setPath(QCoreApplication::applicationFilePath());
	// Passes the URL as one fully encoded Latin-1 argument, so the server name in the query is
	// percent-encoded.
	link->setArguments(QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded)));

	// Failing to set the title or to commit the properties ends the process.
	if (!link->setTitleProperty(name)) {
		qFatal("TaskList: Failed to set title");
	}
	if (!link->commitProperties()) {
		qFatal("TaskList: Failed commit");
	}
	SHAddToRecentDocs(*link);
}

} // namespace TaskList
