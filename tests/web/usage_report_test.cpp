/*
 * Checks Usage, which holds a single-shot QTimer child and POSTs one XML report to the usage host
 * when that timer fires. The fixture's recording manager counts the requests and finished replies
 * on the client side. The test server records what actually arrived. Tests fire the timer early
 * instead of waiting for the real delay.
 */
#include "WebFixture.h"
#include "web/UsageReport.h"

#include <QtCore/QSysInfo>
#include <QtCore/QTimer>
#include <QtXml/QDomDocument>

namespace {

const QString usageHost = QStringLiteral("usage.drenot-services.invalid");

class UsageReportTest : public WebFixture {
protected:
	// The two audio systems set here are the values expected in the report's "in" and "out"
	// elements.
	void SetUp() override {
		WebFixture::SetUp();
		settings().input_system = "PulseAudio";
		settings().output_system = "ALSA";
		server().setRoutes({{usageHost, Route{200, {}, "thanks"}}});
	}

	/// Fires the report timer of usage now.
	static void fireTimer(Usage &usage) {
		// Finds the first QTimer child. start(0) restarts it with a zero interval, so it fires on
		// the next pass of the event loop.
		QTimer *timer = usage.findChild< QTimer * >();
		// If this fails, only this helper returns, and the calling test goes on without the timer
		// having fired.
		ASSERT_NE(timer, nullptr);
		timer->start(0);
	}
};

TEST_F(UsageReportTest, ReportIsScheduledTenMinutesAhead) {
	Usage usage;
	QTimer *timer = usage.findChild< QTimer * >();
	ASSERT_NE(timer, nullptr);
	EXPECT_TRUE(timer->isActive());
	EXPECT_TRUE(timer->isSingleShot());
	// 600000 ms is ten minutes: 10 × 60 × 1000.
	EXPECT_EQ(timer->interval(), 600000);
	EXPECT_TRUE(manager().requests.isEmpty());
}

TEST_F(UsageReportTest, PostsTheReportDocumentOnceWhenTheTimerFires) {
	Usage usage;
	fireTimer(usage);
	// finishedReplies is incremented by the recording manager's finished signal, so this waits
	// until the POST has been fully answered.
	ASSERT_TRUE(waitUntil([&]() { return manager().finishedReplies == 1; }));
	ASSERT_EQ(manager().requests.size(), 1);

	const QList< SeenRequest > seen = server().takeRequests();
	ASSERT_EQ(seen.size(), 1);
	const SeenRequest &report = seen[0];
	EXPECT_EQ(report.method, "POST");
	EXPECT_EQ(report.host, usageHost);
	EXPECT_EQ(report.path, "/v1/report");
	EXPECT_EQ(report.headers.value("content-type"), "text/xml");
	EXPECT_EQ(report.headers.value("user-agent"),
	          QStringLiteral("Mozilla/5.0 (Linux; %1) Palvor/1.5.3").arg(QSysInfo::productVersion()));

	// The report has no XML declaration; it starts directly with the root element, and children
	// are indented by one space.
	EXPECT_FALSE(report.body.startsWith("<?xml"));
	EXPECT_TRUE(report.body.startsWith("<usage>\n <machash>")) << report.body.toStdString();
	EXPECT_EQ(report.body, Usage::reportDocument());

	QDomDocument document;
	ASSERT_TRUE(document.setContent(report.body));
	const QDomElement root = document.documentElement();
	EXPECT_EQ(root.tagName(), "usage");
	QStringList names;
	QMap< QString, QString > texts;
	// Only direct children of the root are visited, recording both their order and their text.
	for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
		names << child.tagName();
		texts.insert(child.tagName(), child.text());
		EXPECT_TRUE(child.firstChildElement().isNull()) << "elements hold text only";
	}
	// The names are compared as an ordered list, so a reordered, missing or repeated element fails
	// this check.
	EXPECT_EQ(names, (QStringList{"machash", "arch", "version", "release", "os", "osarch", "osver", "osverbose", "qt",
	                              "cpu_id", "cpu_extid", "cpu_sse2", "in", "out", "lcd"}));
	EXPECT_EQ(texts.value("in"), "PulseAudio");
	EXPECT_EQ(texts.value("out"), "ALSA");
	EXPECT_EQ(texts.value("lcd"), "0");
	EXPECT_EQ(texts.value("version"), "1.5.3");
	EXPECT_EQ(texts.value("qt"), QString::fromLatin1(qVersion()));

	// Sent once: nothing follows.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_EQ(manager().requests.size(), 1);
}

TEST_F(UsageReportTest, NothingIsSentWhenStatisticsAreOffAtThatMoment) {
	Usage usage;
	// The setting is switched off after construction, so this checks its value at the moment the
	// timer fires, not when Usage is created.
	settings().send_usage_statistics = false;
	fireTimer(usage);
	QTimer *timer = usage.findChild< QTimer * >();
	// The timer becomes inactive once it has fired, and that is the signal that the decision not
	// to send has been made.
	ASSERT_TRUE(waitUntil([&]() { return !timer->isActive(); }));
	// Turning the setting on afterwards does not bring the report back.
	settings().send_usage_statistics = true;
	QCoreApplication::processEvents();
	EXPECT_TRUE(manager().requests.isEmpty());
	EXPECT_FALSE(timer->isActive());
}

TEST_F(UsageReportTest, FailingPostIsNotRetried) {
	// A 503 answer makes the single POST fail.
	server().setRoutes({{usageHost, Route{503, {}, "busy"}}});
	Usage usage;
	// registerUsage is called directly here instead of firing the timer.
	usage.registerUsage();
	ASSERT_TRUE(waitUntil([&]() { return manager().finishedReplies == 1; }));
	// Flushing deferred deletions and then processing events gives any retry the chance to be
	// created before the count is checked.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	QCoreApplication::processEvents();
	EXPECT_EQ(manager().requests.size(), 1);
	EXPECT_EQ(server().takeRequests().size(), 1);
}

TEST_F(UsageReportTest, DestroyingTheWindowsReportBeforeTheDelaySendsNothing) {
	{ Usage usage; }
	QCoreApplication::processEvents();
	EXPECT_TRUE(manager().requests.isEmpty());
}

} // namespace
