/*
 * Keeps, per database file, the values this run could not write there, in one shared record set
 * guarded by its own mutex. forFile gives every caller naming the same file the same instance.
 * find, entries, keep and forget read and change that instance's per-table hashes under its lock,
 * and takeFirstReport returns true exactly once.
 */
#include "storage/UnstoredRecords.h"

#include <QtCore/QFileInfo>

#include <map>

std::shared_ptr< UnstoredRecords > UnstoredRecords::forFile(const QString &path) {
	static std::mutex mutex;
	static std::map< QString, std::shared_ptr< UnstoredRecords > > files;

	// Keying by absolute path lets relative and absolute spellings of one file share records; an
	// empty path is used as its own key instead of being resolved.
	const QString key = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
	std::lock_guard< std::mutex > lock(mutex);
	// operator[] inserts an empty pointer for an unseen key, which is filled just below; entries
	// are never erased, so each file's records last until the process ends.
	std::shared_ptr< UnstoredRecords > &records = files[key];
	if (!records) {
		records = std::make_shared< UnstoredRecords >();
	}
	return records;
}

std::optional< QVariant > UnstoredRecords::find(Table table, const QByteArray &key) const {
	std::lock_guard< std::mutex > lock(m_mutex);
	const auto tableIt = m_tables.constFind(static_cast< int >(table));
	if (tableIt == m_tables.constEnd()) {
		return std::nullopt;
	}
	const auto it = tableIt->constFind(key);
	if (it == tableIt->constEnd()) {
		return std::nullopt;
	}
	return *it;
}

// Returns a copy taken under the lock; a table with nothing kept yields an empty hash.
QHash< QByteArray, QVariant > UnstoredRecords::entries(Table table) const {
	std::lock_guard< std::mutex > lock(m_mutex);
	return m_tables.value(static_cast< int >(table));
}

void UnstoredRecords::keep(Table table, const QByteArray &key, const QVariant &value) {
	std::lock_guard< std::mutex > lock(m_mutex);
	m_tables[static_cast< int >(table)].insert(key, value);
}

void UnstoredRecords::forget(Table table, const QByteArray &key) {
	std::lock_guard< std::mutex > lock(m_mutex);
	const auto tableIt = m_tables.find(static_cast< int >(table));
	if (tableIt != m_tables.end()) {
		tableIt->remove(key);
	}
}

bool UnstoredRecords::takeFirstReport() {
	std::lock_guard< std::mutex > lock(m_mutex);
	const bool first = !m_reported;
	m_reported = true;
	return first;
}
