#ifndef DRENOT_UI_CONNECT_CONNECTDIALOG_H_
#define DRENOT_UI_CONNECT_CONNECTDIALOG_H_

#include "net/HostAddress.h"
#include "net/UdpPacketCodec.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtWidgets/QDialog>

#include <cstdint>

class QAction;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidgetItem;
class QHostAddress;
class QUdpSocket;
class ServerItem;
class ServerView;

/// A lower-cased host name and a port: the key of the browser's lookups and ping cache.
struct ServerLookupKey {
	ServerLookupKey() = default;
	ServerLookupKey(const QString &host, quint16 portNumber) : hostname(host.toLower()), port(portNumber) {}

	QString hostname;
	quint16 port = 0;

	bool operator==(const ServerLookupKey &other) const { return port == other.port && hostname == other.hostname; }
	bool operator<(const ServerLookupKey &other) const {
		return hostname != other.hostname ? hostname < other.hostname : port < other.port;
	}
};

uint qHash(const ServerLookupKey &key, uint seed = 0);

namespace Ui {

/// The widgets of the server browser.
class ConnectDialog {
public:
	void setupUi(QDialog *dialog, bool publicListEnabled);

	QGridLayout *gridLayout = nullptr;
	ServerView *qtwServers = nullptr;
	QGroupBox *qgbSearch = nullptr;
	QLabel *qlSearchServername = nullptr;
	QLineEdit *qleSearchServername = nullptr;
	QLabel *qlSearchLocation = nullptr;
	QComboBox *qcbSearchLocation = nullptr;
	QLabel *qlFilter = nullptr;
	QComboBox *qcbFilter = nullptr;
	QDialogButtonBox *qdbbButtonBox = nullptr;
	QAction *qaFavoriteRemove = nullptr;
	QAction *qaFavoriteEdit = nullptr;
	QAction *qaFavoriteAddNew = nullptr;
	QAction *qaFavoriteAdd = nullptr;
	QAction *qaUrl = nullptr;
	QAction *qaFavoriteCopy = nullptr;
	QAction *qaFavoritePaste = nullptr;
};

} // namespace Ui

/// The modal server browser: favourites and the public list, each entry resolved and pinged live.
/// After Accepted the caller reads chosenHost, chosenPort, chosenUserName and chosenPassword.
class ConnectDialog : public QDialog, public Ui::ConnectDialog {
	Q_OBJECT
	Q_DISABLE_COPY(ConnectDialog)

public:
	/// autoConnect: accept the last used server by itself once it is found and resolved.
	ConnectDialog(QWidget *parent, bool autoConnect);
	/// Stores the favourites and the ping cache.
	~ConnectDialog() override;

	void startLookup(ServerItem *entry);
	void stopLookup(ServerItem *entry);

	/// Every favourite and public entry, in creation order; the tree owns them.
	QList< ServerItem * > items;

	QString chosenHost;
	QString chosenUserName;
	QString chosenPassword;
	quint16 chosenPort = 0;

	/// Host names that failed to resolve are looked up again no sooner than this.
	static constexpr std::uint64_t lookupRetryInterval = 30ULL * 1000000ULL;

public slots:
	void accept() override;
	void fetched(QByteArray data, QUrl url, QMap< QString, QString > headers);
	void udpReply();
	void lookedUp();
	void timeTick();
	void on_qaFavoriteAdd_triggered();
	void on_qaFavoriteAddNew_triggered();
	void on_qaFavoriteEdit_triggered();
	void on_qaFavoriteRemove_triggered();
	void on_qaFavoriteCopy_triggered();
	void on_qaFavoritePaste_triggered();
	void on_qaUrl_triggered();
	void on_qtwServers_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
	void on_qtwServers_itemDoubleClicked(QTreeWidgetItem *item, int column);
	void on_qtwServers_customContextMenuRequested(const QPoint &pos);
	void on_qtwServers_itemExpanded(QTreeWidgetItem *item);
	void on_qtwServers_itemCollapsed(QTreeWidgetItem *item);
	void OnSortChanged(int logicalIndex, Qt::SortOrder order);
	void on_qleSearchServername_textChanged(const QString &text);
	void on_qcbSearchLocation_currentIndexChanged(int index);
	void on_qcbFilter_currentIndexChanged(int index);

private:
	QPushButton *connectButton() const;
	ServerItem *currentEntry() const;
	/// Makes an entry current and adds it to the favourites.
	void addFavorite(ServerItem *entry);
	void updateVisibility(ServerItem *entry);
	void refilterPublicEntries();
	void addCountryLocations();
	void mergePublicList();
	void requestPublicList();
	void addPendingPublicEntries();
	void pingAddress(const HostAddress &address, quint16 port, std::uint64_t version);
	void sendProtobufPing(const HostAddress &address, quint16 port, const Palvor::Protocol::PingPacketData &data);
	QUdpSocket *socketFor(const QHostAddress &target) const;
	void readReplies(QUdpSocket *socket);
	void handleReply(const Palvor::Protocol::PingPacketData &reply, const ServerAddress &from);
	std::uint64_t elapsed() const;
	bool groupsExpanded(const ServerItem *entry) const;

	QMenu *contextMenu = nullptr;
	QPushButton *editButton = nullptr;
	bool publicListRequested = false;
	bool autoConnect = false;
	std::uint64_t startTime = 0;
	std::uint64_t currentPingTime = 0;
	std::uint64_t hoverPingTime = 0;
	std::uint64_t cycleStartTime = 0;
	QUdpSocket *socket4 = nullptr;
	QUdpSocket *socket6 = nullptr;
	QTimer *tickTimer = nullptr;
	ServerItem *autoConnectItem = nullptr;
	/// Public entries not yet in the tree (a long list is added a slice at a time).
	QList< ServerItem * > pendingPublicEntries;
	QList< ServerLookupKey > lookupQueue;
	QSet< ServerLookupKey > lookupsRunning;
	QHash< ServerLookupKey, QSet< ServerItem * > > lookupWaiters;
	QHash< ServerLookupKey, QList< ServerAddress > > lookupCache;
	/// When each failed lookup failed last, to space out its retries.
	QHash< ServerLookupKey, std::uint64_t > lookupFailures;
	/// The key each running resolver was started for.
	QHash< QObject *, ServerLookupKey > resolverKeys;
	QHash< ServerAddress, std::uint64_t > pingIdentifiers;
	QHash< ServerAddress, QSet< ServerItem * > > pingTargets;
	QMap< ServerLookupKey, std::uint32_t > pingCache;
	QString searchText;
	QString searchLocation;
	bool ipv4Bound = false;
	bool ipv6Bound = false;
	int pingIndex = -1;
	Palvor::Protocol::PingPacketEncoder pingEncoder;
	Palvor::Protocol::UdpPacketDecoder pingDecoder;
	bool lastServerFound = false;
	bool allowPing = true;
	bool allowHostLookup = true;
	bool allowFilters = true;
};

#endif
