#ifndef DRENOT_UI_MAIN_CHANNELNAMEABBREVIATION_H_
#define DRENOT_UI_MAIN_CHANNELNAMEABBREVIATION_H_

#include <QtCore/QString>
#include <QtCore/QStringList>

class Channel;
struct Settings;

/// How the talking window shortens the path of a channel into a box title.
struct ChannelNameAbbreviation {
	/// Off: the title is the channel's own name.
	bool abbreviate = true;
	/// Characters kept at the start and at the end of a shortened name.
	int prefixCount = 3;
	int postfixCount = 2;
	/// A title longer than this (in UTF-16 code units) has its names shortened.
	int maxLength = 20;
	/// How many parent names stand above the channel's own name.
	int depth = 1;
	QString separator = QStringLiteral("/");
	QString replacement = QStringLiteral("...");
	/// The channel's own name may be shortened too.
	bool abbreviateCurrent = false;

	/// The talking window's settings; negative character counts count as 0.
	static ChannelNameAbbreviation fromSettings(const Settings &settings);
};

/// The title for a path: names holds the channel's own name first, then its parents' names upwards
/// (at most depth + 1 of them); fromRoot tells that the last of them is the root's, which makes the
/// title begin with the separator. A name is shortened to its first and last characters around the
/// replacement when the whole title is longer than the maximum and the name is long enough; the
/// own name only when abbreviateCurrent is on.
QString abbreviateChannelPath(const QStringList &names, bool fromRoot, const ChannelNameAbbreviation &rules);

/// The same for a channel: its name and those of up to `depth` parents. GUI thread.
QString abbreviateChannelName(const Channel &channel, const ChannelNameAbbreviation &rules);

#endif
