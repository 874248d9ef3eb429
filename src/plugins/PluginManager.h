#ifndef DRENOT_PLUGINS_PLUGINMANAGER_H_
#define DRENOT_PLUGINS_PLUGINMANAGER_H_

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <cstddef>
#include <cstdint>

#include <atomic>

class ClientUser;

/// Finds the plugin libraries in the plugin folders and keeps the list of them.
class PluginManager : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(PluginManager)

public:
	explicit PluginManager(QObject *parent = nullptr);
	~PluginManager() override;

	/// The folders searched: "Plugins" in the data folder, then "plugins" below the versioned
	/// resources folder.
	QStringList pluginFolders() const;

	/// The library files found by the last scan.
	const QStringList &pluginFiles() const { return m_pluginFiles; }

	/// Forgets every plugin and scans the plugin folders again.
	void rescanPlugins();

	/// GUI thread. Plugin data that another user's plugin sent: data holds dataLength bytes and
	/// dataID is the NUL-terminated identifier the sending plugin chose. Passed on as
	/// `dataReceived`, for the plugins that take data of that identifier.
	void on_receiveData(const ClientUser *sender, const std::uint8_t *data, std::size_t dataLength, const char *dataID);

	// The server connection's start and end, reported on the connection thread.
	/// Whether a server connection is up, as the two slots below last heard.
	bool serverConnectionActive() const { return m_serverConnectionActive.load(); }

signals:
	void dataReceived(unsigned int senderSession, const QByteArray &data, const QString &dataID);

public slots:
	/// Connected directly to the connection's `connected`: runs on the connection thread.
	void on_serverConnected();
	/// Connected directly to the connection's `aboutToDisconnect`: runs on the connection thread
	/// before the window hears of the end.
	void on_serverDisconnected();

private:
	std::atomic< bool > m_serverConnectionActive{false};
	QStringList m_pluginFiles;
};

#endif
