#ifndef DRENOT_TESTS_SETTINGS_SETTINGSKEYTABLE_H_
#define DRENOT_TESTS_SETTINGS_SETTINGSKEYTABLE_H_

#include "settings/OverlaySettings.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <vector>

/// One key of the settings file, with its group, its type and the check of its default. Record
/// fields give a comparison of two records and the field's address (for the declaration order).
struct SettingsKeySpec {
	const char *group; ///< "" for top-level members, "overlay" for the overlay object
	const char *name;
	const char *type;
	::testing::AssertionResult (*hasDefault)(const Settings &record);
	bool (*sameIn)(const Settings &a, const Settings &b);
	const void *(*address)(const Settings &record);
};

/// Every key of the settings file: the plain keys in document reading order, the overlay
/// members, then the top-level members.
const std::vector< SettingsKeySpec > &settingsKeyTable();

#endif
