/*
 * Runs the plugin updater end to end against a local HTTPS server process that serves files and
 * redirects as listed in a routes file the tests rewrite. The fixture installs two copies of the
 * full test plugin, steers the update address each reports through its TestPluginLibrary record,
 * points TMPDIR at a private folder and captures console log lines through a forwarder. Each test
 * sets routes, reports addresses and scans and loads plugins before it builds the updater, since
 * the updater asks only running plugins. It then runs the check, polls the event loop for the
 * updater's signals, and compares installed file digests, captured log lines, plugin IDs after the
 * final rescan and the files left in the temporary folder.
 */
#include "PluginFixture.h"
#include "TempEnvironment.h"
#include "core/LogDispatch.h"
#include "plugins/PluginInstaller.h"
#include "plugins/PluginUpdater.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtNetwork/QSslConfiguration>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

/// Runs the event loop until predicate holds or 15 s have passed; returns the predicate.
bool waitUntil(const std::function< bool() > &predicate) {
	QElapsedTimer timer;
	timer.start();
	// Events are handled in slices of at most 20 ms so queued signals from network replies and
	// pool jobs get delivered; the 15000 ms bound keeps a test whose signal never comes from
	// hanging.
	while (!predicate() && timer.elapsed() < 15000) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
	}
	// The predicate is asked once more after the loop, so a condition that turned true in the last
	// slice still counts even when the time ran out.
	return predicate();
}

QByteArray fileDigest(const QString &path) {
	QFile file(path);
	// A file that cannot be opened fails the test here, and the digest is then taken of whatever
	// readAll returns for it.
	EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
	return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
}

/// The loopback HTTPS host of update_test_server.py; its test authority is trusted by this process
/// for as long as the host exists, with certificate verification left on.
class UpdateHost {
public:
	// Starts the server script with its folder and host name, then reads standard output until a
	// PORT line arrives, the process exits or 15 s pass; on any failure m_port stays 0, which
	// running() reports.
	UpdateHost() {
		// Server errors go to a file so they never mix with the PORT line read from standard
		// output.
		m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")));
		m_process.start(QStringLiteral(DRENOT_PYTHON),
		                {QStringLiteral(DRENOT_UPDATE_TEST_SERVER), m_dir.path(), QStringLiteral("localhost")});
		// Output may arrive in pieces, so it is gathered until both the PORT prefix and a line end
		// are present.
		QByteArray pending;
		QElapsedTimer timer;
		timer.start();
		while (m_port == 0 && timer.elapsed() < 15000 && m_process.state() != QProcess::NotRunning) {
			m_process.waitForReadyRead(100);
			pending += m_process.readAllStandardOutput();
			if (pending.startsWith("PORT ") && pending.contains('\n')) {
				// The number runs from after the five characters of "PORT " up to the newline: for
				// "PORT 8443\n" the newline is at index 9, so mid(5, 4) gives "8443"; a value that
				// does not parse gives 0 and the loop goes on.
				m_port = pending.mid(5, pending.indexOf('\n') - 5).toUShort();
			}
		}
		// The default SSL configuration is saved and replaced by one that also trusts the ca.pem
		// in the server's folder, so downloads keep verifying certificates; this happens even when
		// no port was read.
		m_saved = QSslConfiguration::defaultConfiguration();
		QSslConfiguration trusting = m_saved;
		trusting.addCaCertificates(m_dir.filePath(QStringLiteral("ca.pem")));
		QSslConfiguration::setDefaultConfiguration(trusting);
	}
	~UpdateHost() {
		// The saved configuration is put back before the server is stopped, and the wait for its
		// exit is bounded to 5 s.
		QSslConfiguration::setDefaultConfiguration(m_saved);
		m_process.kill();
		m_process.waitForFinished(5000);
	}

	bool running() const { return m_port != 0; }
	// Joins the https scheme, the localhost host, the port and the given path, which must begin
	// with a slash.
	QString url(const QString &path) const { return QStringLiteral("https://localhost:%1%2").arg(m_port).arg(path); }

