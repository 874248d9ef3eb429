/*
 * Checks how ServerInformation turns server facts into display text and how its dialog shows them.
 * ServerInformation::describe maps a Facts value to a Texts record of strings. The table-driven
 * test reads one field of that record at a time through a member pointer. The dialog tests build
 * the widget from the same facts and check its labels, its statistics table and which widgets are
 * visible. Every case starts from baseFacts and changes only what it tests.
 */
#include "AdminFixture.h"

#include "ui/admin/ServerInformation.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

#include <cmath>
#include <limits>

namespace {

using Facts = ServerInformation::Facts;

// A connected server with 5 of 100 users and a non-zero version. Cases that leave a field unset
// see its unknown text, such as '-' for bandwidth and ping.
Facts baseFacts() {
	Facts facts;
	facts.server.host = QStringLiteral("voice.example");
	facts.server.port = 64738;
	facts.users = 5;
	facts.maxUsers = 100;
	facts.server.version = (std::uint64_t(1) << 48) | (std::uint64_t(5) << 32);
	facts.server.hasConnection = true;
	return facts;
}

// The shown mean is sum divided by count, and the deviation is the square root of variance.
PingStatistics ping(std::uint64_t count, double sum, double variance) {
	PingStatistics statistics;
	statistics.count = count;
	statistics.sum = sum;
	statistics.variance = variance;
	return statistics;
}

TEST_F(AdminTest, ServerFactsBecomeLabelTexts) {
	struct Case {
		const char *what;
		std::function< void(Facts &) > change;
		QString ServerInformation::Texts::*field;
		QString expected;
	};
	const double nan = std::numeric_limits< double >::quiet_NaN();
	// Latency example: 10 pings summing to 234.4 ms give 23.4 ms, and variance 1.44 gives σ = 1.2
	// ms. A negative variance keeps the mean but shows '-' for σ, while NaN turns the whole line
	// into '-'. A maximum of 0 still prints as '5 / 0', and 72000 allowed shows as 72.0 kBit/s.
	const std::vector< Case > cases = {
	    {"users", [](Facts &) {}, &ServerInformation::Texts::users, "5 / 100"},
	    {"no maximum", [](Facts &f) { f.maxUsers = 0; }, &ServerInformation::Texts::users, "5 / 0"},
	    {"os and version",
	     [](Facts &f) {
		     f.server.os = "Linux";
		     f.server.osVersion = "6.1";
	     },
	     &ServerInformation::Texts::os, "Linux (6.1)"},
	    {"os only", [](Facts &f) { f.server.os = "Linux"; }, &ServerInformation::Texts::os, "Linux"},
	    {"no os", [](Facts &f) { f.server.osVersion = "6.1"; }, &ServerInformation::Texts::os, "Unknown"},
	    {"allowed", [](Facts &f) { f.maxBandwidth = 72000; }, &ServerInformation::Texts::allowed, "72.0 kBit/s"},
	    {"allowed unknown", [](Facts &) {}, &ServerInformation::Texts::allowed, "-"},
	    {"current unknown", [](Facts &) {}, &ServerInformation::Texts::current, "-"},
	    {"no version yet", [](Facts &f) { f.server.version = 0; }, &ServerInformation::Texts::protocol,
	     "Unknown Version"},
	    {"no release", [](Facts &) {}, &ServerInformation::Texts::release, "Unknown"},
	    {"latency", [](Facts &f) { f.server.udpPing = ping(10, 234.4, 1.44); }, &ServerInformation::Texts::udpLatency,
	     QString::fromUtf8("23.4 ms (\u03C3 = 1.2 ms)")},
	    {"no ping yet", [](Facts &) {}, &ServerInformation::Texts::tcpLatency, "-"},
	    {"NaN ping", [&](Facts &f) { f.server.tcpPing = ping(3, nan, nan); }, &ServerInformation::Texts::tcpLatency,
	     "-"},
	    {"negative variance", [](Facts &f) { f.server.tcpPing = ping(2, 4.0, -1.0); },
	     &ServerInformation::Texts::tcpLatency, QString::fromUtf8("2.0 ms (\u03C3 = - ms)")},
	    {"huge ping", [](Facts &f) { f.server.tcpPing = ping(1, 1e300, 0); }, &ServerInformation::Texts::tcpLatency,
	     QString::fromUtf8("%1 ms (\u03C3 = 0.0 ms)").arg(1e300, 0, 'f', 1)},
	    {"no cipher", [](Facts &) {}, &ServerInformation::Texts::cipher, "Unknown"},
	    {"forward secrecy", [](Facts &f) { f.server.forwardSecrecy = true; }, &ServerInformation::Texts::forwardSecrecy,
	     "Yes"},
	};
	// A fresh copy per case keeps one case's change from reaching the next.
	for (const Case &c : cases) {
		Facts facts = baseFacts();
		c.change(facts);
		EXPECT_EQ(ServerInformation::describe(facts).*c.field, c.expected) << c.what;
	}
}

// Server-supplied strings must reach the labels as plain text, so markup in the OS name is shown
// literally rather than rendered. A 1 MiB release string is shown with at most 513 characters.
TEST_F(AdminTest, ServerInformationShowsOutsideTextPlainAndBounded) {
	Facts facts = baseFacts();
	facts.server.release = QString(1024 * 1024, QLatin1Char('r'));
	facts.server.os = QStringLiteral("<b>bold</b><img src=\"http://x/\">");
	facts.server.remoteLost = 7;
	facts.server.good = 42;
	ServerInformation dialog(facts);
	dialog.show();
	// After show, the dialog's current tab is the second one.
	EXPECT_EQ(dialog.tabWidget->currentIndex(), 1);
	EXPECT_EQ(dialog.serverInfo_os->textFormat(), Qt::PlainText);
	EXPECT_EQ(dialog.serverInfo_os->text(), facts.server.os);
	EXPECT_LE(dialog.serverInfo_release->text().size(), 513);
	// Row 2 of column 0 holds the remote lost count, and row 0 of column 1 the good count.
	EXPECT_EQ(dialog.connection_udp_statisticsTable->item(2, 0)->text(), "7");
	EXPECT_EQ(dialog.connection_udp_statisticsTable->item(0, 1)->text(), "42");
	EXPECT_FALSE(dialog.connection_udp_infoMessage->isVisible());
}

TEST_F(AdminTest, VoiceOverTcpHidesTheUdpFigures) {
	Facts facts = baseFacts();
	facts.voiceOverTcp = true;
	facts.server.cipherName = QStringLiteral("TLS_AES_256_GCM_SHA384");
	ServerInformation dialog(facts);
	dialog.show();
	// Widgets on a hidden tab report not visible, so the first tab is made current before checking
	// which UDP widgets the voice-over-TCP mode hides.
	dialog.tabWidget->setCurrentIndex(0);
	EXPECT_TRUE(dialog.connection_udp_infoMessage->isVisible());
	EXPECT_FALSE(dialog.connection_udp_latency->isVisible());
	EXPECT_FALSE(dialog.connection_udp_statisticsGroup->isVisible());
	// In this mode the UDP statistics table is left without items.
	EXPECT_EQ(dialog.connection_udp_statisticsTable->item(0, 0), nullptr);
	EXPECT_EQ(dialog.connection_tcp_cipher->text(), "TLS_AES_256_GCM_SHA384");
}

} // namespace
