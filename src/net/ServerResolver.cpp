#include "net/ServerResolver.h"

#include "net/ServerResolver_p.h"

#include <QtCore/QMetaObject>
#include <QtNetwork/QHostAddress>

namespace {

QList< HostAddress > toHostAddresses(const QList< QHostAddress > &addresses) {
	QList< HostAddress > result;
	result.reserve(addresses.size());
	for (const QHostAddress &address : addresses) {
		result << HostAddress(address);
	}
	return result;
}

/// A name that is a numeric address (IPv4, or IPv6 without brackets) needs no lookup: a lookup would
/// only ask DNS for the address's reverse name, which nothing here uses. Fills `info` with just that
/// address and returns true for such a name.
bool addressLiteralInfo(const QString &name, int lookupId, QHostInfo *info) {
	QHostAddress address;
	if (!address.setAddress(name)) {
		return false;
	}
	*info = QHostInfo(lookupId);
	info->setAddresses({address});
	return true;
}

} // namespace

ServerResolverPrivate::ServerResolverPrivate(QObject *parent) : QObject(parent) {}

void ServerResolverPrivate::resolve(const QString &hostname, std::uint16_t port) {
	qsHostName = hostname;
	usPort = port;

	// A numeric address has no service records: go straight to the fallback with the address itself.
	// The result still arrives through the event loop, after resolve() has returned.
	QHostInfo literal;
	if (addressLiteralInfo(qsHostName, -1, &literal)) {
		QMetaObject::invokeMethod(
		    this, [this, literal]() { hostFallbackResolved(literal); }, Qt::QueuedConnection);
		return;
	}

	auto *lookup = new QDnsLookup(this);
	lookup->setType(QDnsLookup::SRV);
	lookup->setName(QLatin1String("_palvor._tcp.") + qsHostName);
#ifdef DRENOT_DEVELOPMENT_BUILD
	// Tests answer the service query from a name server of their own on the loopback interface.
	const QString testNameserver = qEnvironmentVariable("DRENOT_TEST_DNS_SERVER");
	if (!testNameserver.isEmpty()) {
		lookup->setNameserver(QHostAddress(testNameserver));
	}
#endif
	connect(lookup, &QDnsLookup::finished, this, &ServerResolverPrivate::srvResolved);
	lookup->lookup();
}

void ServerResolverPrivate::srvResolved() {
	auto *lookup = qobject_cast< QDnsLookup * >(sender());
	if (!lookup) {
		return;
	}
	qlSrvRecords = lookup->serviceRecords();
	iRemaining = qlSrvRecords.size();

	if (lookup->error() != QDnsLookup::NoError || qlSrvRecords.isEmpty()) {
		QHostInfo::lookupHost(qsHostName, this, SLOT(hostFallbackResolved(QHostInfo)));
	} else {
		for (int index = 0; index < qlSrvRecords.size(); ++index) {
			const QString target = qlSrvRecords.at(index).target();
			// A numeric target is taken as it is; its id is negative, as Qt's lookup ids are positive.
			QHostInfo literal;
			if (addressLiteralInfo(target, -1 - index, &literal)) {
				qmLookupIndex.insert(literal.lookupId(), index);
				QMetaObject::invokeMethod(
				    this, [this, literal]() { hostResolved(literal); }, Qt::QueuedConnection);
			} else {
				const int lookupId = QHostInfo::lookupHost(target, this, SLOT(hostResolved(QHostInfo)));
				qmLookupIndex.insert(lookupId, index);
			}
		}
	}
	lookup->deleteLater();
}

void ServerResolverPrivate::hostResolved(const QHostInfo &info) {
	const auto found = qmLookupIndex.find(info.lookupId());
	if (found == qmLookupIndex.end()) {
		return;
	}
	const QDnsServiceRecord &service = qlSrvRecords.at(found.value());
	qmLookupIndex.erase(found);

	if (info.error() == QHostInfo::NoError) {
		ServerResolverRecord record;
		record.hostname = service.target();
		record.port = service.port();
		record.priority = qint64(service.priority()) * 65535 + service.weight();
		record.addresses = toHostAddresses(info.addresses());
		qlResolved << record;
	}

	if (--iRemaining == 0) {
		emit resolved();
	}
}

void ServerResolverPrivate::hostFallbackResolved(const QHostInfo &info) {
	if (info.error() == QHostInfo::NoError) {
		ServerResolverRecord record;
		record.hostname = qsHostName;
		record.port = usPort;
		record.priority = 0;
		record.addresses = toHostAddresses(info.addresses());
		qlResolved << record;
	}
	emit resolved();
}

ServerResolver::ServerResolver() : QObject(nullptr), d(new ServerResolverPrivate(this)) {}

ServerResolver::~ServerResolver() = default;

void ServerResolver::resolve(const QString &hostname, std::uint16_t port) {
	connect(d, &ServerResolverPrivate::resolved, this, &ServerResolver::resolved);
	d->resolve(hostname, port);
}

QList< ServerResolverRecord > ServerResolver::records() const {
	return d->qlResolved;
}

#include "moc_ServerResolver.cpp"
#include "moc_ServerResolver_p.cpp"
