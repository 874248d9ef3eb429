#ifndef DRENOT_SETTINGS_SETTINGSKEY_H_
#define DRENOT_SETTINGS_SETTINGSKEY_H_

#include <nlohmann/json_fwd.hpp>

#include <initializer_list>
#include <string>
#include <vector>

/// The name of one setting inside its group of the settings document. The first id is the one
/// written; every id is tried, in order, when reading.
class SettingsKey {
public:
	/// Refuses an empty list by throwing the plain string "SettingsKey instances must at least contain one ID!".
	SettingsKey(std::initializer_list< std::string > ids);
	explicit SettingsKey(std::vector< std::string > ids);

	const std::vector< std::string > &ids() const { return m_ids; }
	/// The name a writer stores the value under.
	const std::string &name() const { return m_ids.front(); }

	/// A copy of the member named by the first id the object holds; null when the value is no
	/// object or holds none of the ids.
	nlohmann::json selectFrom(const nlohmann::json &value) const;

private:
	std::vector< std::string > m_ids;
};

#endif
