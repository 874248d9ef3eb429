/*
 * Exposes the server's list of registered accounts as an editable table, plus a filter over it.
 * The model copies the users and lets the nick column be renamed and rows be removed. It keeps one
 * entry per changed account in changes, keyed by user id, so a later edit replaces an earlier one,
 * and buildUpdate turns those entries into the message to send back. Inactive days and channel
 * paths are worked out on demand and cached. The proxy filters by nick pattern and by a least
 * number of inactive days, and passes selection removals on to the model.
 */
#include "ui/admin/UserListModel.h"

#include "model/Channel.h"

#include <algorithm>
#include <limits>

namespace {

// Passes the string's own length, so the conversion does not stop at an embedded NUL.
QString fromUtf8(const std::string &text) {
	return QString::fromUtf8(text.data(), static_cast< int >(text.size()));
}

/// A channel tree is never this deep; the bound only stops a walk up a broken parent chain.
constexpr int kMaxChannelDepth = 4096;

} // namespace

// Only the last user is checked: if it lacks last-seen or last-channel, the whole list is treated
// as names only and shows one column. An empty list keeps all three columns.
UserListModel::UserListModel(const PalvorProto::UserList &msg, QObject *parent, Clock clock)
    : QAbstractTableModel(parent), users(msg.users().begin(), msg.users().end()), m_clock(std::move(clock)) {
	if (!m_clock) {
		m_clock = [] { return QDateTime::currentDateTimeUtc(); };
	}
	if (!users.empty()) {
		const PalvorProto::UserList_User &last = users.back();
		namesOnly = !last.has_last_seen() || !last.has_last_channel();
	}
}

int UserListModel::rowCount(const QModelIndex &parent) const {
	return parent.isValid() ? 0 : static_cast< int >(users.size());
}

int UserListModel::columnCount(const QModelIndex &parent) const {
	if (parent.isValid()) {
		return 0;
	}
	return namesOnly ? 1 : 3;
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const {
	if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
		return QVariant();
	}
	switch (section) {
	case NickColumn:
		return tr("Nick");
	case InactiveDaysColumn:
		return tr("Inactive days");
	case LastChannelColumn:
		return tr("Last channel");
	default:
		return QVariant();
	}
}

// Rows beyond rowCount and columns beyond columnCount give no data, so in names-only mode the
// other columns read as invalid.
QVariant UserListModel::data(const QModelIndex &index, int role) const {
	if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() || index.column() >= columnCount()) {
		return QVariant();
	}
	const PalvorProto::UserList_User &user = users[static_cast< std::size_t >(index.row())];
	switch (index.column()) {
	case NickColumn:
		if (role == Qt::DisplayRole || role == Qt::EditRole) {
			return fromUtf8(user.name());
		}
		return QVariant();
	case InactiveDaysColumn:
		if (role == Qt::DisplayRole) {
			// Display shows whole days, UserRole gives the parsed time for sorting, and the
			// tooltip shows the raw text, or Never when it is empty.
			return inactiveDays(user.last_seen());
		}
		if (role == Qt::ToolTipRole) {
			return user.last_seen().empty() ? tr("Never")
			                                : tr("Last seen: %1").arg(fromUtf8(user.last_seen()).toHtmlEscaped());
		}
		if (role == Qt::UserRole) {
			return parseLastSeen(user.last_seen());
		}
		return QVariant();
	case LastChannelColumn:
		if (role == Qt::DisplayRole) {
			return channelPath(user.last_channel());
		}
		if (role == Qt::ToolTipRole) {
			return tr("Channel ID: %1").arg(user.last_channel());
		}
		if (role == Qt::UserRole) {
			return user.last_channel();
		}
		return QVariant();
	default:
		return QVariant();
	}
}

// setTimeSpec relabels the parsed clock time as UTC without shifting it.
QDateTime UserListModel::parseLastSeen(const std::string &lastSeen) {
	QDateTime time = QDateTime::fromString(fromUtf8(lastSeen), Qt::ISODate);
	if (time.isValid()) {
		time.setTimeSpec(Qt::UTC);
	}
	return time;
}

// Counts calendar days between the last-seen date and today's UTC date from the clock, so a
// last-seen late one evening counts as 1 day just after midnight. Empty or unparsable text gives
// no value. Results are cached by the raw text.
QVariant UserListModel::inactiveDays(const std::string &lastSeen) const {
	if (lastSeen.empty()) {
		return QVariant();
	}
	const QString key = fromUtf8(lastSeen);
	const auto cached = inactiveDaysCache.constFind(key);
	if (cached != inactiveDaysCache.constEnd()) {
		return cached.value();
	}
	const QDateTime seen = parseLastSeen(lastSeen);
	if (!seen.isValid()) {
		return QVariant();
	}
	const qint64 days = m_clock().toUTC().date().toJulianDay() - seen.date().toJulianDay();
	inactiveDaysCache.insert(key, days);
	return days;
}