	/// path to {"status", "location", "file"}.
	void setRoutes(const QJsonObject &routes) {
		// The routes go to a side file that is then renamed over routes.json, so routes.json only
		// ever appears complete; the old file is removed first because QFile::rename does not
		// replace an existing target.
		QFile file(m_dir.filePath(QStringLiteral("routes.json.new")));
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(QJsonDocument(routes).toJson());
		file.close();
		QFile::remove(m_dir.filePath(QStringLiteral("routes.json")));
		ASSERT_TRUE(file.rename(m_dir.filePath(QStringLiteral("routes.json"))));
	}

private:
	// Holds the routes, the server log and the CA file, and is removed after the process member is
	// destroyed, since members go in reverse order.
	QTemporaryDir m_dir;
	QProcess m_process;
	quint16 m_port = 0;
	QSslConfiguration m_saved;
};

// One list for the whole process, filled by captureLog; tests clear it before the step whose log
// they check.
QStringList &loggedLines() {
	static QStringList lines;
	return lines;
}

// Matches the forwarder signature LogDispatch takes; only the console text is kept.
void captureLog(LogDispatch::MsgType, const QString &console, const QString &, bool, const QString &, bool) {
	loggedLines() << console;
}

/// Two running copies of the test plugin ("one.so", "two.so") that report update addresses on the
/// test host, the updater over their manager, and a private TMPDIR.
class PluginUpdaterTest : public ::testing::Test {
protected:
	void SetUp() override {
		// A host that never reported its port fails every test of the fixture at once.
		ASSERT_TRUE(host.running()) << "the update test host did not start";
		// Every temporary file the updater creates lands below the fixture's own folder, where
		// tmpListing can find leftovers.
		tmp.set("TMPDIR", tmp.path(QStringLiteral("tmp")).toUtf8());
		QDir().mkpath(tmp.path(QStringLiteral("tmp")));
		tmp.set("DRENOT_TEST_PLUGIN_INSTALLER", "yes;yes;yes");
		tmp.set("DRENOT_TEST_MESSAGEBOX", "yes;yes;yes");
		loggedLines().clear();
		// Removed again in TearDown, so the shared list stops growing once the test ends.
		LogDispatch::setForwarder(&captureLog);
		// The same library under two names, each with its own record to steer.
		for (const char *name : {"one", "two"}) {
			const QString path = env.install(QStringLiteral("plugin_full"), QStringLiteral("%1.so").arg(name));
			libraries.push_back(std::make_unique< TestPluginLibrary >(path));
		}
		// A different test library stands as the new version, so its digest differs from the
		// installed copies, as the dialog test relies on.
		newVersion = testPluginPath(QStringLiteral("plugin_mandatory_only"));
	}
	void TearDown() override { LogDispatch::setForwarder(nullptr); }

	/// Sets the address the plugin at index reports, scans and starts both plugins.
	void report(std::size_t index, const QString &url) {
		// The bytes live in the fixture because the record keeps only a pointer to them; -1 has
		// the length measured to the NUL and false tells the wrapper the plugin keeps the string.
		// An empty QString gives an empty address.
		addresses[index] = url.toUtf8();
		libraries[index]->record().updateURL = {true, {addresses[index].constData(), -1, false}};
	}
	void startPlugins(bool startSecond = true) {
		env.manager().rescanPlugins();
		for (const auto &plugin : env.manager().getPlugins()) {
			// With startSecond false only one.so is loaded, so two.so is never asked for an
			// update.
			if (startSecond || QFileInfo(plugin->getFilePath()).fileName() == QLatin1String("one.so")) {
				ASSERT_TRUE(env.manager().loadPlugin(plugin->getID()));
			}
		}
	}
	/// Runs the query and, when it offers updates, downloads all of them; true when it offered any.
	bool queryAndUpdate(PluginUpdater &updater) {
		// The spies exist before the check starts, so no signal emitted during checkForUpdates is
		// missed.
		QSignalSpy available(&updater, &PluginUpdater::updatesAvailable);
		QSignalSpy interrupted(&updater, &PluginUpdater::updateInterrupted);
		updater.checkForUpdates();
		// A timeout, an interrupted query or a query that ended without offers all return false
		// without calling update.
		if (!waitUntil([&] { return available.count() > 0 || interrupted.count() > 0; }) || available.isEmpty()) {
			return false;
		}
		updater.update();
		// Downloads are over once the pending list is empty; a timeout here is only an
		// expectation, and true is still returned because updates were offered.
		EXPECT_TRUE(waitUntil([&] { return updater.pendingUpdates().isEmpty(); }));
		return true;
	}
	QString installed(const char *name) const { return PluginInstaller::getInstallDir() + QStringLiteral("/") + name; }
	/// The files below the temporary folder (the updater's private download folder may remain
	/// while it lives, but empty).
	QStringList tmpListing() const {
		// Hidden and system files are listed too, recursively, so a leftover download inside the
		// updater's subfolder counts while empty folders do not.
		QStringList files;
		QDirIterator it(tmp.path(QStringLiteral("tmp")), QDir::Files | QDir::Hidden | QDir::System,
		                QDirIterator::Subdirectories);
		while (it.hasNext()) {
			files << it.next();
		}
		return files;
	}
	/// Runs the query to its end with nothing offered; false when it offered something.
	bool queryOffersNothing() {
		// A fresh updater per query, destroyed on return.
		auto updater = std::make_unique< PluginUpdater >(env.manager());
		QSignalSpy available(updater.get(), &PluginUpdater::updatesAvailable);
		updater->checkForUpdates();
		// The query job ends on the pool; its signals reach the spy directly.
		QThreadPool::globalInstance()->waitForDone();
		// True only when the finished query emitted no updatesAvailable.
		return available.isEmpty();
	}

