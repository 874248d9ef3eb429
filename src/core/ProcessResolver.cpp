/*
 * Builds a map from process id to executable name out of one process snapshot, taken while the
 * resolver is constructed. The entries are walked once; names longer than 259 bytes or not valid
 * UTF-8 are dropped. When an id appears twice, the first name is kept. When no snapshot can be
 * taken, the map stays empty.
 */
#include "core/ProcessResolver.h"

#include "platform/ProcessSnapshot.h"

#include <QtCore/QTextCodec>

#include <cstring>

namespace {

// The name buffer holds 259 bytes and the terminator; longer names are skipped.
constexpr int kMaxNameBytes = 259;

// Rejects both invalid bytes and a multi-byte sequence cut short at the end.
bool isValidUtf8(const QByteArray &bytes) {
	QTextCodec::ConverterState state;
	QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
	return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

ProcessResolver::ProcessResolver() : ProcessResolver(QStringLiteral("/proc")) {}

ProcessResolver::ProcessResolver(const QString &procRoot) {
	std::unique_ptr< ProcessSnapshot > snapshot = ProcessSnapshot::take(procRoot);
	if (!snapshot) {
		return;
	}
	ProcessEntry entry;
	for (bool more = snapshot->first(entry); more; more = snapshot->next(entry)) {
		if (entry.exeFile.size() > kMaxNameBytes || !isValidUtf8(entry.exeFile)) {
			continue;
		}
		// A repeated process id keeps the name it was first seen with.
		if (m_processMap.count(entry.processId) != 0) {
			continue;
		}
		// Copies size plus one bytes, which takes in QByteArray's terminating NUL, so each stored
		// name ends with NUL.
		std::unique_ptr< char[] > name(new char[static_cast< std::size_t >(entry.exeFile.size()) + 1]);
		std::memcpy(name.get(), entry.exeFile.constData(), static_cast< std::size_t >(entry.exeFile.size()) + 1);
		m_processMap.emplace(entry.processId, std::move(name));
	}
}

ProcessResolver::~ProcessResolver() = default;
