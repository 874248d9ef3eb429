/*
 * Tests UserInformation, the dialog that shows one user's reported statistics. A static
 * durationText formats second counts. The dialog is built from a UserStats message and refreshed
 * by updateFromUserStats with later reports. Through tick calls it asks for new statistics via a
 * callback, which the fixture records by session number. A later full report replaces the shown
 * figures, while a stats-only report keeps the connection group and codec support shown before.
 */
#include "AdminFixture.h"

#include "identity/Identity.h"
#include "proto/Palvor.pb.h"
#include "ui/admin/UserInformation.h"
#include "ui/widgets/AccessibleQGroupBox.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <limits>

namespace {

TEST_F(AdminTest, DurationsReadAsWeeksDaysHoursMinutesSeconds) {
	// 0xFFFFFFFF seconds checks that the largest 32-bit count formats without overflow. The other
	// cases pin down when a zero unit is printed or dropped.
	const std::pair< std::uint32_t, const char * > cases[] = {{45, "45s"},
	                                                          {3600, "1h 0m 0s"},
	                                                          {3725, "1h 2m 5s"},
	                                                          {86460, "1d 1m 0s"},
	                                                          {90061, "1d 1h 1m 1s"},
	                                                          {604800, "1w 0s"},
	                                                          {0xFFFFFFFFu, "7101w 3d 6h 28m 15s"}};
	for (const auto &c : cases) {
		EXPECT_EQ(UserInformation::durationText(c.first), QString::fromLatin1(c.second)) << c.first;
	}
}

class UserInformationTest : public AdminTest {
protected:
	std::unique_ptr< UserInformation > open(const PalvorProto::UserStats &stats) {
		// The callback receives the session to ask statistics for, and each request is appended to
		// requests.
		auto dialog = std::make_unique< UserInformation >(stats, [this](unsigned int s) { requests << s; });
		dialog->show();
		return dialog;
	}
	QList< unsigned int > requests;
};

TEST_F(UserInformationTest, FiguresBecomeLabelTexts) {
	PalvorProto::UserStats stats;
	stats.set_session(7);
	stats.set_onlinesecs(3725);
	stats.set_idlesecs(65);
	// Bandwidth 5000 shows as 40.0 kbit/s, that is 5000 times 8 over 1000.
	stats.set_bandwidth(5000);
	stats.set_tcp_ping_var(4.0f);
	// Variances show as their square root: 4.0 gives 2.00, and the negative -3.0 gives 0.00. A NaN
	// average shows '-', and 3.0e38 still prints with two decimals.
	stats.set_udp_ping_var(-3.0f);
	stats.set_tcp_ping_avg(std::numeric_limits< float >::quiet_NaN());
	stats.set_udp_ping_avg(3.0e38f);
	auto *from = stats.mutable_from_client();
	// From the client, 90 good, 5 late and 5 lost packets make 100, so late and lost each read
	// 5.00 percent. The empty from_server block reads 0.00.
	from->set_good(90);
	from->set_late(5);
	from->set_lost(5);
	stats.mutable_from_server();
	const auto dialog = open(stats);
	EXPECT_EQ(dialog->qlTime->text(), "1h 2m 5s online (1m 5s idle)");
	EXPECT_EQ(dialog->qlBandwidth->text(), "40.0 kbit/s");
	EXPECT_EQ(dialog->qlTCPVar->text(), "2.00");
	EXPECT_EQ(dialog->qlUDPVar->text(), "0.00");
	EXPECT_EQ(dialog->qlTCPAvg->text(), "-");
	EXPECT_TRUE(dialog->qlUDPAvg->text().endsWith(".00"));
	EXPECT_EQ(dialog->qlFromLatePercent->text(), "5.00");
	EXPECT_EQ(dialog->qlFromLostPercent->text(), "5.00");
	EXPECT_EQ(dialog->qlToLatePercent->text(), "0.00");
	EXPECT_TRUE(dialog->qgbUDP->isVisible());
	// Without version or certificates the connection group stays hidden.
	EXPECT_FALSE(dialog->qgbConnection->isVisible());
	EXPECT_EQ(dialog->qlOpus->text(), "Not Reported");

	// A later full report replaces every figure. No idle time drops the idle part, a missing
	// from_client block hides the UDP group, and a missing bandwidth hides its label.
	PalvorProto::UserStats later;
	later.set_session(7);
	later.set_onlinesecs(3725);
	later.set_opus(true);
	later.mutable_version()->set_os("Windows");
	later.mutable_version()->set_release(std::string(1024 * 1024, 'x'));
	dialog->updateFromUserStats(later);
	EXPECT_EQ(dialog->qlTime->text(), "1h 2m 5s online");
	EXPECT_TRUE(dialog->qgbConnection->isVisible());
	EXPECT_FALSE(dialog->qgbUDP->isVisible());
	EXPECT_FALSE(dialog->qlBandwidth->isVisible());
	// An OS without a version still shows empty parentheses. The 1 MiB release leaves the version
	// text at most 520 characters long.
	EXPECT_EQ(dialog->qlOS->text(), "Windows ()");
	EXPECT_EQ(dialog->qlOS->textFormat(), Qt::PlainText);
	EXPECT_LE(dialog->qlVersion->text().size(), 520);
	EXPECT_EQ(dialog->qlOpus->text(), "Supported");

	PalvorProto::UserStats statsOnly;
	statsOnly.set_session(7);
	statsOnly.set_stats_only(true);
	dialog->updateFromUserStats(statsOnly);
	EXPECT_TRUE(dialog->qgbConnection->isVisible());
	EXPECT_EQ(dialog->qlOpus->text(), "Supported");
	// A stats-only report carries no certificates, so the certificate button is disabled.
	EXPECT_FALSE(dialog->qpbCertificate->isEnabled());
}

TEST_F(UserInformationTest, BothVersionFormsReadAlikeAndPatch255Warns) {
	PalvorProto::UserStats v1;
	// The older packed form, major<<16 | minor<<8 | patch, and the newer one, major<<48 |
	// minor<<32 | patch<<16, both read as 1.2.3.
	v1.mutable_version()->set_version_v1((1u << 16) | (2u << 8) | 3u);
	v1.mutable_version()->set_release("r");
	PalvorProto::UserStats v2;
	v2.mutable_version()->set_version_v2((std::uint64_t(1) << 48) | (std::uint64_t(2) << 32) |
	                                     (std::uint64_t(3) << 16));
	v2.mutable_version()->set_release("r");
	const auto first = open(v1);
	const auto second = open(v2);
	EXPECT_EQ(first->qlVersion->text(), "1.2.3 (r)");
	EXPECT_EQ(second->qlVersion->text(), first->qlVersion->text());
	EXPECT_FALSE(first->qlVersionNote->isVisible());
	// A patch number of 255 makes the version note appear.
	v1.mutable_version()->set_version_v1((1u << 16) | (4u << 8) | 255u);
	first->updateFromUserStats(v1);
	EXPECT_TRUE(first->qlVersionNote->isVisible());
}

TEST_F(UserInformationTest, TheUsersOwnCertificateIsTheOneNamed) {
	const IdentityKeyPair leaf = Identity::generate(QStringLiteral("Leaf Person"));
	const IdentityKeyPair issuer = Identity::generate(QStringLiteral("Issuer CA"));
	ASSERT_TRUE(Identity::validate(leaf));
	PalvorProto::UserStats stats;
	stats.add_certificates(leaf.certificates.first().toDer().toStdString());
	stats.add_certificates(issuer.certificates.first().toDer().toStdString());
	// The chain lists the user's own certificate first, then its issuer, then a string that is no
	// certificate. The label names the first one.
	stats.add_certificates("not a certificate");
	stats.set_strong_certificate(true);
	const auto dialog = open(stats);
	EXPECT_EQ(dialog->qlCertificate->text(), "Leaf Person");
	EXPECT_TRUE(dialog->qpbCertificate->isEnabled());
	EXPECT_TRUE(dialog->qlCertificate->font().bold());
	EXPECT_TRUE(dialog->qgbConnection->isVisible());

	stats.set_strong_certificate(false);
	dialog->updateFromUserStats(stats);
	EXPECT_FALSE(dialog->qlCertificate->font().bold()) << "the first report's bold font is not kept";

	PalvorProto::UserStats unreadable;
	unreadable.add_certificates("not a certificate");
	// With only an unreadable certificate, the name is cleared and the button disabled.
	dialog->updateFromUserStats(unreadable);
	EXPECT_FALSE(dialog->qpbCertificate->isEnabled());
	EXPECT_TRUE(dialog->qlCertificate->text().isEmpty());
}

TEST_F(UserInformationTest, OneRequestAtATimeAndALostReplyIsAskedAgain) {
	PalvorProto::UserStats stats;
	stats.set_session(9);
	const auto dialog = open(stats);
	// The first tick sends a request. While it is unanswered the next two ticks send nothing, and
	// the fourth sends it again. A reply clears the wait, so the tick after it sends at once.
	dialog->tick();
	dialog->tick();
	dialog->tick();
	EXPECT_EQ(requests, QList< unsigned int >{9});
	dialog->tick();
	EXPECT_EQ(requests.size(), 2) << "after three silent ticks the request goes out again";
	dialog->updateFromUserStats(stats);
	dialog->tick();
	EXPECT_EQ(requests.size(), 3);
}

} // namespace