	// Declared first, so the server and its trusted authority exist before the environments and
	// plugins below and are destroyed after them.
	UpdateHost host;
	TempEnvironment tmp;
	PluginEnvironment env;
	std::vector< std::unique_ptr< TestPluginLibrary > > libraries;
	// Storage for the two address strings the records point at; see report.
	QByteArray addresses[2];
	QString newVersion;
};

// One plugin is reached through nine redirects and the other directly, and both are downloaded by
// a single update call.
TEST_F(PluginUpdaterTest, NineRedirectsAndASecondUpdateAtOnceAreBothInstalled) {
	QJsonObject routes;
	// Hop n points to ../n+1/one.so, which from /nine/n/one.so resolves to /nine/n+1/one.so; hop 8
	// reaches /nine/9/one.so, which serves the file.
	for (int hop = 0; hop < 9; ++hop) {
		// Relative targets, resolved against the address that was asked.
		routes.insert(QStringLiteral("/nine/%1/one.so").arg(hop),
		              QJsonObject{{"status", 302}, {"location", QStringLiteral("../%1/one.so").arg(hop + 1)}});
	}
	routes.insert(QStringLiteral("/nine/9/one.so"), QJsonObject{{"file", newVersion}});
	routes.insert(QStringLiteral("/direct/two.so"), QJsonObject{{"file", newVersion}});
	host.setRoutes(routes);
	report(0, host.url(QStringLiteral("/nine/0/one.so")));
	report(1, host.url(QStringLiteral("/direct/two.so")));
	startPlugins();

	// The IDs before the update, to show that the final rescan replaced every plugin object.
	QSet< palvor_plugin_id_t > oldIDs;
	for (const auto &plugin : env.manager().getPlugins()) {
		oldIDs.insert(plugin->getID());
	}
	PluginUpdater updater(env.manager());
	QSignalSpy finished(&updater, &PluginUpdater::updatingFinished);
	ASSERT_TRUE(queryAndUpdate(updater));

	EXPECT_EQ(fileDigest(installed("one.so")), fileDigest(newVersion));
	EXPECT_EQ(fileDigest(installed("two.so")), fileDigest(newVersion));
	EXPECT_TRUE(loggedLines().contains(QStringLiteral("Successfully updated plugin \"Test plugin\"")))
	    << loggedLines().join('\n').toStdString();
	// Both plugins report the same name, so two identical success lines stand for two updates.
	EXPECT_EQ(loggedLines().count(QStringLiteral("Successfully updated plugin \"Test plugin\"")), 2);
	// One finished signal for the whole batch, not one per plugin.
	EXPECT_EQ(finished.count(), 1);
	// One rescan at the end: both plugins are wrapped anew.
	ASSERT_EQ(env.manager().getPlugins().size(), 2);
	for (const auto &plugin : env.manager().getPlugins()) {
		EXPECT_FALSE(oldIDs.contains(plugin->getID()));
	}
	// No download is left behind in the temporary folder.
	EXPECT_EQ(tmpListing(), QStringList());
}

