// The server browser's host lookups and its UDP pings without a connection.

#include "ui/connect/ConnectDialog.h"

#include "core/Timer.h"
#include "net/ServerResolver.h"
#include "settings/GlobalState.h"
#include "ui/connect/ServerItem.h"
#include "ui/connect/ServerView.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

using Palvor::Protocol::ByteSpan;
using Palvor::Protocol::PingPacketData;
using Palvor::Protocol::ProtobufIntroductionVersion;

namespace {

// Microseconds, the unit of monotonicMicroseconds and of every time stamp here. timeTick uses it
// as the least gap between pings of the selected or hovered entry, and as the length of one
// round-robin cycle.
constexpr std::uint64_t oneSecond = 1000000;
// A datagram whose first byte is not the ping message type is decoded as a legacy ping only when
// its length is exactly one of these two sizes.
constexpr int extendedReplySize = 24;
constexpr int legacyEchoSize = 12;

// Copies the encoder's bytes into a QByteArray for writeDatagram.
QByteArray toByteArray(const ByteSpan &span) {
	return QByteArray(reinterpret_cast< const char * >(span.data), static_cast< int >(span.size));
}

} // namespace

// pingAddress mixes this value into each ping and handleReply compares echoes against it, so both
// use the same origin, startTime.
std::uint64_t ConnectDialog::elapsed() const {
	return monotonicMicroseconds() - startTime;
}

// Walks every ancestor and gives false if any is collapsed, so the round-robin in timeTick skips
// rows the user cannot see. An entry without a parent gives true.
bool ConnectDialog::groupsExpanded(const ServerItem *entry) const {
	for (const QTreeWidgetItem *group = entry->parent(); group; group = group->parent()) {
		if (!group->isExpanded()) {
			return false;
		}
	}
	return true;
}

// Each tick first selects the last used server once it appears, and may connect to it. It then
// starts at most one host lookup and pings the addresses of at most one entry.
void ConnectDialog::timeTick() {
	const Settings &config = g_globalState->settings;
	// The search matches the exact, case-sensitive label at any depth. Groups are skipped, and
	// only the first non-group match is used.
	if (!lastServerFound && !config.server_name.isEmpty()) {
		const QList< QTreeWidgetItem * > matches = qtwServers->findItems(
		    config.server_name, Qt::MatchExactly | Qt::MatchCaseSensitive | Qt::MatchRecursive, 0);
		for (QTreeWidgetItem *match : matches) {
			auto *entry = static_cast< ServerItem * >(match);
			if (entry->isGroup) {
				continue;
			}
			qtwServers->setCurrentItem(entry);
			lastServerFound = true;
			if (config.auto_connect_to_last_server && autoConnect) {
				autoConnectItem = entry;
				// With no addresses yet and lookups on, autoConnectItem makes lookedUp accept once
				// this entry resolves.
				if (!entry->addresses.isEmpty() || !allowHostLookup) {
					accept();
					return;
				}
			}
			break;
		}
	}

	const std::uint64_t now = monotonicMicroseconds();
	if (allowHostLookup) {
		// Starts the first queued name that is neither running nor waiting out a recent failure.
		// Its key moves to the back, so later ticks turn to other names.
		for (int i = 0; i < lookupQueue.size(); ++i) {
			const ServerLookupKey key = lookupQueue.at(i);
			if (lookupsRunning.contains(key)) {
				continue;
			}
			// A name that failed recently waits before it is asked for again.
			const auto failed = lookupFailures.constFind(key);
			if (failed != lookupFailures.cend() && now - failed.value() < lookupRetryInterval) {
				continue;
			}
			lookupQueue.removeAt(i);
			lookupQueue.append(key);
			lookupsRunning.insert(key);
			// resolverKeys lets lookedUp map the finished resolver back to the key it was asked
			// for.
			auto *resolver = new ServerResolver();
			resolver->setParent(this);
			connect(resolver, &ServerResolver::resolved, this, &ConnectDialog::lookedUp);
			resolverKeys.insert(resolver, key);
			resolver->resolve(key.hostname, key.port);
			break;
		}
	}

	ServerItem *candidate = nullptr;
	auto *current = static_cast< ServerItem * >(qtwServers->currentItem());
	auto *hovered =
	    static_cast< ServerItem * >(qtwServers->itemAt(qtwServers->viewport()->mapFromGlobal(QCursor::pos())));
	if (current && current->isGroup) {
		current = nullptr;
	}
	if (hovered && hovered->isGroup) {
		hovered = nullptr;
	}
	// The selected entry wins once its own one-second spacing has passed; the hovered entry comes
	// next. Each has its own last-ping time.
	if (current && now - currentPingTime >= oneSecond) {
		candidate = current;
	} else if (hovered && now - hoverPingTime >= oneSecond) {
		candidate = hovered;
	}
	// An unresolved candidate is not pinged. If its key is queued, it moves to the front so the
	// next lookup serves it.
	if (candidate && candidate->addresses.isEmpty()) {
		if (!candidate->hostname.isEmpty()) {
			const ServerLookupKey key(candidate->hostname, candidate->port);
			if (lookupQueue.removeAll(key) > 0) {
				lookupQueue.prepend(key);
			}
		}
		candidate = nullptr;
	}

	if (!candidate) {
		if (items.isEmpty()) {
			return;
		}
		// At most one full pass over the entries: the list can change while the tick runs.
		for (int tried = 0; tried <= items.size(); ++tried) {
			++pingIndex;
			if (pingIndex >= items.size()) {
				if (now - cycleStartTime <= oneSecond) {
					return;
				}
				cycleStartTime += oneSecond;
				pingIndex = 0;
			}
			ServerItem *entry = items.at(pingIndex);
			if (!entry->addresses.isEmpty() && groupsExpanded(entry)) {
				candidate = entry;
				break;
			}
		}
		if (!candidate) {
			return;
		}
	}

	// These times advance even when pinging is off, so the choice between selected and hovered
	// behaves the same.
	if (candidate == current) {
		currentPingTime = now;
	}
	if (candidate == hovered) {
		hoverPingTime = now;
	}
	if (!allowPing) {
		return;
	}
	const QList< ServerAddress > addresses = candidate->addresses;
	const std::uint64_t version = candidate->version;
	for (const ServerAddress &address : addresses) {
		pingAddress(address.host, address.port, version);
	}
}

