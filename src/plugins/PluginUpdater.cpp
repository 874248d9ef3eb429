/*
 * Finds plugin updates, lets the user pick them, then downloads and installs them. checkForUpdates
 * runs runQuery on Qt's global thread pool; it collects one UpdateEntry per loaded plugin that
 * reports an update at a valid https address with a plain file name, then emits updatesAvailable
 * or updateInterrupted. promptAndUpdate fills one checkbox row per entry; on Yes, on_finished
 * drops the unchecked entries and update requests each remaining address. Each reply reaches
 * on_updateDownloaded, which re-queues the entry to follow an https redirect or passes the body to
 * the installer, and entryDone rescans the manager once the list is empty. dataMutex guards
 * pluginsToUpdate between the pool thread and the GUI thread.
 */
#include "plugins/PluginUpdater.h"

#include "core/LogDispatch.h"
#include "plugins/Plugin.h"
#include "plugins/PluginBundle.h"
#include "plugins/PluginError.h"
#include "plugins/PluginInstaller.h"
#include "plugins/PluginManager.h"
#include "web/WebFetch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMetaEnum>
#include <QtCore/QThreadPool>
#include <QtGui/QIcon>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// A horizontal separator coloured grey through a style sheet; the caller adds it to a layout.
QFrame *greyLine(QWidget *parent, const char *name) {
	QFrame *line = new QFrame(parent);
	line->setObjectName(QLatin1String(name));
	line->setFrameShape(QFrame::HLine);
	line->setStyleSheet(QStringLiteral("background-color: rgb(94, 94, 94);"));
	return line;
}

// Used for the two column headings of the plugin form.
QLabel *boldLabel(QWidget *parent, const char *name, const QString &text) {
	QLabel *label = new QLabel(text, parent);
	label->setObjectName(QLatin1String(name));
	label->setStyleSheet(QStringLiteral("font-weight: bold;"));
	return label;
}

/// The property an answer carries when it was cut off for being too large.
const char *const tooLargeProperty = "drenotTooLarge";

} // namespace

// Builds the dialog from top to bottom: the title, a separator, Select all, a scroll area holding
// a form with a bold heading row, a separator, the question and the Yes/No buttons. populateUI
// later adds plugin rows to qwContent's layout and casts it back to QFormLayout, so that layout
// must stay a form.
void Ui::PluginUpdater::setupUi(QDialog *dialog) {
	dialog->setObjectName(QStringLiteral("PluginUpdater"));
	dialog->resize(616, 460);
	dialog->setSizeGripEnabled(false);
	dialog->setWindowTitle(QStringLiteral("PluginUpdater"));
	QVBoxLayout *layout = new QVBoxLayout(dialog);
	qlTitleText =
	    new QLabel(QCoreApplication::translate("PluginUpdater", "The following plugins can be updated."), dialog);
	qlTitleText->setObjectName(QStringLiteral("qlTitleText"));
	qlTitleText->setWordWrap(true);
	layout->addWidget(qlTitleText);
	layout->addSpacing(10);
	line_2 = greyLine(dialog, "line_2");
	layout->addWidget(line_2);
	qcbSelectAll = new QCheckBox(QCoreApplication::translate("PluginUpdater", "Select all"), dialog);
	qcbSelectAll->setObjectName(QStringLiteral("qcbSelectAll"));
	layout->addWidget(qcbSelectAll);
	scrollArea = new QScrollArea(dialog);
	scrollArea->setObjectName(QStringLiteral("scrollArea"));
	scrollArea->setWidgetResizable(true);
	// Created without a parent; setWidget below gives the scroll area ownership of it.
	qwContent = new QWidget();
	qwContent->setObjectName(QStringLiteral("qwContent"));
	QFormLayout *form = new QFormLayout(qwContent);
	qlPlugin = boldLabel(qwContent, "qlPlugin", QCoreApplication::translate("PluginUpdater", "Plugin"));
	qlURL = boldLabel(qwContent, "qlURL", QCoreApplication::translate("PluginUpdater", "Download-URL"));
	form->addRow(qlPlugin, qlURL);
	scrollArea->setWidget(qwContent);
	layout->addWidget(scrollArea);
	line = greyLine(dialog, "line");
	layout->addWidget(line);
	layout->addSpacing(10);
	qlUpdateSelected =
	    new QLabel(QCoreApplication::translate("PluginUpdater", "Do you want to update the selected plugins?"), dialog);
	qlUpdateSelected->setObjectName(QStringLiteral("qlUpdateSelected"));
	qlUpdateSelected->setWordWrap(true);
	layout->addWidget(qlUpdateSelected);
	// Yes maps to accept and No to reject, so exec() returns Accepted only for Yes.
	buttonBox = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, dialog);
	buttonBox->setObjectName(QStringLiteral("buttonBox"));
	QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
	QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
	layout->addWidget(buttonBox);
}

