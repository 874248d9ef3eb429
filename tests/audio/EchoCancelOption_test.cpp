/*
 * Checks that each echo-cancel option's id equals its index and that every option has a
 * description, and pins the names of entries 0 and 3.
 */
#include "audio/EchoCancelOption.h"

#include <gtest/gtest.h>

TEST(EchoCancelOptionsTest, OneEntryPerMode) {
	const auto &options = echoCancelOptions();
	for (std::size_t i = 0; i < options.size(); ++i) {
		EXPECT_EQ(static_cast< std::size_t >(options[i].id), i);
		EXPECT_FALSE(options[i].description.isEmpty());
	}
	EXPECT_EQ(options[3].name, QStringLiteral("EXPERIMENTAL: Acoustic echo cancellation (Apple)."));
	EXPECT_EQ(options[0].name, QStringLiteral("Disabled"));
}
