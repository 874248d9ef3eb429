/*
 * Builds a list of running processes by reading a /proc-style folder once, then hands the entries
 * out through first() and next(). take() keeps only numeric folder names. Each process is named by
 * the target of its exe link or, failing that, by its comm file, and a process that has neither is
 * dropped. The list is fixed once taken; first() rewinds the cursor that next() advances.
 */
#include "platform/ProcessSnapshot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <climits>

#include <unistd.h>

namespace {

// The executable's base name from the /proc/<pid>/exe link, empty when it cannot be read.
QByteArray exeName(const QByteArray &processFolder) {
	// readlink does not add a terminator, so the buffer is cut to the returned length.
	QByteArray target(PATH_MAX, '\0');
	const ssize_t length = ::readlink((processFolder + "/exe").constData(), target.data(), target.size());
	// A length equal to the buffer size may mean a truncated target, so it is rejected along with
	// errors.
	if (length <= 0 || length >= target.size()) {
		return QByteArray();
	}
	target.truncate(static_cast< int >(length));
	// An executable replaced or removed since the process started.
	static const QByteArray deleted(" (deleted)");
	if (target.endsWith(deleted)) {
		target.chop(deleted.size());
	}
	// lastIndexOf gives -1 for a name without '/', so mid(0) keeps the whole name.
	return target.mid(target.lastIndexOf('/') + 1);
}

QByteArray commName(const QByteArray &processFolder) {
	QFile file(QString::fromLocal8Bit(processFolder + "/comm"));
	if (!file.open(QIODevice::ReadOnly)) {
		return QByteArray();
	}
	QByteArray name = file.readAll();
	// The kernel ends comm with a newline that is not part of the name.
	if (name.endsWith('\n')) {
		name.chop(1);
	}
	return name;
}

} // namespace

std::unique_ptr< ProcessSnapshot > ProcessSnapshot::take(const QString &procRoot) {
	QDir root(procRoot);
	if (!root.exists() || !root.isReadable()) {
		return nullptr;
	}
	std::unique_ptr< ProcessSnapshot > snapshot(new ProcessSnapshot());
	const QStringList folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
	for (const QString &folder : folders) {
		bool isNumber = false;
		// Entries that are not numbers, such as self or sys, are skipped.
		const std::uint64_t processId = folder.toULongLong(&isNumber);
		if (!isNumber) {
			continue;
		}
		const QByteArray path = QFile::encodeName(root.filePath(folder));
		ProcessEntry entry;
		entry.processId = processId;
		entry.exeFile = exeName(path);
		if (entry.exeFile.isEmpty()) {
			entry.exeFile = commName(path);
		}
		// A process that ended while the snapshot was taken leaves neither.
		if (!entry.exeFile.isEmpty()) {
			snapshot->m_entries.push_back(std::move(entry));
		}
	}
	return snapshot;
}

bool ProcessSnapshot::first(ProcessEntry &entry) {
	m_position = 0;
	return next(entry);
}

bool ProcessSnapshot::next(ProcessEntry &entry) {
	if (m_position >= m_entries.size()) {
		return false;
	}
	// The entry is copied out, so the list stays intact for another walk from first().
	entry = m_entries[m_position++];
	return true;
}