PluginUpdater::PluginUpdater(PluginManager &manager, QWidget *parent) : QDialog(parent), m_manager(manager) {
	// Every reply of networkManager comes to on_updateDownloaded, including redirect answers and
	// aborted downloads.
	connect(&networkManager, &QNetworkAccessManager::finished, this, &PluginUpdater::on_updateDownloaded);
}

PluginUpdater::~PluginUpdater() {
	// runQuery reads the flag after each plugin, so a running scan stops early instead of
	// finishing the whole list.
	wasInterrupted = true;
	if (m_queryDone.valid()) {
		// Blocks until the pool job has set its promise, so the job is done with this object
		// before the members are destroyed.
		m_queryDone.wait();
	}
}

void PluginUpdater::checkForUpdates() {
	// The shared_ptr keeps the promise alive inside the pool job after this call returns; the
	// future is what the destructor waits on.
	auto done = std::make_shared< std::promise< void > >();
	m_queryDone = done->get_future();
	QThreadPool::globalInstance()->start([this, done] {
		runQuery();
		done->set_value();
	});
}

// Runs on the pool thread and holds dataMutex for the whole scan, so GUI-thread readers wait until
// the list is complete. The signals are emitted only after the lock is released.
void PluginUpdater::runQuery() {
	bool interrupted = false;
	bool found = false;
	{
		std::lock_guard< std::mutex > lock(dataMutex);
		for (const std::shared_ptr< Plugin > &plugin : m_manager.getPlugins()) {
			// A plugin that is not running is not called at all.
			if (plugin->isLoaded() && plugin->hasUpdate()) {
				const QUrl url = plugin->getUpdateDownloadURL();
				// The decoded last path segment, for example tool.zip for a path /get/tool.zip;
				// installDownload later uses it as the name of the saved file.
				const QString fileName = url.fileName(QUrl::FullyDecoded);
				if (url.isValid() && !url.isEmpty() && url.scheme() == QLatin1String("https") &&
				    PluginBundle::isPlainFileName(fileName)) {
					pluginsToUpdate.append({plugin->getID(), url, fileName, 0});
				}
			}
			// Checked after each plugin, so the calls to the current plugin always finish before
			// the scan stops.
			if (wasInterrupted) {
				interrupted = true;
				break;
			}
		}
		found = !pluginsToUpdate.isEmpty();
	}
	// Interruption takes precedence: a scan stopped midway emits only updateInterrupted, even if
	// it had already collected entries.
	if (interrupted) {
		emit updateInterrupted();
	} else if (found) {
		emit updatesAvailable();
	}
}

QList< UpdateEntry > PluginUpdater::pendingUpdates() const {
	std::lock_guard< std::mutex > lock(dataMutex);
	// Returns a copy taken under the lock, so the caller can use it while the pool thread still
	// writes.
	return pluginsToUpdate;
}

void PluginUpdater::promptAndUpdate() {
	// qlTitleText stays null until setupUi runs, so the form and its connections are created on
	// the first call only; later calls rebuild only the rows.
	if (!qlTitleText) {
		setupUi(this);
		setWindowIcon(QIcon(QStringLiteral("skin:palvor.svg")));
		connect(qcbSelectAll, &QCheckBox::stateChanged, this, &PluginUpdater::on_selectAll);
		connect(this, &QDialog::finished, this, &PluginUpdater::on_finished);
	}
	populateUI();
	if (exec() == QDialog::Accepted) {
		update();
	}
}

