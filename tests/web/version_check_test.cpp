/*
 * Checks VersionCheck. prepareRequest builds a relative URL whose query describes the client, its
 * settings and a SHA-1 digest of the executable. Qt warnings are captured by a message handler
 * installed for each test, so tests can compare the exact warning texts. The last two tests show
 * that a constructed VersionCheck deletes itself without making any request, even when its parent
 * goes away first.
 */
#include "WebFixture.h"
#include "web/VersionCheck.h"

#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>

namespace {

// A global, because qInstallMessageHandler takes a plain function pointer that cannot carry any
// state.
QStringList capturedWarnings;

// Only warnings are recorded; every other message type is dropped and is not passed to the
// previous handler.
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message) {
	if (type == QtWarningMsg) {
		capturedWarnings << message;
	}
}

class VersionCheckTest : public WebFixture {
protected:
	void SetUp() override {
		WebFixture::SetUp();
		capturedWarnings.clear();
		m_previousHandler = qInstallMessageHandler(captureWarnings);
		// "abc" has a well-known SHA-1 digest.
		QFile binary(environment().path("drenot-binary"));
		ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
		// QFile closes the file when it goes out of scope at the end of SetUp, so the bytes are on
		// disk before any test reads them.
		binary.write("abc");
	}
	void TearDown() override {
		// The previous handler is restored before the fixture tears down, so later output is not
		// captured into the global.
		qInstallMessageHandler(m_previousHandler);
		WebFixture::TearDown();
	}

	QString binaryPath() { return environment().path("drenot-binary"); }

private:
	QtMessageHandler m_previousHandler = nullptr;
};

// The expected sha1 query value for the three-byte binary written in SetUp.
const QString abcDigest = QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d");

TEST_F(VersionCheckTest, QueryDescribesTheClientInOrder) {
	const struct {
		bool automatic;
		bool usage;
		QString language;
		// The order is ver, os, nousage (only when usage is false), auto (only when automatic),
		// locale, sha1; for example, automatic with usage off gives "nousage=1&auto=1".
		QString query;
	} cases[] = {
	    {false, true, "tr", "ver=1.5.3&os=LinuxX64&locale=tr&sha1=" + abcDigest},
	    {true, false, "en", "ver=1.5.3&os=LinuxX64&nousage=1&auto=1&locale=en&sha1=" + abcDigest},
	    {true, true, "de_DE", "ver=1.5.3&os=LinuxX64&auto=1&locale=de_DE&sha1=" + abcDigest},
	    {false, false, "", "ver=1.5.3&os=LinuxX64&nousage=1&locale=" + QLocale::system().name() + "&sha1=" + abcDigest},
	};
	for (const auto &c : cases) {
		const QUrl url = VersionCheck::prepareRequest(c.automatic, c.usage, c.language, binaryPath());
		EXPECT_EQ(url.path(), "/v1/version-check");
		// The URL is relative, with no scheme or host, so only its path and query are fixed here.
		EXPECT_TRUE(url.scheme().isEmpty());
		EXPECT_TRUE(url.host().isEmpty());
		EXPECT_EQ(url.query(), c.query);
	}
	EXPECT_TRUE(capturedWarnings.isEmpty());
}

TEST_F(VersionCheckTest, UnreadableOrEmptyExecutableGivesWarningAndNoDigest) {
	// A missing file and an empty file each drop the sha1 pair entirely, and each gives its own
	// warning.
	const QUrl missing = VersionCheck::prepareRequest(false, true, "en", environment().path("no-such-file"));
	EXPECT_EQ(missing.query(), "ver=1.5.3&os=LinuxX64&locale=en");
	EXPECT_EQ(capturedWarnings, QStringList{"VersionCheck: Failed to open binary"});

	capturedWarnings.clear();
	QFile empty(environment().path("empty-binary"));
	ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
	empty.close();
	const QUrl small = VersionCheck::prepareRequest(false, true, "en", empty.fileName());
	EXPECT_EQ(small.query(), "ver=1.5.3&os=LinuxX64&locale=en");
	EXPECT_EQ(capturedWarnings, QStringList{"VersionCheck: suspiciously small binary"});
}

TEST_F(VersionCheckTest, CheckEndsItselfWithoutSendingAnything) {
	QObject parent;
	QPointer< VersionCheck > automatic = new VersionCheck(true, &parent);
	QPointer< VersionCheck > manual = new VersionCheck(false, &parent);
	// The parent is still alive here, so both pointers becoming null means each check deleted
	// itself.
	EXPECT_TRUE(waitUntil([&]() { return automatic.isNull() && manual.isNull(); }));
	EXPECT_TRUE(manager().requests.isEmpty());
	EXPECT_TRUE(server().takeRequests().isEmpty());
	EXPECT_TRUE(capturedWarnings.isEmpty()) << capturedWarnings.join('\n').toStdString();
}

TEST_F(VersionCheckTest, DeletingTheParentDuringPreparationIsSafe) {
	auto *parent = new QObject;
	new VersionCheck(false, parent);
	// Deleting the parent destroys the check synchronously, so any work it had queued must not go
	// on to issue a request.
	delete parent;
	EXPECT_TRUE(manager().requests.isEmpty());
}

} // namespace