// Builds the path from the channel's ancestors below the root, since the loop stops at the channel
// that has no parent. Example: root > Lobby > Games gives "/ Lobby / Games / ", and the root
// itself gives "/ ". Unknown ids and ids above the int range give "-". Every result, "-" included,
// is cached per id.
QString UserListModel::channelPath(unsigned int channelId) const {
	const auto cached = channelPathCache.constFind(channelId);
	if (cached != channelPathCache.constEnd()) {
		return cached.value();
	}
	QString path = QStringLiteral("-");
	if (channelId <= static_cast< unsigned int >(std::numeric_limits< int >::max())) {
		if (const Channel *channel = Channel::get(static_cast< int >(channelId))) {
			QStringList names;
			for (int depth = 0; channel && channel->parent && depth < kMaxChannelDepth; ++depth) {
				names.prepend(channel->name);
				channel = channel->parent;
			}
			names.append(QString());
			path = QStringLiteral("/ ") + names.join(QStringLiteral(" / "));
		}
	}
	channelPathCache.insert(channelId, path);
	return path;
}

Qt::ItemFlags UserListModel::flags(const QModelIndex &index) const {
	Qt::ItemFlags result = QAbstractTableModel::flags(index);
	if (index.isValid() && index.column() == NickColumn) {
		result |= Qt::ItemIsEditable;
	}
	return result;
}

// Rejects an empty nick and a nick another account already has; the unchanged nick returns true
// without recording anything. A rename stores a copy of the user in changes.
bool UserListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
	if (role != Qt::EditRole || !index.isValid() || index.column() != NickColumn || index.row() < 0 ||
	    index.row() >= rowCount()) {
		return false;
	}
	const std::string nick = value.toString().toUtf8().toStdString();
	if (nick.empty()) {
		return false;
	}
	PalvorProto::UserList_User &user = users[static_cast< std::size_t >(index.row())];
	if (user.name() == nick) {
		return true;
	}
	const bool taken = std::any_of(users.begin(), users.end(),
	                               [&](const PalvorProto::UserList_User &other) { return other.name() == nick; });
	if (taken) {
		return false;
	}
	user.set_name(nick);
	changes.insert(user.user_id(), user);
	emit dataChanged(index, index);
	return true;
}

// Bounds are checked in size_t so that row + count cannot overflow int. Each removed user is
// recorded with its name cleared, replacing any earlier rename of that account.
bool UserListModel::removeRows(int row, int count, const QModelIndex &parent) {
	if (parent.isValid() || row < 0 || count <= 0 ||
	    static_cast< std::size_t >(row) + static_cast< std::size_t >(count) > users.size()) {
		return false;
	}
	beginRemoveRows(parent, row, row + count - 1);
	const auto first = users.begin() + row;
	const auto last = first + count;
	for (auto it = first; it != last; ++it) {
		it->clear_name();
		changes.insert(it->user_id(), *it);
	}
	users.erase(first, last);
	endRemoveRows();
	return true;
}

// Rows come from the nick column only, so a row selected across several columns counts once. They
// are sorted high to low and grouped into runs of consecutive rows, and each run is removed with
// one call, so earlier removals never shift rows still to come. Example: 7, 6, 5, 2 gives
// removeRows(5, 3) and then removeRows(2, 1).
void UserListModel::removeRowsInSelection(const QItemSelection &selection) {
	std::vector< int > rows;
	for (const QModelIndex &index : selection.indexes()) {
		if (index.column() == NickColumn) {
			rows.push_back(index.row());
		}
	}
	std::sort(rows.begin(), rows.end(), std::greater< int >());
	rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
	std::size_t i = 0;
	while (i < rows.size()) {
		std::size_t j = i;
		while (j + 1 < rows.size() && rows[j + 1] == rows[j] - 1) {
			++j;
		}
		removeRows(rows[j], static_cast< int >(j - i + 1));
		i = j + 1;
	}
}

// Entries come out in ascending user id, the QMap order.
PalvorProto::UserList UserListModel::buildUpdate() const {
	PalvorProto::UserList update;
	for (const PalvorProto::UserList_User &user : changes) {
		*update.add_users() = user;
	}
	return update;
}

UserListFilterProxyModel::UserListFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent) {
	setFilterKeyColumn(UserListModel::NickColumn);
	setFilterCaseSensitivity(Qt::CaseInsensitive);
	setSortLocaleAware(true);
	// Filtering and sorting follow the source model as it changes.
	setDynamicSortFilter(true);
}

// Re-runs the filter over every row with the new minimum.
void UserListFilterProxyModel::setFilterMinimumInactiveDays(int days) {
	minimumInactiveDays = days;
	invalidateFilter();
}

void UserListFilterProxyModel::removeRowsInSelection(const QItemSelection &selection) {
	if (auto *users = qobject_cast< UserListModel * >(sourceModel())) {
		users->removeRowsInSelection(mapSelectionToSource(selection));
	}
}

// A row must first match the nick pattern. Rows with no inactive-days value (never seen,
// unparsable, names only) always pass; the others need at least the minimum, so a minimum of 30
// hides a user inactive for 12 days.
bool UserListFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
	if (!QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent)) {
		return false;
	}
	const QVariant days =
	    sourceModel()->data(sourceModel()->index(sourceRow, UserListModel::InactiveDaysColumn, sourceParent));
	bool isNumber = false;
	const qlonglong count = days.toLongLong(&isNumber);
	return !days.isValid() || !isNumber || count >= minimumInactiveDays;
}
