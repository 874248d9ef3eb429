/*
 * Shortens a channel's path into a title. fromSettings copies the rules, abbreviateChannelName
 * gathers the names up the tree, and abbreviateChannelPath joins them from the top down,
 * shortening long names when the whole title exceeds the maximum.
 */
#include "ui/main/ChannelNameAbbreviation.h"

#include "model/Channel.h"
#include "settings/Settings.h"

#include <algorithm>

ChannelNameAbbreviation ChannelNameAbbreviation::fromSettings(const Settings &settings) {
	ChannelNameAbbreviation rules;
	rules.abbreviate = settings.abbreviate_channel_names;
	// Only the two character counts are clamped; maxLength and depth are taken as they are.
	rules.prefixCount = std::max(0, settings.name_prefix_count);
	rules.postfixCount = std::max(0, settings.name_postfix_count);
	rules.maxLength = settings.max_channel_name_length;
	rules.depth = settings.channel_hierarchy_depth;
	rules.separator = settings.channel_name_separator;
	rules.replacement = settings.abbreviation_replacement;
	rules.abbreviateCurrent = settings.abbreviate_current_channel_name;
	return rules;
}

QString abbreviateChannelPath(const QStringList &names, bool fromRoot, const ChannelNameAbbreviation &rules) {
	if (names.isEmpty()) {
		return QString();
	}
	if (!rules.abbreviate) {
		return names.first();
	}
	int totalLength = fromRoot ? rules.separator.size() : 0;
	for (const QString &name : names) {
		totalLength += name.size();
	}
	totalLength += (names.size() - 1) * rules.separator.size();
	// With the defaults, the names Team Alpha (10) and Tournaments (11), not from the root, give
	// 10 + 11 + 1 = 22 > 20. Tournaments then becomes Tou...ts, and the title is Tou...ts/Team
	// Alpha; the result may still exceed the maximum.
	const bool tooLong = totalLength > rules.maxLength;
	const int shortest = rules.prefixCount + rules.replacement.size() + rules.postfixCount;

	QString title = fromRoot ? rules.separator : QString();
	// Runs from the topmost name down, so the channel's own name comes last with no separator
	// after it.
	for (int i = names.size() - 1; i >= 0; --i) {
		const QString &name = names.at(i);
		const bool own = i == 0;
		if (tooLong && name.size() >= shortest && (!own || rules.abbreviateCurrent)) {
			title += name.left(rules.prefixCount) + rules.replacement + name.right(rules.postfixCount);
		} else {
			title += name;
		}
		if (!own) {
			title += rules.separator;
		}
	}
	return title;
}

QString abbreviateChannelName(const Channel &channel, const ChannelNameAbbreviation &rules) {
	QStringList names{channel.name};
	const Channel *current = &channel;
	while (current->parent && names.size() < rules.depth + 1) {
		current = current->parent;
		names << current->name;
	}
	// fromRoot holds when the walk stopped at the root rather than at the depth limit.
	return abbreviateChannelPath(names, !current->parent, rules);
}