// One way a download can fail; routes builds the server routes from the host and the new version's
// path.
struct FailureCase {
	const char *label;
	/// Routes below "/case/".
	std::function< QJsonObject(const UpdateHost &, const QString &) > routes;
	/// A line the log must hold; empty when only a developer warning is written.
	QString logged;
};

TEST_F(PluginUpdaterTest, UpdatesThatCannotBeFetchedLeaveThePluginAsItWas) {
	const std::vector< FailureCase > cases = {
	    {"a tenth redirect",
	     [](const UpdateHost &, const QString &file) {
		     QJsonObject routes;
		     // Ten hops, 0 to 9, each to the next absolute path, so reaching /case/10/one.so needs
		     // a tenth redirect; the nine of the previous test were accepted.
		     for (int hop = 0; hop < 10; ++hop) {
			     routes.insert(
			         QStringLiteral("/case/%1/one.so").arg(hop),
			         QJsonObject{{"status", 301}, {"location", QStringLiteral("/case/%1/one.so").arg(hop + 1)}});
		     }
		     routes.insert(QStringLiteral("/case/10/one.so"), QJsonObject{{"file", file}});
		     return routes;
	     },
	     QStringLiteral("Update for plugin \"Test plugin\" failed due to too many redirects")},
	    {"a redirect to http",
	     [](const UpdateHost &host, const QString &) {
		     // The target keeps host, port and path but drops to http.
		     QString target = host.url(QStringLiteral("/plain/one.so"));
		     target.replace(QStringLiteral("https:"), QStringLiteral("http:"));
		     return QJsonObject{{"/case/0/one.so", QJsonObject{{"status", 302}, {"location", target}}}};
	     },
	     QStringLiteral("The update for plugin \"Test plugin\" was not downloaded: it was redirected to \"%1\", which "
	                    "does not use https")},
	    {"not found", [](const UpdateHost &, const QString &) { return QJsonObject(); },
	     QStringLiteral("Unable to download plugin update for \"Test plugin\" from \"%2\" (ContentNotFoundError)")},
	    {"an empty body",
	     [](const UpdateHost &, const QString &) {
		     return QJsonObject{{"/case/0/one.so", QJsonObject{{"status", 200}}}};
	     },
	     QString()},
	};
	// Every case must leave one.so with this digest.
	const QByteArray before = fileDigest(installed("one.so"));
	for (const FailureCase &c : cases) {
		SCOPED_TRACE(c.label);
		// The log is compared per case, so it starts empty each time.
		loggedLines().clear();
		host.setRoutes(c.routes(host, newVersion));
		// Only one.so reports an address; two.so reports an empty one and is not started anyway.
		report(0, host.url(QStringLiteral("/case/0/one.so")));
		report(1, QString());
		startPlugins(false);
		PluginUpdater updater(env.manager());
		QSignalSpy finished(&updater, &PluginUpdater::updatingFinished);
		// The query must still offer the update in every case: each failure shows only when the
		// file is fetched.
		ASSERT_TRUE(queryAndUpdate(updater));
		QString expected = c.logged;
		// %1 takes the http redirect target and %2 the asked address; each is filled only when the
		// expected line holds it, so the not-found line gets just the asked address.
		if (expected.contains(QLatin1String("%1"))) {
			expected = expected.arg(
			    host.url(QStringLiteral("/plain/one.so")).replace(QStringLiteral("https:"), QStringLiteral("http:")));
		}
		if (expected.contains(QLatin1String("%2"))) {
			expected = expected.arg(host.url(QStringLiteral("/case/0/one.so")));
		}
		// The captured log must be exactly the one expected line, or empty.
		EXPECT_EQ(loggedLines(), expected.isEmpty() ? QStringList() : QStringList{expected});
		// A failed download emits no finished signal.
		EXPECT_EQ(finished.count(), 0);
		EXPECT_EQ(fileDigest(installed("one.so")), before);
		// No partial download is left beside the two installed plugins.
		EXPECT_EQ(QDir(PluginInstaller::getInstallDir()).entryList(QDir::Files), QStringList({"one.so", "two.so"}));
		EXPECT_EQ(tmpListing(), QStringList());
	}
}

