#ifndef DRENOT_STORAGE_UNSTOREDRECORDS_H_
#define DRENOT_STORAGE_UNSTOREDRECORDS_H_

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <mutex>
#include <optional>

/// What this run could not write to one database file, kept in memory until the process ends, so
/// that the program goes on as if it had been stored: an accepted server certificate is not asked
/// about again, a local mute stays. Every connection to the same file (the GUI thread's and each
/// connection thread's) shares one instance. Any thread.
class UnstoredRecords {
public:
	/// The tables whose rows are kept.
	enum class Table {
		Certificate,
		Udp,
		Tokens,
		Shortcuts,
		Friends,
		Muted,
		Ignored,
		IgnoredTts,
		Volume,
		Nickname,
		ChannelFilter
	};

	/// The records of the file at path, made on first use.
	static std::shared_ptr< UnstoredRecords > forFile(const QString &path);

	/// The value kept for key; nothing when none is kept. A kept null value stands for a row that
	/// was removed.
	std::optional< QVariant > find(Table table, const QByteArray &key) const;
	/// Every value kept in a table, by key.
	QHash< QByteArray, QVariant > entries(Table table) const;
	void keep(Table table, const QByteArray &key, const QVariant &value);
	/// Drops what was kept for key, once the file holds it.
	void forget(Table table, const QByteArray &key);

	/// True for the first call only: a file that cannot be used is reported once per run.
	bool takeFirstReport();

private:
	mutable std::mutex m_mutex;
	QHash< int, QHash< QByteArray, QVariant > > m_tables;
	bool m_reported = false;
};

#endif
