#ifndef DRENOT_NET_SERVERRESOLVER_H_
#define DRENOT_NET_SERVERRESOLVER_H_

#include "net/HostAddress.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>

/// One resolved target: a host with its port and addresses.
struct ServerResolverRecord {
	/// The service record's target, or the given host name when there was no service record.
	QString hostname;
	std::uint16_t port = 0;
	/// Service priority * 65535 + service weight; 0 without a service record.
	qint64 priority = 0;
	/// In the order of the lookup; IPv4 addresses in their mapped form.
	QList< HostAddress > addresses;
};

class ServerResolverPrivate;

/// Turns a host name and port into the addresses to connect to: through the "_palvor._tcp." service
/// records of the name when it has some, else through a lookup of the name itself. Works on the
/// thread it lives on, which must run an event loop until resolved().
class ServerResolver : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(ServerResolver)
public:
	ServerResolver();
	~ServerResolver() override;

	/// Starts the lookups; call once.
	void resolve(const QString &hostname, std::uint16_t port);
	/// The records collected so far, in the order their lookups finished.
	QList< ServerResolverRecord > records() const;

signals:
	/// Emitted once, when every lookup has finished.
	void resolved();

private:
	ServerResolverPrivate *d;
};

#endif // DRENOT_NET_SERVERRESOLVER_H_