TEST_F(PluginUpdaterTest, APluginThatIsNotRunningIsNotAsked) {
	// Both plugins are scanned but never loaded, so the updater must not call hasUpdate on either.
	report(0, host.url(QStringLiteral("/never/one.so")));
	report(1, host.url(QStringLiteral("/never/two.so")));
	env.manager().rescanPlugins();
	EXPECT_TRUE(queryOffersNothing());
	for (const auto &library : libraries) {
		EXPECT_FALSE(library->calls().contains(QStringLiteral("hasUpdate")));
	}
}

TEST_F(PluginUpdaterTest, AddressesWithoutAFileNameOrHttpsAreNotOffered) {
	// Both plugins are asked, yet neither address is offered: one ends in a folder, the other uses
	// http.
	report(0, host.url(QStringLiteral("/folder/")));
	report(1, QStringLiteral("http://localhost/two.so"));
	startPlugins();
	EXPECT_TRUE(queryOffersNothing());
	EXPECT_TRUE(libraries[0]->calls().contains(QStringLiteral("hasUpdate")));
	EXPECT_TRUE(libraries[1]->calls().contains(QStringLiteral("hasUpdate")));
}

TEST_F(PluginUpdaterTest, TheDialogListsUpdatesByNameAndDownloadsOnlyTheChosenOnes) {
	// Held in an array because the records keep pointers to these bytes; one.so becomes beta and
	// two.so Alpha, so sorting by name reverses the install order.
	QByteArray names[] = {"beta", "Alpha"};
	for (std::size_t i = 0; i < 2; ++i) {
		libraries[i]->record().name = {true, {names[i].constData(), -1, false}};
	}
	host.setRoutes(QJsonObject{{"/d/one.so", QJsonObject{{"file", newVersion}}},
	                           {"/d/two.so", QJsonObject{{"file", newVersion}}}});
	report(0, host.url(QStringLiteral("/d/one.so")));
	report(1, host.url(QStringLiteral("/d/two.so")));
	startPlugins();
	PluginUpdater updater(env.manager());
	QSignalSpy available(&updater, &PluginUpdater::updatesAvailable);
	updater.checkForUpdates();
	ASSERT_TRUE(waitUntil([&] { return available.count() == 1; }));

	QStringList shownOrder;
	bool selectAllFollowed = false;
	// A zero-delay timer runs the checks from the event loop while promptAndUpdate shows its
	// content; the click on Yes ends the prompt.
	QTimer::singleShot(0, &updater, [&] {
		QFormLayout *form = static_cast< QFormLayout * >(updater.qwContent->layout());
		QList< QCheckBox * > boxes;
		// Row 0 is skipped; each later row holds one update's checkbox in its label role, recorded
		// with " checked" when it starts checked.
		for (int row = 1; row < form->rowCount(); ++row) {
			boxes << qobject_cast< QCheckBox * >(form->itemAt(row, QFormLayout::LabelRole)->widget());
			shownOrder << boxes.last()->text() + (boxes.last()->isChecked() ? QStringLiteral(" checked") : QString());
		}
		// Checking one of two leaves select-all off, checking both turns it on, and clearing one
		// turns it off again; only the first shown row, Alpha, stays chosen.
		boxes[0]->setChecked(true);
		const bool oneOfTwo = !updater.qcbSelectAll->isChecked();
		boxes[1]->setChecked(true);
		const bool both = updater.qcbSelectAll->isChecked();
		boxes[1]->setChecked(false);
		selectAllFollowed = oneOfTwo && both && !updater.qcbSelectAll->isChecked();
		updater.buttonBox->button(QDialogButtonBox::Yes)->click();
	});
	updater.promptAndUpdate();

	EXPECT_EQ(shownOrder, QStringList({"Alpha", "beta"}));
	EXPECT_TRUE(selectAllFollowed);
	const QList< UpdateEntry > chosen = updater.pendingUpdates();
	ASSERT_EQ(chosen.size(), 1);
	// Alpha is the name given to two.so, so only that file is downloaded.
	EXPECT_EQ(chosen.first().fileName, QStringLiteral("two.so"));
	ASSERT_TRUE(waitUntil([&] { return updater.pendingUpdates().isEmpty(); }));
	EXPECT_EQ(fileDigest(installed("two.so")), fileDigest(newVersion));
	// one.so keeps its old content, which differs from the new version.
	EXPECT_NE(fileDigest(installed("one.so")), fileDigest(newVersion));
}

} // namespace