// Does nothing when lookups are off. Without addresses it tries a literal IP in the hostname, then
// lookupCache; if still empty the entry waits in lookupWaiters. Otherwise each address maps to the
// entry in pingTargets.
void ConnectDialog::startLookup(ServerItem *entry) {
	if (!allowHostLookup) {
		return;
	}
	const ServerLookupKey key(entry->hostname, entry->port);
	if (entry->addresses.isEmpty()) {
		QHostAddress literal;
		if (literal.setAddress(entry->hostname)) {
			entry->addresses = {ServerAddress(HostAddress(literal), entry->port)};
		} else if (const auto cached = lookupCache.constFind(key); cached != lookupCache.cend()) {
			entry->addresses = cached.value();
		}
	}
	if (entry == qtwServers->currentItem()) {
		connectButton()->setEnabled(!entry->addresses.isEmpty());
	}
	if (entry->addresses.isEmpty()) {
		// Only the first waiter queues the key: public entries at the back, others at the front.
		// Later entries for the same host and port just join the waiter set, so one lookup serves
		// them all.
		if (!lookupWaiters.contains(key)) {
			if (entry->kind == ServerItem::PublicKind) {
				lookupQueue.append(key);
			} else {
				lookupQueue.prepend(key);
			}
		}
		lookupWaiters[key].insert(entry);
		return;
	}
	for (const ServerAddress &address : qAsConst(entry->addresses)) {
		pingTargets[address].insert(entry);
	}
}

// Undoes startLookup. An address left without entries loses its identifier, so handleReply ignores
// it; a key left without waiters leaves the queue, though a running resolver still reports.
void ConnectDialog::stopLookup(ServerItem *entry) {
	if (!allowHostLookup) {
		return;
	}
	for (const ServerAddress &address : qAsConst(entry->addresses)) {
		auto targets = pingTargets.find(address);
		if (targets == pingTargets.end()) {
			continue;
		}
		targets->remove(entry);
		if (targets->isEmpty()) {
			pingTargets.erase(targets);
			pingIdentifiers.remove(address);
		}
	}
	const ServerLookupKey key(entry->hostname, entry->port);
	auto waiters = lookupWaiters.find(key);
	if (waiters != lookupWaiters.end()) {
		waiters->remove(entry);
		if (waiters->isEmpty()) {
			lookupWaiters.erase(waiters);
			lookupQueue.removeAll(key);
		}
	}
}

