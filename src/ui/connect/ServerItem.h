#ifndef DRENOT_UI_CONNECT_SERVERITEM_H_
#define DRENOT_UI_CONNECT_SERVERITEM_H_

#include "net/HostAddress.h"
#include "storage/FavoriteServer.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QIcon>
#include <QtWidgets/QTreeWidgetItem>

#include <cstdint>
#include <memory>

class QMimeData;

/// One entry of the public server list.
struct PublicInfo {
	QString name;
	QUrl url;
	/// Address or host name that the browser resolves and pings.
	QString hostname;
	QString country;
	/// Lower case; names the flag icon.
	QString countryCode;
	/// Lower case; used by the location filter.
	QString continentCode;
	/// 0 when the list gave none usable.
	quint16 port = 0;
	bool ca = false;
};

class PingQuantiles;

/// Live reachability figures of one server, fed by the browser's pings. The round trips go into a
/// streaming estimator of the 0.75, 0.80 and 0.95 quantiles with constant memory.
class PingStats {
public:
	PingStats();
	PingStats(const PingStats &other);
	PingStats &operator=(const PingStats &other);
	virtual ~PingStats();

	/// All counters, the version and the estimate to 0, and a fresh estimator.
	void init();
	void reset();

	/// The estimated quantile in microseconds: index 0 the 0.75, 1 the 0.80, 2 the 0.95 quantile.
	double quantile(int index) const;
	/// Replies the estimator has taken.
	std::uint64_t sampleCount() const;

	std::uint64_t version = 0;
	/// Displayed round trip in whole milliseconds.
	std::uint32_t ping = 0;
	/// Damped round trip used for sorting; 0 while there is none.
	std::uint32_t sortPing = 0;
	std::uint32_t users = 0;
	std::uint32_t maxUsers = 0;
	/// Bits per second per user.
	std::uint32_t bandwidth = 0;
	std::uint32_t sent = 0;
	std::uint32_t received = 0;
	/// Microseconds; 0 while there is none.
	double pingEstimate = 0.0;

protected:
	/// Feeds one round trip in microseconds into the estimator.
	void addSample(double elapsed);

private:
	std::unique_ptr< PingQuantiles > quantiles;
};

/// One row of the server browser: a favourite, a public-list entry or one of the two group rows.
class ServerItem : public QTreeWidgetItem, public PingStats {
public:
	enum ItemKind { FavoriteKind, PublicKind };

	explicit ServerItem(const PublicInfo &info);
	explicit ServerItem(const FavoriteServer &favorite);
	ServerItem(const QString &name, const QString &hostname, quint16 port, const QString &userName,
	           const QString &password = QString());
	/// A group row.
	ServerItem(const QString &name, ItemKind kind);
	/// A favourite copied from another entry, with its addresses and ping figures.
	explicit ServerItem(const ServerItem *other);
	~ServerItem() override;

	ServerItem(const ServerItem &) = delete;
	ServerItem &operator=(const ServerItem &) = delete;

	void initColumns();
	/// Called on a group: adopts the entry. Public entries start hidden.
	void addServerItem(ServerItem *child);
	/// addServerItem for many entries at once, with one insertion into the tree.
	void addServerItems(const QList< ServerItem * > &entries);
	/// One reply: round trip in microseconds and the user counts; (0, 0, 0) only repaints.
	void setPingData(double elapsed, std::uint32_t users, std::uint32_t maxUsers);

	QVariant data(int column, int role) const override;
	bool operator<(const QTreeWidgetItem &other) const override;

	/// The rich-text tool tip of an entry.
	QString toolTip() const;
	/// The favourite record of this entry.
	FavoriteServer toFavoriteServer() const;

	static QIcon loadIcon(const QString &path);
	static void clearIconCache();

	/// The link data of this entry (for dragging and copying).
	QMimeData *toMimeData() const;
	/// The link data of a server or channel; the caller owns the result.
	static QMimeData *toMimeData(const QString &name, const QString &host, quint16 port,
	                             const QString &channel = QString());
	/// A new favourite from dropped or pasted data, or null.
	static ServerItem *fromMimeData(const QMimeData *data, bool defaultTitle = true, bool convertWebScheme = false);
	/// A new favourite from a "palvor" link, or null.
	static ServerItem *fromUrl(QUrl url);

	bool isGroup = false;
	ServerItem *parentItem = nullptr;
	QList< ServerItem * > children;

	QString name;
	QString hostname;
	quint16 port = 0;
	bool ca = false;
	QString userName;
	QString password;
	QString country;
	QString countryCode;
	QString continentCode;
	/// Web address shown and opened; the public list may set it.
	QString url;
	/// The favourite's own web address, the one the database keeps: what the public list says of a
	/// server is never saved into the user's favourites.
	QString storedUrl;
	QList< ServerAddress > addresses;
	ItemKind kind = FavoriteKind;
};

#endif
