#ifndef DRENOT_UI_ADMIN_USERLISTMODEL_H_
#define DRENOT_UI_ADMIN_USERLISTMODEL_H_

#include <QtCore/QAbstractTableModel>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QItemSelection>
#include <QtCore/QMap>
#include <QtCore/QSortFilterProxyModel>

#include <functional>
#include <vector>

#include "proto/Palvor.pb.h"

/// The accounts registered on the server, as the server listed them, with the renames and
/// removals made since. Columns: nick, inactive days, last channel (the nick only when the server
/// sends names only).
class UserListModel : public QAbstractTableModel {
	Q_OBJECT
	Q_DISABLE_COPY(UserListModel)

public:
	/// The current time in UTC; tests give a fixed one.
	using Clock = std::function< QDateTime() >;

	enum Column { NickColumn = 0, InactiveDaysColumn = 1, LastChannelColumn = 2 };

	UserListModel(const PalvorProto::UserList &msg, QObject *parent = nullptr, Clock clock = Clock());

	int rowCount(const QModelIndex &parent = QModelIndex()) const override;
	int columnCount(const QModelIndex &parent = QModelIndex()) const override;
	QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
	QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
	bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
	Qt::ItemFlags flags(const QModelIndex &index) const override;
	bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

	/// Removes the selected rows, each run of neighbouring rows at once, from the bottom up.
	void removeRowsInSelection(const QItemSelection &selection);
	/// One entry per changed account: a rename carries the new name, a removal no name.
	PalvorProto::UserList buildUpdate() const;
	bool hasChanges() const { return !changes.empty(); }
	bool isNamesOnly() const { return namesOnly; }

	/// A last-seen text read as ISO 8601 in UTC; invalid when it does not parse.
	static QDateTime parseLastSeen(const std::string &lastSeen);

private:
	QVariant inactiveDays(const std::string &lastSeen) const;
	QString channelPath(unsigned int channelId) const;

	std::vector< PalvorProto::UserList_User > users;
	QMap< unsigned int, PalvorProto::UserList_User > changes;
	bool namesOnly = false;
	Clock m_clock;
	mutable QHash< QString, qint64 > inactiveDaysCache;
	mutable QHash< unsigned int, QString > channelPathCache;
};

/// Filters the accounts by a wildcard pattern on the nick and by a least number of inactive days.
class UserListFilterProxyModel : public QSortFilterProxyModel {
	Q_OBJECT
	Q_DISABLE_COPY(UserListFilterProxyModel)

public:
	explicit UserListFilterProxyModel(QObject *parent = nullptr);

public slots:
	void setFilterMinimumInactiveDays(int days);
	void removeRowsInSelection(const QItemSelection &selection);

protected:
	bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
	int minimumInactiveDays = 0;
};

#endif