// Merges the addresses of all records, dropping duplicates and keeping first-seen order.
void ConnectDialog::lookedUp() {
	auto *resolver = qobject_cast< ServerResolver * >(sender());
	if (!resolver) {
		return;
	}
	resolver->deleteLater();
	const QList< ServerResolverRecord > records = resolver->records();
	const auto asked = resolverKeys.constFind(resolver);
	if (asked == resolverKeys.cend()) {
		return;
	}
	const ServerLookupKey key = asked.value();
	resolverKeys.erase(asked);
	lookupsRunning.remove(key);

	QList< ServerAddress > addresses;
	for (const ServerResolverRecord &record : records) {
		for (const HostAddress &host : record.addresses) {
			const ServerAddress address(host, record.port);
			if (!addresses.contains(address)) {
				addresses.append(address);
			}
		}
	}
	// A failure records its time; timeTick then skips the key for lookupRetryInterval, and the
	// waiters stay in place for the retry.
	if (addresses.isEmpty()) {
		lookupFailures.insert(key, monotonicMicroseconds());
		return;
	}
	lookupFailures.remove(key);

	// Taken as a copy because the key's waiter set is removed below while this set is walked
	// again.
	const QSet< ServerItem * > waiting = lookupWaiters.value(key);
	for (ServerItem *entry : waiting) {
		for (const ServerAddress &address : qAsConst(addresses)) {
			pingTargets[address].insert(entry);
		}
		entry->addresses = addresses;
	}
	lookupQueue.removeAll(key);
	// A later startLookup for the same host and port then gets the addresses at once, without
	// queueing.
	lookupCache.insert(key, addresses);
	lookupWaiters.remove(key);

	for (ServerItem *entry : waiting) {
		if (entry != qtwServers->currentItem()) {
			continue;
		}
		editButton->setEnabled(entry->parentItem == qtwServers->favoriteRoot);
		connectButton()->setEnabled(!entry->addresses.isEmpty() || !allowHostLookup);
		lastServerFound = true;
		// If the selected entry is the one timeTick chose for auto-connect, the dialog accepts
		// here and sends no pings.
		if (entry == autoConnectItem) {
			accept();
			return;
		}
	}
	if (allowPing) {
		for (const ServerAddress &address : qAsConst(addresses)) {
			pingAddress(address.host, address.port, 0);
		}
	}
}

// Returns null when the target's address family has no bound socket; callers then send nothing.
QUdpSocket *ConnectDialog::socketFor(const QHostAddress &target) const {
	if (ipv4Bound && target.protocol() == QAbstractSocket::IPv4Protocol) {
		return socket4;
	}
	if (ipv6Bound && target.protocol() == QAbstractSocket::IPv6Protocol) {
		return socket6;
	}
	return nullptr;
}

// Each address gets a random identifier in its upper 32 bits, kept until stopLookup drops it. The
// stamp sent is elapsed() XOR that identifier. Example: identifier 0xABCD00000000 and elapsed 1500
// give 0xABCD000005DC.
void ConnectDialog::pingAddress(const HostAddress &address, quint16 port, std::uint64_t version) {
	const ServerAddress serverAddress(address, port);
	auto identifier = pingIdentifiers.find(serverAddress);
	if (identifier == pingIdentifiers.end()) {
		identifier = pingIdentifiers.insert(serverAddress,
		                                    static_cast< std::uint64_t >(QRandomGenerator::global()->generate()) << 32);
	}
	PingPacketData data;
	data.timestamp = elapsed() ^ identifier.value();
	data.requestExtendedInformation = true;

	const QHostAddress target = address.toAddress();
	QUdpSocket *socket = socketFor(target);
	if (!socket) {
		return;
	}
	pingEncoder.setPeerVersion(version);
	const QByteArray datagram = toByteArray(pingEncoder.encodePingPacket(data));
	if (!datagram.isEmpty()) {
		socket->writeDatagram(datagram, target, port);
	}
	// With version 0 the server's format is unknown, so the same data is also sent encoded for
	// ProtobufIntroductionVersion.
	if (version == 0) {
		sendProtobufPing(address, port, data);
	}
	// Every entry sharing this address counts one sent ping; the tool tip compares received
	// against this count.
	for (ServerItem *entry : pingTargets.value(serverAddress)) {
		++entry->sent;
	}
}

