/*
 * Keeps a non-empty list of ids and looks a setting up in a group object by trying each id in
 * turn.
 */
#include "settings/SettingsKey.h"

#include <nlohmann/json.hpp>

namespace {
void requireIds(const std::vector< std::string > &ids) {
	if (ids.empty()) {
		throw "SettingsKey instances must at least contain one ID!";
	}
}
} // namespace

SettingsKey::SettingsKey(std::initializer_list< std::string > ids) : m_ids(ids) {
	requireIds(m_ids);
}

SettingsKey::SettingsKey(std::vector< std::string > ids) : m_ids(std::move(ids)) {
	requireIds(m_ids);
}

nlohmann::json SettingsKey::selectFrom(const nlohmann::json &value) const {
	if (!value.is_object()) {
		return nullptr;
	}
	// The first id present wins: with ids {"a", "b"} and both members present, the value under "a"
	// is returned.
	for (const std::string &id : m_ids) {
		const auto it = value.find(id);
		if (it != value.end()) {
			return *it;
		}
	}
	return nullptr;
}
