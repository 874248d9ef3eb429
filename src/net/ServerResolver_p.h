/*
 * Private state of ServerResolver: the requested host and port, the service records found, the
 * pending host lookups keyed by lookup id, and the records gathered so far. The slots take each
 * lookup's answer, and resolved() marks the end.
 */
#ifndef DRENOT_NET_SERVERRESOLVER_P_H_
#define DRENOT_NET_SERVERRESOLVER_P_H_

#include "net/ServerResolver.h"

#include <QtCore/QMap>
#include <QtNetwork/QDnsLookup>
#include <QtNetwork/QHostInfo>

class ServerResolverPrivate : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(ServerResolverPrivate)
public:
	explicit ServerResolverPrivate(QObject *parent);

	void resolve(const QString &hostname, std::uint16_t port);

	QString qsHostName;
	std::uint16_t usPort = 0;
	QList< QDnsServiceRecord > qlSrvRecords;
	/// Host-lookup id to the index of its service record.
	QMap< int, int > qmLookupIndex;
	int iRemaining = 0;
	QList< ServerResolverRecord > qlResolved;

signals:
	void resolved();

public slots:
	void srvResolved();
	void hostResolved(const QHostInfo &info);
	void hostFallbackResolved(const QHostInfo &info);
};

#endif // DRENOT_NET_SERVERRESOLVER_P_H_