void ConnectDialog::sendProtobufPing(const HostAddress &address, quint16 port, const PingPacketData &data) {
	pingEncoder.setPeerVersion(ProtobufIntroductionVersion);
	const QByteArray datagram = toByteArray(pingEncoder.encodePingPacket(data));
	const QHostAddress target = address.toAddress();
	if (QUdpSocket *socket = socketFor(target); socket && !datagram.isEmpty()) {
		socket->writeDatagram(datagram, target, port);
	}
}

void ConnectDialog::udpReply() {
	auto *socket = qobject_cast< QUdpSocket * >(sender());
	if (socket) {
		readReplies(socket);
	}
}

// The decoder is reset to version 0 for each datagram. A first byte equal to the ping type marks a
// protobuf ping, decoded from the next byte on. Datagrams under two bytes, or that fail to decode,
// are skipped.
void ConnectDialog::readReplies(QUdpSocket *socket) {
	while (socket->hasPendingDatagrams()) {
		QHostAddress sender;
		quint16 senderPort = 0;
		std::uint8_t *buffer = pingDecoder.receiveBuffer();
		const qint64 length =
		    socket->readDatagram(reinterpret_cast< char * >(buffer),
		                         static_cast< qint64 >(pingDecoder.receiveBufferSize()), &sender, &senderPort);
		pingDecoder.setPeerVersion(0);
		if (length < 2) {
			continue;
		}
		const ByteSpan packet(buffer, static_cast< std::size_t >(length));
		bool decoded = false;
		if (buffer[0] == static_cast< std::uint8_t >(Palvor::Protocol::UDPMessageType::Ping)) {
			pingDecoder.setPeerVersion(ProtobufIntroductionVersion);
			decoded = pingDecoder.decodePing(ByteSpan(buffer + 1, packet.size - 1));
		} else if (length == legacyEchoSize || length == extendedReplySize) {
			decoded = pingDecoder.decodeLegacyPing(packet);
		}
		if (!decoded) {
			continue;
		}
		// Clears a "0" scope id, because handleReply looks up the sender by exact address and
		// port.
		if (sender.scopeId() == QLatin1String("0")) {
			sender.setScopeId(QString());
		}
		handleReply(pingDecoder.decodedPing(), ServerAddress(HostAddress(sender), senderPort));
	}
}

// Only replies from an address that is still targeted and still has an identifier count.
void ConnectDialog::handleReply(const PingPacketData &reply, const ServerAddress &from) {
	const auto targets = pingTargets.constFind(from);
	const auto identifier = pingIdentifiers.constFind(from);
	if (targets == pingTargets.cend() || identifier == pingIdentifiers.cend()) {
		return;
	}
	// The echoed value with our identifier removed is the moment the ping left. A value from the
	// future means the identifier did not match (a forged or stale reply): it is dropped.
	const std::uint64_t now = elapsed();
	// Example: stamp 0xABCD000005DC XOR 0xABCD00000000 gives 1500.
	const std::uint64_t sentAt = reply.timestamp ^ identifier.value();
	if (sentAt > now) {
		return;
	}
	// A round trip in microseconds. Every entry sharing the address gets the same sample, server
	// version and per-user bandwidth.
	const double roundTrip = static_cast< double >(now - sentAt);
	const QSet< ServerItem * > entries = targets.value();
	for (ServerItem *entry : entries) {
		entry->version = reply.serverVersion;
		entry->bandwidth = reply.maxBandwidthPerUser;
		// An entry without a sort value takes the one pingCache holds for its host and port, or
		// stays at 0.
		if (entry->sortPing == 0) {
			entry->sortPing = pingCache.value(ServerLookupKey(entry->hostname, entry->port), 0);
		}
		entry->setPingData(roundTrip, reply.userCount, reply.maxUserCount);
		if (entry->kind == ServerItem::PublicKind) {
			updateVisibility(entry);
		}
	}
}
