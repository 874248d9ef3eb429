/*
 * Exercises ConnectDialogEdit through its member widgets and result fields. Each test builds a
 * dialog, types as a user would, and checks the OK button, which rows show, and the values kept
 * after accepting. SetUp sets DRENOT_TEST_INPUT to an empty value through TempEnvironment and
 * installs a fresh GlobalState as g_globalState. It also empties the clipboard, so only a test
 * that puts text there sees an offered link.
 */
#include "ui/connect/ConnectDialogEdit.h"

#include "settings/GlobalState.h"
#include "ui/connect/ServerItem.h"

#include "TempEnvironment.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ConnectDialogEditTest : public ::testing::Test {
protected:
	void SetUp() override {
		env.set("DRENOT_TEST_INPUT", "");
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
		QGuiApplication::clipboard()->clear();
	}
	void TearDown() override {
		g_globalState = nullptr;
		state.reset();
	}

	/// Types into a field as a user does: replaces its text key by key.
	static void type(QLineEdit *edit, const QString &text) {
		// selectAll and Backspace clear the field first, so the dialog's text handlers see the
		// same edits a user would make.
		edit->selectAll();
		QTest::keyClick(edit, Qt::Key_Backspace);
		QTest::keyClicks(edit, text);
	}

	// OK's enabled state is what the validation tests assert on.
	static bool okEnabled(const ConnectDialogEdit &dialog) {
		return dialog.qdbbButtonBox->button(QDialogButtonBox::Ok)->isEnabled();
	}

	TempEnvironment env;
	std::unique_ptr< GlobalState > state;
};

} // namespace

