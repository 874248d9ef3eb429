#ifndef DRENOT_BENCH_SUPPORT_LARGESERVER_H_
#define DRENOT_BENCH_SUPPORT_LARGESERVER_H_

// The large server that the model and window benchmarks build: 1,000 channels (10 below the root,
// 99 below each of those) and 5,000 users spread over them. Names come in a scrambled order, so that
// every row is really sorted among its siblings.

#include <QtCore/QString>
#include <QtGui/QStandardItemModel>

#include <vector>

namespace LargeServer {

constexpr int kTopChannels = 10;
constexpr int kChannelsPerTop = 99;
constexpr int kChannels = kTopChannels * (1 + kChannelsPerTop);
constexpr int kUsers = 5000;

/// The parent of channel id (ids run from 1, each top channel followed by its 99 children); 0 is
/// the root.
inline int parentOf(int id) {
	const int offset = (id - 1) % (1 + kChannelsPerTop);
	return offset == 0 ? 0 : id - offset;
}

/// The name of channel id among count channels.
inline QString channelName(int id, int count = kChannels) {
	return QStringLiteral("Channel %1").arg((id * 7919) % count, 5, 10, QLatin1Char('0'));
}

inline QString userName(int i) {
	return QStringLiteral("User %1").arg((i * 7919) % kUsers, 5, 10, QLatin1Char('0'));
}

/// The channel id that user i ends up in.
inline int channelOfUser(int i) {
	return 1 + i % kChannels;
}

/// The reference, first half: a plain QStandardItemModel given the root and the channels, each
/// appended to its parent. Returns the rows by channel id (the root at 0).
inline std::vector< QStandardItem * > fillReferenceChannels(QStandardItemModel &model) {
	std::vector< QStandardItem * > channels(kChannels + 1);
	channels[0] = new QStandardItem(QStringLiteral("Root"));
	model.appendRow(channels[0]);
	for (int id = 1; id <= kChannels; ++id) {
		auto *row = new QStandardItem(channelName(id));
		channels[static_cast< std::size_t >(parentOf(id))]->appendRow(row);
		channels[static_cast< std::size_t >(id)] = row;
	}
	return channels;
}

/// The reference, second half: one row per user appended to the user's channel.
inline void fillReferenceUsers(const std::vector< QStandardItem * > &channels) {
	for (int i = 0; i < kUsers; ++i) {
		channels[static_cast< std::size_t >(channelOfUser(i))]->appendRow(new QStandardItem(userName(i)));
	}
}

} // namespace LargeServer

#endif
