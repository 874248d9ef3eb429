#ifndef DRENOT_UI_CONNECT_PUBLICSERVERLIST_H_
#define DRENOT_UI_CONNECT_PUBLICSERVERLIST_H_

#include "ui/connect/ServerItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>

/// The public server list that every server browser of the process shares, with the time of its
/// last successful fetch. GUI thread only.
namespace PublicServerList {

/// Replies larger than this are refused without being read further.
constexpr qint64 maximumReplySize = 4 * 1024 * 1024;
/// Entries beyond this number in one reply are ignored.
constexpr int maximumEntries = 10000;
/// After this long the list is dropped and fetched again.
constexpr std::uint64_t maximumAge = 1440ULL * 1000000ULL;

/// The "server" children of the document element, in document order. Malformed input gives the
/// entries read before the fault; never fails.
QList< PublicInfo > parse(const QByteArray &xml);

QList< PublicInfo > &entries();
void clear();
/// Monotonic microseconds of the last fetch that carried data, or of program start.
std::uint64_t fetchTime();
void setFetchTime(std::uint64_t time);

} // namespace PublicServerList

#endif
