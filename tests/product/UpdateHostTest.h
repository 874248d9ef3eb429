#ifndef DRENOT_TESTS_PRODUCT_UPDATEHOSTTEST_H_
#define DRENOT_TESTS_PRODUCT_UPDATEHOSTTEST_H_

#include "TempEnvironment.h"
#include "web/WebTestServer.h"

#include <QtCore/QUrl>

#include <gtest/gtest.h>

/// Tests against the local HTTPS update host ("localhost", its own test authority trusted through
/// the update hooks; certificates are still verified). One host serves the whole suite.
class UpdateHostTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { s_server = new WebTestServer({QStringLiteral("localhost")}); }
	static void TearDownTestSuite() {
		delete s_server;
		s_server = nullptr;
	}
	void SetUp() override {
		ASSERT_TRUE(s_server->isRunning());
		env.set("DRENOT_FORCE_UPDATE_CHECK", "1");
		env.set("DRENOT_TEST_UPDATE_CA", s_server->caFile().toUtf8());
		s_server->takeRequests();
	}

	/// An address on the update host.
	static QUrl hostUrl(const QString &path) {
		const QByteArray port = s_server->address().mid(s_server->address().indexOf(':') + 1);
		return QUrl(QStringLiteral("https://localhost:%1%2").arg(QString::fromLatin1(port), path));
	}

	static inline WebTestServer *s_server = nullptr;
	TempEnvironment env;
};

#endif
