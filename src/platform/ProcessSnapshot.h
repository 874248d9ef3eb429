#ifndef DRENOT_PLATFORM_PROCESSSNAPSHOT_H_
#define DRENOT_PLATFORM_PROCESSSNAPSHOT_H_

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <vector>

/// One process of a snapshot.
struct ProcessEntry {
	std::uint64_t processId = 0;
	/// The executable's file name without folder, as the file system stores it (normally UTF-8).
	QByteArray exeFile;
};

/// A snapshot of the running processes, taken from /proc: the name is the base name of
/// /proc/<pid>/exe, or /proc/<pid>/comm when the link cannot be read (another user's process, a
/// kernel thread). Walked like the Windows tool-help snapshot with first() and next().
class ProcessSnapshot {
public:
	/// Takes a snapshot of the processes below procRoot; null when the folder cannot be listed.
	static std::unique_ptr< ProcessSnapshot > take(const QString &procRoot = QStringLiteral("/proc"));

	/// The first entry; false when the snapshot is empty.
	bool first(ProcessEntry &entry);
	/// The next entry; false after the last.
	bool next(ProcessEntry &entry);

private:
	ProcessSnapshot() = default;

	std::vector< ProcessEntry > m_entries;
	std::size_t m_position = 0;
};

#endif