// Deletes the old rows, then makes one checkbox and label per entry whose plugin the manager still
// knows; entries without a plugin get no row. Rows are sorted by checkbox text, ignoring case,
// before they are added, so they appear alphabetically rather than in query order.
void PluginUpdater::populateUI() {
	clearUI();
	{
		std::lock_guard< std::mutex > lock(dataMutex);
		for (const UpdateEntry &entry : pluginsToUpdate) {
			const std::shared_ptr< Plugin > plugin = m_manager.getPlugin(entry.pluginID);
			if (!plugin) {
				continue;
			}
			UpdateWidgetPair pair;
			pair.pluginCheckBox = new QCheckBox(plugin->getName(), qwContent);
			// The description is escaped so the tooltip shows it as literal text rather than as
			// rich text.
			pair.pluginCheckBox->setToolTip(plugin->getDescription().toHtmlEscaped());
			// on_finished reads this id back to match a checked row to its entry.
			pair.pluginCheckBox->setProperty("pluginID", QVariant::fromValue< palvor_plugin_id_t >(entry.pluginID));
			pair.urlLabel = new QLabel(entry.updateURL.toDisplayString(), qwContent);
			// Plain text, so the address is shown exactly as written and never rendered as markup.
			pair.urlLabel->setTextFormat(Qt::PlainText);
			pair.urlLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
			connect(pair.pluginCheckBox, &QCheckBox::stateChanged, this, &PluginUpdater::on_singleSelectionChanged);
			pluginUpdateWidgets.append(pair);
		}
	}
	std::sort(pluginUpdateWidgets.begin(), pluginUpdateWidgets.end(),
	          [](const UpdateWidgetPair &a, const UpdateWidgetPair &b) {
		          return a.pluginCheckBox->text().compare(b.pluginCheckBox->text(), Qt::CaseInsensitive) < 0;
	          });
	// Relies on setupUi having given qwContent a QFormLayout.
	QFormLayout *form = static_cast< QFormLayout * >(qwContent->layout());
	for (const UpdateWidgetPair &pair : pluginUpdateWidgets) {
		form->addRow(pair.pluginCheckBox, pair.urlLabel);
	}
}

void PluginUpdater::clearUI() {
	// qwContent is null before setupUi has run, so the layout is looked up only when it exists.
	QLayout *form = qwContent ? qwContent->layout() : nullptr;
	for (const UpdateWidgetPair &pair : pluginUpdateWidgets) {
		if (form) {
			form->removeWidget(pair.pluginCheckBox);
			form->removeWidget(pair.urlLabel);
		}
		delete pair.pluginCheckBox;
		delete pair.urlLabel;
	}
	pluginUpdateWidgets.clear();
}

void PluginUpdater::on_selectAll(int state) {
	// A partial state is applied as Unchecked; otherwise every row copies the box's state. Each
	// row that changes fires on_singleSelectionChanged.
	const Qt::CheckState applied = state == Qt::PartiallyChecked ? Qt::Unchecked : static_cast< Qt::CheckState >(state);
	for (const UpdateWidgetPair &pair : pluginUpdateWidgets) {
		pair.pluginCheckBox->setCheckState(applied);
	}
}

void PluginUpdater::on_singleSelectionChanged(int state) {
	// Select all's signals are blocked while it is adjusted, so setting it does not re-enter
	// on_selectAll and overwrite the rows. The earlier blocking state is restored afterwards.
	const bool wasBlocked = qcbSelectAll->blockSignals(true);
	// Checking a row ticks Select all only when every row is checked. For example, with three
	// rows, checking the third while the other two are checked ticks it; unchecking any row clears
	// it.
	if (state == Qt::Checked) {
		const bool allChecked =
		    std::all_of(pluginUpdateWidgets.begin(), pluginUpdateWidgets.end(),
		                [](const UpdateWidgetPair &pair) { return pair.pluginCheckBox->isChecked(); });
		if (allChecked) {
			qcbSelectAll->setCheckState(Qt::Checked);
		}
	} else if (state == Qt::Unchecked) {
		qcbSelectAll->setCheckState(Qt::Unchecked);
	}
	qcbSelectAll->blockSignals(wasBlocked);
}

void PluginUpdater::on_finished(int result) {
	// Called through QDialog::finished. Nothing is dropped on No, or on Yes while Select all is
	// checked.
	if (result != QDialog::Accepted || qcbSelectAll->isChecked()) {
		return;
	}
	std::lock_guard< std::mutex > lock(dataMutex);
	// An entry stays only if some checked row carries its plugin id, so an entry whose plugin
	// vanished and got no row is dropped too.
	pluginsToUpdate.erase(
	    std::remove_if(pluginsToUpdate.begin(), pluginsToUpdate.end(),
	                   [this](const UpdateEntry &entry) {
		                   for (const UpdateWidgetPair &pair : pluginUpdateWidgets) {
			                   if (pair.pluginCheckBox->isChecked() &&
			                       pair.pluginCheckBox->property("pluginID").value< palvor_plugin_id_t >() ==
			                           entry.pluginID) {
				                   return false;
			                   }
		                   }
		                   return true;
	                   }),
	    pluginsToUpdate.end());
}

