#ifndef DRENOT_CORE_PROCESSRESOLVER_H_
#define DRENOT_CORE_PROCESSRESOLVER_H_

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <unordered_map>

/// A snapshot of the running processes: process id to executable file name (UTF-8, no folder).
/// Meant to be short-lived and rebuilt when a fresh view is needed.
class ProcessResolver {
public:
	/// Owned, NUL-terminated names of at most 259 bytes.
	using ProcessMap = std::unordered_map< std::uint64_t, std::unique_ptr< char[] > >;

	/// Takes the snapshot at once; the map is empty when it cannot be taken.
	ProcessResolver();
	/// The same from another process folder than /proc.
	explicit ProcessResolver(const QString &procRoot);
	virtual ~ProcessResolver();

	ProcessResolver(const ProcessResolver &) = delete;
	ProcessResolver &operator=(const ProcessResolver &) = delete;

	const ProcessMap &getProcessMap() const { return m_processMap; }

private:
	ProcessMap m_processMap;
};

#endif
