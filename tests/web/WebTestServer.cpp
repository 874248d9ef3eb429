/*
 * Runs the Python HTTPS test server as a child process and talks to it through files and standard
 * output. The constructor starts the process with a private temporary directory and reads the
 * "PORT " line the server prints. Routes reach the server through routes.json in that directory.
 * Each later line on standard output is a JSON record of one request, which takeRequests parses.
 * Bytes that do not yet form a whole line are kept in m_pending between calls. waitUntil lets
 * tests spin the Qt event loop until some condition holds.
 */
#include "WebTestServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

WebTestServer::WebTestServer(const QStringList &certificateNames) {
	m_process.setProcessChannelMode(QProcess::SeparateChannels);
	// Server diagnostics go to server.log in the temporary directory, so standard output carries
	// only the port line and request records.
	m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")));
	QStringList arguments{QStringLiteral(DRENOT_WEB_TEST_SERVER), m_dir.path()};
	m_process.start(QStringLiteral(DRENOT_PYTHON), arguments + certificateNames);
	// Writes an empty routes.json before the port is read, so the file already exists when the
	// first request is answered.
	setRoutes({});

	QElapsedTimer timer;
	timer.start();
	// Gives up after 15 seconds, or as soon as the process has exited; m_port stays 0 in that
	// case, and isRunning then reports false.
	while (m_port == 0 && timer.elapsed() < 15000 && m_process.state() != QProcess::NotRunning) {
		m_process.waitForReadyRead(100);
		m_pending += m_process.readAllStandardOutput();
		// Only one complete line is handled per pass, and lines without the "PORT " prefix are
		// dropped; anything after the newline stays in m_pending.
		const int end = m_pending.indexOf('\n');
		if (end >= 0) {
			const QByteArray line = m_pending.left(end);
			m_pending.remove(0, end + 1);
			if (line.startsWith("PORT ")) {
				// For example, "PORT 8443" gives 8443; text that is not a number gives 0, which
				// counts as not started.
				m_port = line.mid(5).toUShort();
			}
		}
	}
	EXPECT_NE(m_port, 0) << "the test web server did not start";
}

WebTestServer::~WebTestServer() {
	// Killed rather than asked to stop; the wait of up to 5 seconds lets the process be reaped
	// before the temporary directory is removed.
	m_process.kill();
	m_process.waitForFinished(5000);
}

QByteArray WebTestServer::address() const {
	return QByteArray("127.0.0.1:") + QByteArray::number(m_port);
}

QString WebTestServer::caFile() const {
	return m_dir.filePath(QStringLiteral("ca.pem"));
}

void WebTestServer::setRoutes(const QMap< QString, Route > &routes) {
	QJsonObject document;
	for (auto it = routes.cbegin(); it != routes.cend(); ++it) {
		QJsonArray headers;
		for (const auto &header : it->headers) {
			// Each header is written as a two-element [name, value] array, which keeps both their
			// order and any repeated names.
			headers.append(QJsonArray{header.first, header.second});
		}
		document.insert(it.key(), QJsonObject{{"status", it->status},
		                                      {"headers", headers},
		                                      {"body", it->body},
		                                      {"drop", it->drop},
		                                      {"repeat", it->repeat}});
	}
	// Written whole and renamed, so the server never reads half a file.
	const QString path = m_dir.filePath(QStringLiteral("routes.json"));
	QFile file(path + QStringLiteral(".new"));
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(QJsonDocument(document).toJson());
	file.close();
	// The old file is removed first because QFile::rename fails when the target already exists.
	QFile::remove(path);
	ASSERT_TRUE(QFile::rename(file.fileName(), path));
}

QList< SeenRequest > WebTestServer::takeRequests() {
	// A zero timeout only polls, so this call never blocks.
	m_process.waitForReadyRead(0);
	m_pending += m_process.readAllStandardOutput();
	QList< SeenRequest > seen;
	int end;
	// Only complete lines are consumed; a half-written record stays in m_pending until a later
	// call.
	while ((end = m_pending.indexOf('\n')) >= 0) {
		const QJsonObject record = QJsonDocument::fromJson(m_pending.left(end)).object();
		m_pending.remove(0, end + 1);
		SeenRequest request;
		request.method = record.value("method").toString();
		request.path = record.value("path").toString();
		request.host = record.value("host").toString();
		const QJsonObject headers = record.value("headers").toObject();
		for (auto it = headers.begin(); it != headers.end(); ++it) {
			// Header names are lowercased here, so tests look them up as, for example,
			// "content-type".
			request.headers.insert(it.key().toLower(), it.value().toString());
		}
		// The server sends bodies as base64 so that binary bodies fit into one JSON line.
		request.body = QByteArray::fromBase64(record.value("body").toString().toLatin1());
		seen << request;
	}
	return seen;
}

bool waitUntil(const std::function< bool() > &predicate, int timeoutMs) {
	QElapsedTimer timer;
	timer.start();
	// The predicate is checked before any waiting, so a condition that already holds returns true
	// at once.
	while (!predicate()) {
		if (timer.elapsed() > timeoutMs) {
			return false;
		}
		QEventLoop loop;
		// Each pass runs a nested event loop for about 5 ms, which lets replies, timers and queued
		// signals be delivered.
		QTimer::singleShot(5, &loop, &QEventLoop::quit);
		loop.exec();
	}
	return true;
}