void PluginUpdater::interrupt() {
	// Only sets the flag. runQuery and on_updateDownloaded read it, and nothing in this class
	// clears it, so every later reply just emits updateInterrupted.
	wasInterrupted = true;
}

void PluginUpdater::update() {
	QList< QUrl > addresses;
	{
		std::lock_guard< std::mutex > lock(dataMutex);
		// The addresses are copied under the lock before any request is sent.
		for (const UpdateEntry &entry : pluginsToUpdate) {
			addresses.append(entry.updateURL);
		}
	}
	// Sent outside the lock: a reply is handled later on this thread and takes the lock itself.
	for (const QUrl &url : addresses) {
		get(url);
	}
}

void PluginUpdater::get(const QUrl &url) {
	QNetworkRequest request(url);
	// Redirects are handled manually so on_updateDownloaded can check each target's scheme and
	// count the hops.
	request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
	// Development builds: the test host's certificate authority (DRENOT_TEST_WEB_CA) is trusted too.
	applyWebServiceTestRoute(request);
	QNetworkReply *reply = networkManager.get(request);
	// A download larger than any plugin is cut off instead of filling the memory.
	connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
		if (received > maximumDownloadSize && !reply->property(tooLargeProperty).toBool()) {
			reply->setProperty(tooLargeProperty, true);
			reply->abort();
		}
	});
}

// Matches the address exactly and removes the entry, so a followed redirect must re-append the
// entry under its new target. If two entries share an address, the first one is taken.
bool PluginUpdater::takeEntry(const QUrl &url, UpdateEntry &entry) {
	std::lock_guard< std::mutex > lock(dataMutex);
	for (int i = 0; i < pluginsToUpdate.size(); ++i) {
		if (pluginsToUpdate.at(i).updateURL == url) {
			entry = pluginsToUpdate.takeAt(i);
			return true;
		}
	}
	return false;
}

// Handles one finished reply on the GUI thread in this order: interruption, matching the entry,
// the plugin still existing, the size cut-off, network error, then HTTP status. A 3xx is followed,
// a 2xx is installed and anything else is logged.
void PluginUpdater::on_updateDownloaded(QNetworkReply *reply) {
	if (!reply) {
		return;
	}
	// Scheduled before any return, so the reply is freed on every path.
	reply->deleteLater();
	if (wasInterrupted) {
		emit updateInterrupted();
		return;
	}
	UpdateEntry entry;
	if (!takeEntry(reply->url(), entry)) {
		qWarning().noquote() << "PluginUpdater: Requested update for plugin from" << reply->url().toString()
		                     << "but didn't find corresponding plugin again!";
		return;
	}
	std::shared_ptr< Plugin > plugin = m_manager.getPlugin(entry.pluginID);
	if (!plugin) {
		qWarning().noquote() << "PluginUpdater: Got update for plugin with id" << entry.pluginID
		                     << "but it doesn't seem to exist anymore!";
		entryDone(false);
		return;
	}
	// Escaped because it is placed into log messages that are treated as HTML.
	const QString name = plugin->getName().toHtmlEscaped();

	// Checked before the error test because the abort in get also sets an error on the reply.
	if (reply->property(tooLargeProperty).toBool()) {
		LogDispatch::logOrDefer(
		    LogDispatch::Warning,
		    QCoreApplication::translate("PluginUpdater",
		                                "The update for plugin \"%1\" is larger than %2 MiB and was not downloaded")
		        .arg(name)
		        .arg(maximumDownloadSize / (1024 * 1024)));
		entryDone(false);
		return;
	}
	if (reply->error() != QNetworkReply::NoError) {
		LogDispatch::logOrDefer(
		    LogDispatch::Warning,
		    QCoreApplication::translate("PluginUpdater", "Unable to download plugin update for \"%1\" from \"%2\" (%3)")
		        .arg(name, reply->url().toString().toHtmlEscaped(),
		             QLatin1String(QMetaEnum::fromType< QNetworkReply::NetworkError >().valueToKey(reply->error()))));
		entryDone(false);
		return;
	}

	// toInt returns 0 when the attribute is missing, and 0 falls through to the final status
	// message.
	const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
	if (status >= 300 && status < 400) {
		// redirects counts the hops already followed and starts at 0, so nine redirects are
		// followed and a tenth 3xx answer is refused.
		if (entry.redirects >= 9) {
			LogDispatch::logOrDefer(LogDispatch::Warning,
			                        QCoreApplication::translate(
			                            "PluginUpdater", "Update for plugin \"%1\" failed due to too many redirects")
			                            .arg(name));
			entryDone(false);
			return;
		}
		// Resolved against the reply's address so a relative target works; for example,
		// /v2/tool.zip stays on the same host.
		const QUrl target =
		    reply->url().resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
		if (target.scheme() != QLatin1String("https")) {
			LogDispatch::logOrDefer(LogDispatch::Warning,
			                        QCoreApplication::translate(
			                            "PluginUpdater",
			                            "The update for plugin \"%1\" was not downloaded: it was redirected to \"%2\", "
			                            "which does not use https")
			                            .arg(name, target.toString().toHtmlEscaped()));
			entryDone(false);
			return;
		}
		// The entry goes back into the list under the new address, because the next reply's url()
		// is the target and takeEntry looks it up by that. fileName keeps the name taken from the
		// first address.
		entry.updateURL = target;
		entry.redirects += 1;
		{
			std::lock_guard< std::mutex > lock(dataMutex);
			pluginsToUpdate.append(entry);
		}
		get(target);
		return;
	}
	if (status >= 200 && status < 300) {
		// Empty bodies are refused before anything is written to disk.
		const QByteArray body = reply->readAll();
		if (body.isEmpty()) {
			qWarning().noquote() << "PluginUpdater: Update for" << plugin->getName() << "from"
			                     << reply->url().toString() << "resulted in no content!";
			entryDone(false);
			return;
		}
		// The installer may remove the plugin from the manager: nothing here keeps it alive.
		plugin.reset();
		installDownload(entry, name, body);
		return;
	}
	// Reached by any status outside 200 to 399, including 0 when the reply carried no HTTP status.
	LogDispatch::logOrDefer(
	    LogDispatch::Warning,
	    QCoreApplication::translate("PluginUpdater",
	                                "Unable to download plugin update for \"%1\" from \"%2\" (HTTP status code %3)")
	        .arg(name, reply->url().toString().toHtmlEscaped())
	        .arg(status));
	entryDone(false);
}

