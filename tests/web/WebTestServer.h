#ifndef DRENOT_TESTS_WEB_WEBTESTSERVER_H_
#define DRENOT_TESTS_WEB_WEBTESTSERVER_H_

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <functional>

/// One request as the test server saw it.
struct SeenRequest {
	QString method;
	QString path;
	QString host;
	QMap< QString, QString > headers;
	QByteArray body;
};

/// How the server answers requests for one host.
struct Route {
	int status = 200;
	QList< QPair< QString, QString > > headers;
	QString body;
	/// The body is sent this many times over.
	int repeat = 1;
	/// Close the connection without answering.
	bool drop = false;
};

/// The loopback HTTPS server of web_test_server.py, with its own test certificate authority.
class WebTestServer {
public:
	/// certificateNames: DNS names of the server certificate.
	explicit WebTestServer(const QStringList &certificateNames);
	~WebTestServer();

	bool isRunning() const { return m_port != 0; }
	/// "127.0.0.1:<port>", the value for DRENOT_TEST_WEB_HOST.
	QByteArray address() const;
	/// The PEM file of the test certificate authority, the value for DRENOT_TEST_WEB_CA.
	QString caFile() const;

	/// Replaces every route; "*" is the route of hosts without their own.
	void setRoutes(const QMap< QString, Route > &routes);

	/// The requests seen since the last call.
	QList< SeenRequest > takeRequests();

private:
	QTemporaryDir m_dir;
	QProcess m_process;
	QByteArray m_pending;
	quint16 m_port = 0;
};

/// Runs the event loop until predicate holds or timeoutMs have passed; returns the predicate.
bool waitUntil(const std::function< bool() > &predicate, int timeoutMs = 5000);

#endif
