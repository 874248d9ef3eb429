/*
 * Builds the version-check URL away from the GUI thread and then deletes the object. The
 * constructor copies the settings it needs and runs prepareRequest on the thread pool. The
 * watcher's finished signal calls performRequest on the GUI thread. The destructor waits for a job
 * still running, because the job writes m_requestUrl.
 */
#include "web/VersionCheck.h"

#include "core/OsInfo.h"
#include "core/Version.h"
#include "settings/GlobalState.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QUrlQuery>
#include <QtCore/QtDebug>

namespace {

/// The platform the version service is told about, "<system><Architecture>" ("LinuxX64").
QString platformName() {
	// Only the first letter is raised, so "x64" becomes "X64"; an empty architecture leaves only
	// the system name.
	QString architecture = architectureName(true);
	if (!architecture.isEmpty()) {
		architecture[0] = architecture.at(0).toUpper();
	}
	return osName() + architecture;
}

} // namespace

VersionCheck::VersionCheck(bool automatic, QObject *parent) : QObject(parent) {
	// The settings are copied here, on the GUI thread, so that the job never reads them while the
	// settings dialog may replace them.
	const Settings &settings = g_globalState->settings;
	const bool sendUsageStatistics = settings.send_usage_statistics;
	const QString language = settings.language;
	const QString executablePath = QCoreApplication::applicationFilePath();

	// Connected before setFuture, so a job that finishes at once still reaches performRequest.
	connect(&m_preparation, &QFutureWatcher< void >::finished, this, &VersionCheck::performRequest);
	m_preparation.setFuture(QtConcurrent::run([this, automatic, sendUsageStatistics, language, executablePath]() {
		// Runs on a pool thread; the destructor's wait keeps this object alive while the job
		// writes into it.
		m_requestUrl = prepareRequest(automatic, sendUsageStatistics, language, executablePath);
	}));
}

VersionCheck::~VersionCheck() {
	m_preparation.waitForFinished();
}

QUrl VersionCheck::prepareRequest(bool automatic, bool sendUsageStatistics, const QString &language,
                                  const QString &executablePath) {
	QUrl url;
	url.setPath(QStringLiteral("/v1/version-check"));

	QList< QPair< QString, QString > > items;
	items << qMakePair(QStringLiteral("ver"),
	                   QString::fromLatin1(QUrl::toPercentEncoding(QLatin1String(kReleaseVersion))));
	items << qMakePair(QStringLiteral("os"), platformName());
	if (!sendUsageStatistics) {
		items << qMakePair(QStringLiteral("nousage"), QStringLiteral("1"));
	}
	if (automatic) {
		items << qMakePair(QStringLiteral("auto"), QStringLiteral("1"));
	}
	// An empty language setting falls back to the system locale's name, such as "de_DE".
	items << qMakePair(QStringLiteral("locale"), language.isEmpty() ? QLocale::system().name() : language);

	QFile executable(executablePath);
	if (!executable.open(QIODevice::ReadOnly)) {
		qWarning("VersionCheck: Failed to open binary");
	} else {
		// The whole executable is read into memory to hash it.
		const QByteArray contents = executable.readAll();
		// An empty read adds no "sha1" item, just as a file that cannot be opened does not.
		if (contents.isEmpty()) {
			qWarning("VersionCheck: suspiciously small binary");
		} else {
			items << qMakePair(
			    QStringLiteral("sha1"),
			    QString::fromLatin1(QCryptographicHash::hash(contents, QCryptographicHash::Sha1).toHex()));
		}
	}

	QUrlQuery query;
	query.setQueryItems(items);
	url.setQuery(query);
	return url;
}

// The preparation has finished when this runs, so deleting the object waits on nothing.
void VersionCheck::performRequest() {
	// The request is deliberately never sent.
	deleteLater();
}

#include "moc_VersionCheck.cpp"
