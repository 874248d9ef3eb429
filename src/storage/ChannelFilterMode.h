#ifndef DRENOT_STORAGE_CHANNELFILTERMODE_H_
#define DRENOT_STORAGE_CHANNELFILTERMODE_H_

/// How a channel is shown when the user tree filters channels; stored per server and
/// channel in the local database table `filtered_channels` under these numbers.
enum class ChannelFilterMode { Normal = 0, Hide = 1, Pin = 2 };

#endif
