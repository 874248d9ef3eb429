#ifndef DRENOT_PLUGINS_PLUGINUPDATER_H_
#define DRENOT_PLUGINS_PLUGINUPDATER_H_

#include "plugins/api/PalvorPlugin.h"

#include <QtCore/QList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtWidgets/QDialog>

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>

class PluginManager;
class QCheckBox;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QNetworkReply;
class QScrollArea;

/// One pending plugin update.
struct UpdateEntry {
	palvor_plugin_id_t pluginID = 0;
	/// Replaced by the redirect target when a redirect is followed.
	QUrl updateURL;
	/// The last path segment of the address the plugin reported; the downloaded file's name.
	QString fileName;
	std::int32_t redirects = 0;
};

/// One row of the update dialog; both widgets belong to the dialog.
struct UpdateWidgetPair {
	QCheckBox *pluginCheckBox = nullptr;
	QLabel *urlLabel = nullptr;
};

namespace Ui {
/// The update dialog's form.
class PluginUpdater {
public:
	void setupUi(QDialog *dialog);

	QLabel *qlTitleText = nullptr;
	QFrame *line_2 = nullptr;
	QCheckBox *qcbSelectAll = nullptr;
	QScrollArea *scrollArea = nullptr;
	QWidget *qwContent = nullptr;
	QLabel *qlPlugin = nullptr;
	QLabel *qlURL = nullptr;
	QFrame *line = nullptr;
	QLabel *qlUpdateSelected = nullptr;
	QDialogButtonBox *buttonBox = nullptr;
};
} // namespace Ui

/// Asks the plugins whether a newer version exists, offers the updates, downloads each over https
/// (following at most 9 redirects, all of them https), and installs the files through the plugin
/// installer, which asks the user to confirm each. One rescan follows once every update is handled.
///
/// The query runs on Qt's global thread pool; everything else on the GUI thread.
class PluginUpdater : public QDialog, public Ui::PluginUpdater {
	Q_OBJECT
	Q_DISABLE_COPY(PluginUpdater)

public:
	/// The largest file downloaded.
	static constexpr qint64 maximumDownloadSize = 64ll * 1024 * 1024;

	explicit PluginUpdater(PluginManager &manager, QWidget *parent = nullptr);
	/// Stops the query and waits for it to end.
	~PluginUpdater() override;

	/// Starts the query on the pool thread and returns at once. Only the loaded plugins are asked.
	void checkForUpdates();
	/// Shows the dialog and downloads the chosen updates on Yes. GUI thread.
	void promptAndUpdate();
	/// Downloads every pending update. GUI thread.
	void update();

	/// A copy of the pending updates.
	QList< UpdateEntry > pendingUpdates() const;

signals:
	void updatesAvailable();
	void updatingFinished();
	void updateInterrupted();

public slots:
	void clearUI();
	void on_selectAll(int state);
	void on_singleSelectionChanged(int state);
	void on_finished(int result);
	void interrupt();
	void on_updateDownloaded(QNetworkReply *reply);

private:
	void runQuery();
	void populateUI();
	void get(const QUrl &url);
	/// Takes the first pending entry for the address out of the list.
	bool takeEntry(const QUrl &url, UpdateEntry &entry);
	/// Saves the body into the private download folder and installs it.
	void installDownload(const UpdateEntry &entry, const QString &pluginName, const QByteArray &body);
	/// Called whenever an entry has been dealt with: once none is left, a rescan picks up what was
	/// installed.
	void entryDone(bool fileHandled);

	PluginManager &m_manager;
	std::atomic< bool > wasInterrupted{false};
	mutable std::mutex dataMutex;
	QList< UpdateEntry > pluginsToUpdate;
	QNetworkAccessManager networkManager;
	QList< UpdateWidgetPair > pluginUpdateWidgets;
	/// Where downloads are written; made when the first one arrives.
	std::unique_ptr< QTemporaryDir > m_downloadFolder;
	/// Whether a plugin was installed since the last rescan. GUI thread.
	bool m_installedSinceRescan = false;
	/// Ends when the query job has finished.
	std::future< void > m_queryDone;
};

#endif