void PluginUpdater::installDownload(const UpdateEntry &entry, const QString &pluginName, const QByteArray &body) {
	// The temporary folder is created on the first download and reused for the life of the
	// updater.
	if (!m_downloadFolder) {
		m_downloadFolder = std::make_unique< QTemporaryDir >();
	}
	const QString path = QDir(m_downloadFolder->path()).filePath(entry.fileName);
	QFile file(path);
	// Covers a folder that could not be created, a file that cannot be opened, and a short write.
	// The partly written file is deleted in each case.
	if (!m_downloadFolder->isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
	    file.write(body) != body.size()) {
		qWarning().noquote() << "PluginUpdater: Can't open" << path << "for writing!";
		file.remove();
		entryDone(false);
		return;
	}
	file.close();
	try {
		// The user confirms every update in the installer's own dialog.
		PluginInstaller installer{QFileInfo(path)};
		// m_installedSinceRescan is set only when the user accepts; declining in the installer's
		// dialog still counts the entry as handled.
		if (installer.exec() == QDialog::Accepted) {
			LogDispatch::logOrDefer(
			    LogDispatch::Information,
			    QCoreApplication::translate("PluginUpdater", "Successfully updated plugin \"%1\"").arg(pluginName));
			m_installedSinceRescan = true;
		}
	} catch (const PluginInstallException &failure) {
		LogDispatch::logOrDefer(LogDispatch::Critical, failure.getMessage().toHtmlEscaped());
	}
	// Reached after an accepted, declined or failed install, so the saved file never stays in the
	// folder.
	QFile::remove(path);
	entryDone(true);
}

// Emptiness is read under the lock, but the manager is called outside it. Nothing happens while
// entries remain. After the last one, a rescan runs only if something was installed, and
// updatingFinished is emitted only if that last entry reached the installer; for example, a final
// 404 emits no signal even after earlier installs.
void PluginUpdater::entryDone(bool fileHandled) {
	bool empty = false;
	{
		std::lock_guard< std::mutex > lock(dataMutex);
		empty = pluginsToUpdate.isEmpty();
	}
	if (!empty) {
		return;
	}
	// Rescanning gives every plugin a new id: done once, after the last pending update.
	if (m_installedSinceRescan) {
		m_installedSinceRescan = false;
		m_manager.rescanPlugins();
	}
	if (fileHandled) {
		emit updatingFinished();
	}
}

#include "moc_PluginUpdater.cpp"
