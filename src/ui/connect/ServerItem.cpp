/*
 * Builds the tree rows of the server browser and the ping statistics behind them. PingStats holds
 * per-server counters and an owned P-square quantile estimator that is deep-copied whenever the
 * stats are copied. ServerItem keeps its own parent pointer and child list beside the tree
 * widget's, and its destructor keeps both in step. setPingData feeds round-trip samples into the
 * estimator; data, toolTip and operator< turn the results into text, icons, tool tips and sort
 * order, with icons cached once per path.
 */
#include "ui/connect/ServerItem.h"

#include "core/Version.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtGui/QColor>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>

#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/count.hpp>
#include <boost/accumulators/statistics/extended_p_square.hpp>
#include <boost/accumulators/statistics/stats.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace acc = boost::accumulators;

/// The accumulator set behind PingStats: sample count and the extended P-square estimator.
class PingQuantiles {
public:
	using Set = acc::accumulator_set< double, acc::stats< acc::tag::count, acc::tag::extended_p_square > >;

	// The estimator tracks the 75th, 80th and 95th percentiles. quantile(0) becomes the shown
	// ping; quantiles 1 and 2 appear in the tool tip.
	PingQuantiles() : set(acc::extended_p_square_probabilities = probabilities()) {}

	static const std::array< double, 3 > &probabilities() {
		static const std::array< double, 3 > values{{0.75, 0.80, 0.95}};
		return values;
	}

	Set set;
};

PingStats::PingStats() {
	init();
}

// quantiles starts empty here. The assignment gives it a fresh copy of the other's estimator, so
// two stats never share one.
PingStats::PingStats(const PingStats &other) {
	*this = other;
}

PingStats &PingStats::operator=(const PingStats &other) {
	if (this != &other) {
		version = other.version;
		ping = other.ping;
		sortPing = other.sortPing;
		users = other.users;
		maxUsers = other.maxUsers;
		bandwidth = other.bandwidth;
		sent = other.sent;
		received = other.received;
		pingEstimate = other.pingEstimate;
		quantiles = std::make_unique< PingQuantiles >(*other.quantiles);
	}
	return *this;
}

PingStats::~PingStats() = default;

void PingStats::init() {
	version = 0;
	ping = 0;
	sortPing = 0;
	users = 0;
	maxUsers = 0;
	bandwidth = 0;
	sent = 0;
	received = 0;
	pingEstimate = 0.0;
	quantiles = std::make_unique< PingQuantiles >();
}

// Discards all samples along with the counters, since init builds a new estimator.
void PingStats::reset() {
	quantiles.reset();
	init();
}

// index picks from probabilities(), so only 0, 1 and 2 are in range.
double PingStats::quantile(int index) const {
	return acc::extended_p_square(quantiles->set)[static_cast< std::size_t >(index)];
}

std::uint64_t PingStats::sampleCount() const {
	return acc::count(quantiles->set);
}

void PingStats::addSample(double elapsed) {
	quantiles->set(elapsed);
}

namespace {

const QString internetIcon = QStringLiteral("skin:categories/applications-internet.svg");
const QString favoriteIcon = QStringLiteral("skin:emblems/emblem-favorite.svg");

QHash< QString, QIcon > &iconCache() {
	static QHash< QString, QIcon > cache;
	return cache;
}

QString browserText(const char *text) {
	return QCoreApplication::translate("ConnectDialog", text);
}

QString tableRow(const QString &label, const QString &value) {
	return QStringLiteral("<tr><th align=left>%1</th><td>%2</td></tr>").arg(label, value);
}

} // namespace

// storedUrl stays empty, so toFavoriteServer writes no URL for a public entry.
ServerItem::ServerItem(const PublicInfo &info) : QTreeWidgetItem(QTreeWidgetItem::UserType) {
	kind = PublicKind;
	name = info.name;
	hostname = info.hostname;
	port = info.port;
	country = info.country;
	countryCode = info.countryCode;
	continentCode = info.continentCode;
	ca = info.ca;
	url = info.url.toString();
	initColumns();
}

// Only storedUrl goes back out through toFavoriteServer.
ServerItem::ServerItem(const FavoriteServer &favorite) : QTreeWidgetItem(QTreeWidgetItem::UserType) {
	name = favorite.name;
	hostname = favorite.hostname;
	port = favorite.port;
	userName = favorite.userName;
	password = favorite.password;
	url = favorite.url;
	storedUrl = favorite.url;
	initColumns();
}

ServerItem::ServerItem(const QString &name_, const QString &hostname_, quint16 port_, const QString &userName_,
                       const QString &password_)
    : QTreeWidgetItem(QTreeWidgetItem::UserType) {
	name = name_;
	hostname = hostname_;
	port = port_;
	userName = userName_;
	password = password_;
	initColumns();
}

// Groups cannot be dragged, and data answers for them from name and kind only.
ServerItem::ServerItem(const QString &name_, ItemKind kind_) : QTreeWidgetItem(QTreeWidgetItem::Type) {
	isGroup = true;
	kind = kind_;
	name = name_;
	setFlags(flags() & ~Qt::ItemIsDragEnabled);
	initColumns();
}