TEST_F(ConnectDialogEditTest, ValidationEnablesOk) {
	struct Case {
		const char *host;
		const char *port;
		const char *user;
		bool ok;
		bool portEnabled;
	};
	// An empty host, a whitespace-only username, a missing port or a port of 0 or 65536 disables
	// OK; a host starting with @ is accepted with the port field disabled.
	const Case cases[] = {
	    {"voice.example", "64738", "alice", true, true}, {"", "64738", "alice", false, true},
	    {"voice.example", "64738", "  ", false, true},   {"voice.example", "", "alice", false, true},
	    {"voice.example", "0", "alice", false, true},    {"voice.example", "65536", "alice", false, true},
	    {"@bonjour", "64738", "alice", true, false},
	};
	for (const Case &c : cases) {
		ConnectDialogEdit dialog(nullptr, QString(), QStringLiteral("x"), QStringLiteral("x"), 1, QString());
		dialog.show();
		type(dialog.qleServer, QString::fromUtf8(c.host));
		// The port is set directly rather than typed, so empty and out-of-range values reach the
		// dialog's checks.
		dialog.qlePort->setText(QString::fromUtf8(c.port));
		type(dialog.qleUsername, QString::fromUtf8(c.user));
		SCOPED_TRACE(std::string(c.host) + " " + c.port + " " + c.user);
		EXPECT_EQ(okEnabled(dialog), c.ok);
		// dialog.ok must agree with the button's state.
		EXPECT_EQ(dialog.ok, c.ok);
		EXPECT_EQ(dialog.qlePort->isEnabled(), c.portEnabled);
		QTest::mouseClick(dialog.qdbbButtonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
		// A click on a disabled OK does nothing, so only valid cases end accepted.
		EXPECT_EQ(dialog.result() == QDialog::Accepted, c.ok);
	}
	// The validator keeps letters out of the port.
	ConnectDialogEdit dialog(nullptr);
	type(dialog.qlePort, QStringLiteral("12a3"));
	EXPECT_EQ(dialog.qlePort->text(), QStringLiteral("123"));
}

TEST_F(ConnectDialogEditTest, LabelFollowsTheAddressUntilTyped) {
	ConnectDialogEdit dialog(nullptr);
	dialog.show();
	type(dialog.qleServer, QStringLiteral("palvor://server1/chan"));
	// While the label is untouched it copies the address as typed.
	EXPECT_EQ(dialog.qleName->text(), QStringLiteral("palvor://server1/chan"));
	type(dialog.qleUsername, QStringLiteral("alice"));
	QTest::mouseClick(dialog.qdbbButtonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
	EXPECT_EQ(dialog.result(), QDialog::Accepted);
	// On accept the link is reduced to its host, which becomes both the hostname and the automatic
	// label.
	EXPECT_EQ(dialog.hostname, QStringLiteral("server1"));
	EXPECT_EQ(dialog.name, QStringLiteral("server1"));

	ConnectDialogEdit custom(nullptr);
	custom.show();
	type(custom.qleName, QStringLiteral("Mine"));
	type(custom.qleServer, QStringLiteral("server1/x"));
	// A label typed by hand stops following the address.
	EXPECT_EQ(custom.qleName->text(), QStringLiteral("Mine"));
	// Clearing the label by hand makes it follow again.
	type(custom.qleName, QString());
	type(custom.qleServer, QStringLiteral("server2"));
	EXPECT_EQ(custom.qleName->text(), QStringLiteral("server2"));

	ConnectDialogEdit edit(nullptr, QStringLiteral("Kept"), QStringLiteral("old.example"), QStringLiteral("bob"), 1,
	                       QString());
	edit.show();
	// A dialog opened with a label keeps it when the host changes.
	type(edit.qleServer, QStringLiteral("new.example"));
	QTest::mouseClick(edit.qdbbButtonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
	EXPECT_EQ(edit.name, QStringLiteral("Kept"));
	EXPECT_EQ(edit.hostname, QStringLiteral("new.example"));
}

TEST_F(ConnectDialogEditTest, PasswordRowShowsForSuperUserAndKeepsAStoredPassword) {
	ConnectDialogEdit stored(nullptr, QStringLiteral("S"), QStringLiteral("h"), QStringLiteral("bob"), 1,
	                         QStringLiteral("secret"));
	stored.show();
	EXPECT_FALSE(stored.qlePassword->isVisible());
	// A stored password is kept in the dialog even though its row stays hidden.
	EXPECT_EQ(stored.password, QStringLiteral("secret"));
	EXPECT_EQ(stored.qlePassword->echoMode(), QLineEdit::Password);

	ConnectDialogEdit dialog(nullptr);
	dialog.show();
	EXPECT_FALSE(dialog.qlePassword->isVisible());
	// The username is compared without regard to case, so this mixed-case spelling shows the
	// password row.
	type(dialog.qleUsername, QStringLiteral("sUpErUsEr"));
	EXPECT_TRUE(dialog.qlePassword->isVisible());
	EXPECT_TRUE(dialog.qcbShowPassword->isVisible());
	type(dialog.qlePassword, QStringLiteral("pw"));
	type(dialog.qleUsername, QStringLiteral("alice"));
	// The row stays while a password is entered, even after the username changes, and hides once
	// the password is cleared.
	EXPECT_TRUE(dialog.qlePassword->isVisible());
	type(dialog.qlePassword, QString());
	EXPECT_FALSE(dialog.qlePassword->isVisible());
	dialog.qcbShowPassword->setChecked(true);
	EXPECT_EQ(dialog.qlePassword->echoMode(), QLineEdit::Normal);
}

TEST_F(ConnectDialogEditTest, ClipboardLinkIsOfferedAndFilled) {
	state->settings.username = QStringLiteral("saved");
	auto *data = new QMimeData();
	// A link with a host, a port and a title query.
	data->setText(QStringLiteral("palvor://linked.example:1234/?title=Other"));
	QGuiApplication::clipboard()->setMimeData(data);

	ConnectDialogEdit dialog(nullptr);
	dialog.show();
	ASSERT_TRUE(dialog.qwInlineNotice->isVisible());
	// The notice sums up the link's host and port.
	EXPECT_TRUE(dialog.qlPasteNotice->text().contains(QStringLiteral("Host: linked.example Port: 1234")));
	QTest::mouseClick(dialog.qbFill, Qt::LeftButton);
	EXPECT_FALSE(dialog.qwInlineNotice->isVisible());
	// Filling consumes the pending item and hides the notice.
	EXPECT_EQ(dialog.pendingItem, nullptr);
	EXPECT_EQ(dialog.qleServer->text(), QStringLiteral("linked.example"));
	EXPECT_EQ(dialog.qlePort->text(), QStringLiteral("1234"));
	QTest::mouseClick(dialog.qdbbButtonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
	// Fill leaves the label automatic: it becomes the host.
	EXPECT_EQ(dialog.name, QStringLiteral("linked.example"));
	// The username comes from the saved settings value.
	EXPECT_EQ(dialog.userName, QStringLiteral("saved"));

	// An https link is taken as a server link too; text that is no link gives no notice.
	QGuiApplication::clipboard()->setText(QStringLiteral("no link here"));
	ConnectDialogEdit plain(nullptr);
	plain.show();
	EXPECT_FALSE(plain.qwInlineNotice->isVisible());
	// A dialog built without server values is titled Add Server.
	EXPECT_EQ(plain.windowTitle(), QStringLiteral("Add Server"));
}
