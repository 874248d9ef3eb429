/*
 * Checks OutsideLink against one table of URLs. judge gives each URL's verdict, and open either
 * passes the link to the desktop's handler or does not, using a canned answer to any question it
 * asks. A recording handler registered for every scheme in the table shows what was actually
 * opened.
 */
#include "ui/log/OutsideLink.h"

#include "TempEnvironment.h"

#include <QtCore/QObject>
#include <QtGui/QDesktopServices>

#include <gtest/gtest.h>

namespace {

/// Stands in for the desktop's handler of the schemes it is registered for.
class RecordingUrlHandler : public QObject {
	Q_OBJECT
public:
	QList< QUrl > opened;
public slots:
	void handle(const QUrl &url) { opened << url; }
};

class OutsideLinkTest : public ::testing::Test {
protected:
	void SetUp() override {
		for (const char *scheme : Schemes) {
			QDesktopServices::setUrlHandler(QLatin1String(scheme), &handler, "handle");
		}
	}
	void TearDown() override {
		for (const char *scheme : Schemes) {
			QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
		}
	}

	// Refused schemes are registered too, so a refused link that still reached the desktop would
	// show up in the handler's list.
	static constexpr const char *Schemes[] = {"http", "https", "mailto", "file", "qrc", "javascript", "irc"};
	TempEnvironment env;
	RecordingUrlHandler handler;
};

} // namespace

TEST_F(OutsideLinkTest, OpensWebLinksAsksForOthersAndNeverOpensLocalOnes) {
	struct Case {
		const char *url;
		OutsideLink::Verdict verdict;
		const char *answer;
		bool opens;
	};
	using V = OutsideLink::Verdict;
	for (const Case &c :
	     {Case{"https://example.org/a?b=c", V::Open, "", true}, Case{"HTTP://example.org/", V::Open, "", true},
	      Case{"mailto:someone@example.org", V::Ask, "yes", true},
	      Case{"irc://irc.example.org/room", V::Ask, "no", false},
	      Case{"irc://irc.example.org/room", V::Ask, "escape", false},
	      Case{"file:///etc/passwd", V::Refuse, "yes", false}, Case{"qrc:/icons/x.svg", V::Refuse, "yes", false},
	      Case{"javascript:alert(1)", V::Refuse, "yes", false}, Case{"relative/page.html", V::Refuse, "yes", false}}) {
		const QUrl url(QString::fromLatin1(c.url), QUrl::TolerantMode);
		EXPECT_EQ(OutsideLink::judge(url), c.verdict) << c.url;
		// The Ask rows differ only in this answer: yes opens the link, while no and escape leave
		// it unopened. The Open and Refuse rows give the same result whatever the answer is.
		env.set("DRENOT_TEST_MESSAGEBOX", c.answer);
		handler.opened.clear();
		EXPECT_EQ(OutsideLink::open(url, nullptr), c.opens) << c.url;
		EXPECT_EQ(handler.opened, c.opens ? QList< QUrl >{url} : QList< QUrl >{}) << c.url;
	}
}

#include "OutsideLink_test.moc"