// Turns any entry into a favourite and keeps its ping statistics. sortPing starts at the shown
// ping, and storedUrl is not copied.
ServerItem::ServerItem(const ServerItem *other) : QTreeWidgetItem(QTreeWidgetItem::Type), PingStats(*other) {
	kind = FavoriteKind;
	name = other->name;
	hostname = other->hostname;
	port = other->port;
	userName = other->userName;
	password = other->password;
	country = other->country;
	countryCode = other->countryCode;
	continentCode = other->continentCode;
	url = other->url;
	ca = other->ca;
	addresses = other->addresses;
	sortPing = other->ping;
}

// A group left without children is hidden.
ServerItem::~ServerItem() {
	if (parentItem) {
		parentItem->children.removeAll(this);
		if (parentItem->isGroup && parentItem->children.isEmpty()) {
			parentItem->setHidden(true);
		}
	}
	// Deleting a child removes it from our list, so work on a copy.
	const QList< ServerItem * > owned = children;
	children.clear();
	for (ServerItem *child : owned) {
		// Clearing the back pointer stops the child's destructor from editing this list.
		child->parentItem = nullptr;
		delete child;
	}
}

// The shown values come from the overridden data(), and emitDataChanged makes the view refresh.
void ServerItem::initColumns() {
	for (int column = 0; column < 3; ++column) {
		setData(column, Qt::DisplayRole, QVariant());
	}
	emitDataChanged();
}

void ServerItem::addServerItem(ServerItem *child) {
	addServerItems({child});
}

// Links each child both ways and adds all of them in one call. Public children start hidden, and a
// hidden non-public parent, such as an emptied group, is shown again.
void ServerItem::addServerItems(const QList< ServerItem * > &entries) {
	QList< QTreeWidgetItem * > rows;
	rows.reserve(entries.size());
	for (ServerItem *child : entries) {
		child->parentItem = this;
		children.append(child);
		rows.append(child);
	}
	addChildren(rows);
	for (ServerItem *child : entries) {
		if (child->kind == PublicKind) {
			child->setHidden(true);
		}
	}
	if (kind != PublicKind && isHidden()) {
		setHidden(false);
	}
}

// A zero sample only triggers a repaint. Otherwise the 75th percentile becomes pingEstimate, and
// the raw sample is used while that percentile is 0. ping is the estimate in whole milliseconds:
// 12600 µs gives 13.
void ServerItem::setPingData(double elapsed, std::uint32_t newUsers, std::uint32_t newMaxUsers) {
	if (elapsed == 0.0) {
		emitDataChanged();
		return;
	}
	addSample(elapsed);
	pingEstimate = quantile(0);
	if (pingEstimate == 0.0) {
		pingEstimate = elapsed;
	}
	const std::uint32_t newPing = static_cast< std::uint32_t >(std::lround(pingEstimate / 1000.0));
	received = static_cast< std::uint32_t >(sampleCount());

	const bool changed = newPing != ping || newUsers != users || newMaxUsers != maxUsers;
	users = newUsers;
	maxUsers = newMaxUsers;
	ping = newPing;

	// After the first value, sortPing moves only once ten pings have been sent and the estimate
	// has drifted by 5 % or at least 5 ms. Example: sortPing 40 needs an estimate of at most 35000
	// µs or at least 45000 µs.
	if (sortPing == 0) {
		sortPing = newPing;
	} else if (sent >= 10) {
		const double distance = std::fabs(1000.0 * static_cast< double >(sortPing) - pingEstimate);
		const double threshold = std::max(50.0 * static_cast< double >(sortPing), 5000.0);
		// A NaN estimate fails the comparison and leaves the sort value alone.
		if (distance >= threshold) {
			sortPing = newPing;
		}
	}
	if (changed) {
		emitDataChanged();
	}
}

// Groups show only their name and a kind icon. The ping column stays empty until an estimate
// exists, and the users column stays empty while users is 0. A country code with no flag resource
// falls back to the internet icon.
QVariant ServerItem::data(int column, int role) const {
	if (isGroup) {
		if (role == Qt::DisplayRole && column == 0) {
			return name;
		}
		if (role == Qt::DecorationRole && column == 0) {
			return loadIcon(kind == FavoriteKind ? favoriteIcon : internetIcon);
		}
		return QTreeWidgetItem::data(column, role);
	}
	switch (role) {
	case Qt::DisplayRole:
		if (column == 0) {
			return name;
		}
		if (column == 1) {
			return pingEstimate > 0.0 ? QVariant(QString::number(ping)) : QVariant();
		}
		if (column == 2) {
			return users != 0 ? QVariant(QStringLiteral("%1/%2 ").arg(users).arg(maxUsers)) : QVariant();
		}
		break;
	case Qt::DecorationRole:
		if (column == 0) {
			if (countryCode.isEmpty()) {
				return loadIcon(internetIcon);
			}
			QString flag = QStringLiteral(":/flags/%1.svg").arg(countryCode);
			if (!QFile::exists(flag)) {
				flag = internetIcon;
			}
			return loadIcon(flag);
		}
		break;
	case Qt::ToolTipRole:
		return toolTip();
	case Qt::BackgroundRole:
		if (ca) {
			return QColor(0, 255, 0, 32);
		}
		break;
	case Qt::AccessibleTextRole:
		return QStringLiteral("%1 %2").arg(browserText("Server"), name);
	default:
		break;
	}
	return QTreeWidgetItem::data(column, role);
}

