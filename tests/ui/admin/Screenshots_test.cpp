/*
 * Renders each administration dialog filled with sample data. The picture is saved when
 * DRENOT_TEST_OUTPUT_DIR is set, and each named control must be visible, lie inside the picture,
 * be drawn and, for a label, show real text. The dialogs get a default AdminSend or SendTokens,
 * since nothing in them is accepted. At the end the test deletes the nickname dialog and the
 * client user it added, in that order.
 */
#include "AdminFixture.h"

#include "model/ClientUser.h"
#include "proto/Palvor.pb.h"
#include "ui/admin/BanEditor.h"
#include "ui/admin/ServerInformation.h"
#include "ui/admin/Tokens.h"
#include "ui/admin/UserEdit.h"
#include "ui/admin/UserInformation.h"
#include "ui/admin/UserLocalNicknameDialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

namespace {

/// Saves the dialog's picture to the test output folder and checks that each named control lies
/// inside it, is drawn (more than two colours) and, for a label, shows its text.
void checkShot(QWidget &dialog, const char *file, std::initializer_list< const char * > names) {
	// One event-loop pass after show lets pending events run before the dialog is grabbed.
	dialog.show();
	QCoreApplication::processEvents();
	const QImage shot = dialog.grab().toImage();
	// Without the variable, the picture is only checked, not written.
	const QString folder = QString::fromLocal8Bit(qgetenv("DRENOT_TEST_OUTPUT_DIR"));
	if (!folder.isEmpty()) {
		QDir().mkpath(folder + QStringLiteral("/admin"));
		EXPECT_TRUE(shot.save(folder + QStringLiteral("/admin/%1.png").arg(QString::fromLatin1(file))));
	}
	for (const char *name : names) {
		const QWidget *widget = dialog.findChild< QWidget * >(QString::fromLatin1(name));
		ASSERT_NE(widget, nullptr) << file << ": " << name;
		EXPECT_TRUE(widget->isVisible()) << file << ": " << name;
		if (const auto *label = qobject_cast< const QLabel * >(widget)) {
			EXPECT_FALSE(label->text().isEmpty()) << file << ": " << name;
			EXPECT_FALSE(label->text().startsWith(QLatin1Char('<'))) << file << ": " << name << " kept its placeholder";
		}
		// The control's rectangle in dialog coordinates, so it can be checked against the grabbed
		// picture.
		const QRect area(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
		ASSERT_TRUE(shot.rect().contains(area)) << file << ": " << name;
		QSet< QRgb > colours;
		// Sampling every second pixel in both directions reads a quarter of the area; more than
		// two distinct colours counts as drawn content.
		for (int y = area.top(); y <= area.bottom(); y += 2) {
			for (int x = area.left(); x <= area.right(); x += 2) {
				colours.insert(shot.pixel(x, y));
			}
		}
		EXPECT_GT(colours.size(), 2) << file << ": " << name << " is not drawn";
	}
}

TEST_F(AdminTest, ScreenshotsOfEveryDialogWithContent) {
	PalvorProto::BanList bans;
	for (int i = 0; i < 6; ++i) {
		auto *entry = bans.add_bans();
		std::string address(16, '\0');
		address[10] = address[11] = '\xff';
		address[12] = 10;
		address[15] = static_cast< char >(i + 1);
		entry->set_address(address);
		entry->set_mask(120);
		entry->set_name(i % 2 ? "user" + std::to_string(i) : "");
		entry->set_reason("flooding");
		entry->set_start("2024-03-01T12:30:00Z");
	}
	BanEditor banEditor(bans, AdminSend());
	banEditor.show();
	// Waits for the fill, so the list has rows before one is selected.
	ASSERT_TRUE(QTest::qWaitFor([&] { return !banEditor.isFilling(); }));
	// Selecting a row fills the edit fields, so they show content in the picture.
	banEditor.qlwBans->setCurrentRow(1);
	checkShot(banEditor, "ban-editor", {"qlwBans", "qleIP", "qsbMask", "qleReason", "qdteEnd", "qpbRemove"});

	PalvorProto::UserList users;
	for (const char *name : {"alice", "bob", "carol", "dilek"}) {
		auto *user = users.add_users();
		// The id is read after the add, so the users get ids 1 to 4.
		user->set_user_id(static_cast< unsigned int >(users.users_size()));
		user->set_name(name);
		user->set_last_seen("2024-05-01T10:00:00");
		user->set_last_channel(0);
	}
	UserEdit userEdit(users, AdminSend());
	checkShot(userEdit, "registered-users", {"qtvUserList", "qlSearch", "qsbInactive", "qcbInactive"});

	// The fixture's database holds the tokens the Tokens dialog lists for this digest.
	auto database = open();
	const QByteArray digest(20, 'd');
	database->setTokens(digest, {"blue door", "green door"});
	Tokens tokens(*database, digest, Tokens::SendTokens());
	checkShot(tokens, "access-tokens", {"qlwTokens", "qpbAdd", "qpbRemove"});

	ServerInformation::Facts facts;
	facts.server.host = QStringLiteral("voice.example.org");
	facts.server.port = 64738;
	facts.server.version = std::uint64_t(1) << 48 | std::uint64_t(5) << 32;
	facts.server.release = QStringLiteral("1.5.0 test");
	facts.server.os = QStringLiteral("Linux");
	facts.server.osVersion = QStringLiteral("6.1");
	facts.server.cipherName = QStringLiteral("TLS_AES_256_GCM_SHA384");
	facts.server.tlsProtocol = QSsl::TlsV1_3;
	facts.server.forwardSecrecy = true;
	facts.server.tcpPing.add(20);
	facts.server.tcpPing.add(22);
	facts.server.hasConnection = true;
	facts.users = 5;
	facts.maxUsers = 100;
	facts.maxBandwidth = 72000;
	facts.usedBandwidth = 40000;
	ServerInformation serverInformation(facts);
	checkShot(serverInformation, "server-information",
	          {"serverInfo_host", "serverInfo_users", "serverInfo_os", "audio_allowed", "connection_tcp_tls",
	           "connection_tcp_latency"});

	PalvorProto::UserStats stats;
	stats.set_session(12);
	stats.mutable_version()->set_version_v2(std::uint64_t(1) << 48 | std::uint64_t(5) << 32);
	stats.mutable_version()->set_release("Drenot 1.0.0");
	stats.mutable_version()->set_os("Linux");
	stats.mutable_version()->set_os_version("6.1");
	stats.set_address(std::string(10, '\0') + std::string("\xff\xff\xc0\xa8\x01\x07", 6));
	stats.set_opus(true);
	stats.set_tcp_packets(120);
	stats.set_udp_packets(118);
	stats.set_tcp_ping_avg(21.5f);
	stats.set_tcp_ping_var(4.0f);
	auto *from = stats.mutable_from_client();
	from->set_good(900);
	from->set_late(5);
	from->set_lost(3);
	stats.mutable_from_server()->set_good(880);
	stats.set_onlinesecs(3725);
	stats.set_idlesecs(65);
	stats.set_bandwidth(5000);
	UserInformation userInformation(stats);
	checkShot(
	    userInformation, "user-information",
	    {"qlVersion", "qlOS", "qlAddress", "qlTCPCount", "qlFromGood", "qlFromLatePercent", "qlTime", "qlBandwidth"});

	// The user's session 12 is the one the nickname dialog is presented for below.
	ClientUser *user = ClientUser::add(12, nullptr);
	user->name = QStringLiteral("Bora");
	user->localNickname = QStringLiteral("Bee");
	{
		// `present` records the dialog it opens under session 12 in this map, and qDeleteAll then
		// deletes it.
		NicknameDialogs open;
		UserLocalNicknameDialog::present(12, open, *database, nullptr);
		ASSERT_TRUE(open.value(12));
		checkShot(*open.value(12), "local-nickname", {"qleUserLocalNickname", "qbbUserLocalNickname"});
		qDeleteAll(open);
	}
	// Runs pending deleteLater deletions before the user is destroyed.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	ClientUser::destroy(user);
}

} // namespace