// Text from entries is HTML-escaped. Loss caps received at sent: 20 sent and 17 received give
// "15.0% (3/20)". Ping rows convert microseconds to milliseconds, and the statistics rows appear
// only after a reply.
QString ServerItem::toolTip() const {
	QStringList ipv4;
	QStringList ipv6;
	for (const ServerAddress &address : addresses) {
		(address.host.isV4Mapped() ? ipv4 : ipv6) << address.host.toString(false).toHtmlEscaped();
	}
	const auto listOrDash = [](const QStringList &list) {
		return list.isEmpty() ? QStringLiteral("-") : list.join(QStringLiteral(", "));
	};

	QString text = QStringLiteral("<table>");
	text += tableRow(browserText("Servername"), name.toHtmlEscaped());
	text += tableRow(browserText("Hostname"), hostname.toHtmlEscaped());
	text += tableRow(browserText("Port"), QString::number(port));
	text += tableRow(browserText("IPv4 address"), listOrDash(ipv4));
	text += tableRow(browserText("IPv6 address"), listOrDash(ipv6));
	if (!url.isEmpty()) {
		text += tableRow(browserText("Website"), url.toHtmlEscaped());
	}
	if (sent > 0) {
		const std::uint32_t lost = sent - std::min(received, sent);
		const double loss = static_cast< double >(lost) * 100.0 / static_cast< double >(sent);
		text += tableRow(browserText("Packet loss"),
		                 QStringLiteral("%1% (%2/%3)").arg(loss, 0, 'f', 1).arg(lost).arg(sent));
		if (received > 0) {
			const QString milliseconds = browserText("%1 ms");
			text += tableRow(browserText("Ping (80%)"), milliseconds.arg(quantile(1) / 1000.0, 0, 'f', 2));
			text += tableRow(browserText("Ping (95%)"), milliseconds.arg(quantile(2) / 1000.0, 0, 'f', 2));
			text += tableRow(browserText("Bandwidth"), browserText("%1 kbit/s").arg(bandwidth / 1000));
			text += tableRow(browserText("Users"), QStringLiteral("%1/%2").arg(users).arg(maxUsers));
			text += tableRow(browserText("Version"), versionToString(version));
		}
	}
	text += QStringLiteral("</table>");
	return text;
}

namespace {

/// The name as the name column sorts it: lower case, digits and a to z only.
QString sortableName(const QString &name) {
	static const QRegularExpression dropped(QStringLiteral("[^0-9a-z]"));
	return name.toLower().remove(dropped);
}

// Zero means not pinged yet; as the maximum it sorts after every pinged entry.
quint32 sortablePing(quint32 value) {
	return value == 0 ? std::numeric_limits< quint32 >::max() : value;
}

} // namespace

// Kind and group comparisons are flipped when descending, which cancels the view's reversal, so
// favourites stay first either way. Names compare via sortableName, so "The-Den 2" sorts as
// "theden2". Other columns compare equal.
bool ServerItem::operator<(const QTreeWidgetItem &o) const {
	const auto &other = static_cast< const ServerItem & >(o);
	const QTreeWidget *view = treeWidget();
	const int column = view ? view->sortColumn() : 0;
	const bool descending = view && view->header()->sortIndicatorOrder() == Qt::DescendingOrder;

	if (kind != other.kind) {
		return (kind == FavoriteKind) != descending;
	}
	if (isGroup) {
		return (name < other.name) != descending;
	}
	switch (column) {
	case 0:
		return sortableName(name) < sortableName(other.name);
	case 1:
		return sortablePing(sortPing) < sortablePing(other.sortPing);
	case 2:
		return users < other.users;
	default:
		return false;
	}
}

// Writes storedUrl, not url.
FavoriteServer ServerItem::toFavoriteServer() const {
	FavoriteServer favorite;
	favorite.name = name;
	favorite.userName = userName;
	favorite.password = password;
	favorite.hostname = hostname;
	favorite.url = storedUrl;
	favorite.port = port;
	return favorite;
}

// Each path is loaded once and reused until clearIconCache empties the shared cache.
QIcon ServerItem::loadIcon(const QString &path) {
	QHash< QString, QIcon > &cache = iconCache();
	auto found = cache.find(path);
	if (found == cache.end()) {
		found = cache.insert(path, QIcon(path));
	}
	return found.value();
}

void ServerItem::clearIconCache() {
	iconCache().clear();
}
