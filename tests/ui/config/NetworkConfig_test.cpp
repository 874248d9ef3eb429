/*
 * Tests the Network settings page in the same way. The fixture registers only this page, and each
 * test edits named widgets. It then checks what Apply, OK or Reset leaves in state->settings, the
 * application proxy, the written settings file and the credential store. Message boxes are read
 * back from boxes.jsonl in the test environment, so a test can count the warnings that were shown.
 */
#include "ConfigPageTest.h"

#include "platform/CredentialStore.h"
#include "ui/config/ConfigPages.h"
#include "ui/config/NetworkConfig.h"

#include "support/JsonLines.h"

#include <QtCore/QFile>
#include <QtNetwork/QNetworkProxy>
#include <QtWidgets/QCheckBox>

#include <gtest/gtest.h>

namespace {

class NetworkConfigTest : public ConfigPageTest {
protected:
	void SetUp() override {
		ConfigPageTest::SetUp();
		registerPage(1300, [](Settings &settings) -> ConfigWidget * { return new NetworkConfig(settings); });
	}
	// Counts every recorded box whose text contains "explicitly disabled". The file only grows
	// during a test, so the count is cumulative.
	int updateWarnings() {
		int count = 0;
		for (const QJsonObject &box : readJsonLines(env.path(QStringLiteral("boxes.jsonl")))) {
			// The bool from contains adds 1 or 0.
			count += box.value(QStringLiteral("text")).toString().contains(QStringLiteral("explicitly disabled"));
		}
		return count;
	}
};

// Same flag helper as in the look tests; each file's anonymous namespace needs its own copy.
PageBinding flag(const char *key, const char *control, bool Settings::*member) {
	return {key, control, [member](const Settings &s) { return QVariant(s.*member); },
	        [member](Settings &s) { s.*member = !(s.*member); }};
}

// Proxy fields have explicit bindings. The port is shown as text and 0 as an empty field, so its
// reader maps 0 to an empty string to match the line edit.
TEST_F(NetworkConfigTest, EverySettingHasItsControl) {
	checkBindings(
	    QStringLiteral("Network"),
	    {
	        flag("restrict_to_tcp", "qcbTcpMode", &Settings::restrict_to_tcp),
	        flag("use_quality_of_service", "qcbQoS", &Settings::use_quality_of_service),
	        flag("reconnect_automatically", "qcbAutoReconnect", &Settings::reconnect_automatically),
	        flag("auto_connect_to_last_server", "qcbAutoConnect", &Settings::auto_connect_to_last_server),
	        flag("suppress identity", "qcbSuppressIdentity", &Settings::suppressIdentity),
	        {"proxy_type", "qcbType", [](const Settings &s) { return QVariant(int(s.proxy_type)); },
	         [](Settings &s) { s.proxy_type = Settings::ProxyType::Socks5; }},
	        {"proxy_host", "qleHostname", [](const Settings &s) { return QVariant(s.proxy_host); },
	         [](Settings &s) { s.proxy_host = QStringLiteral("proxy.example"); }},
	        {"proxy_port", "qlePort",
	         [](const Settings &s) { return QVariant(s.proxy_port ? QString::number(s.proxy_port) : QString()); },
	         [](Settings &s) { s.proxy_port = 3128; }},
	        {"proxy_username", "qleUsername", [](const Settings &s) { return QVariant(s.proxy_username); },
	         [](Settings &s) { s.proxy_username = QStringLiteral("alev"); }},
	        {"proxy_password", "qlePassword", [](const Settings &s) { return QVariant(s.proxy_password); },
	         [](Settings &s) { s.proxy_password = QStringLiteral("s3cret"); }},
	        flag("hide_os_from_server", "qcbHideOS", &Settings::hide_os_from_server),
	        flag("check_for_updates", "qcbAutoUpdate", &Settings::check_for_updates),
	        flag("check_for_plugin_updates", "qcbPluginUpdateCheck", &Settings::check_for_plugin_updates),
	        flag("auto_update_plugins", "qcbPluginAutoUpdate", &Settings::auto_update_plugins),
	        flag("send_usage_statistics", "qcbUsage", &Settings::send_usage_statistics),
	        flag("disable_public_server_list", "qcbDisablePublicList", &Settings::disable_public_server_list),
	    });
}

// Index 0, Direct connection, disables all proxy fields and leaves the TCP box enabled. Indices 1
// and 2 enable the fields and disable the TCP box.
TEST_F(NetworkConfigTest, TheProxyTypeEnablesItsFieldsAndIsInTheCopyAtOnce) {
	openDialog();
	selectPage(QStringLiteral("Network"));
	QComboBox *type = control< QComboBox >("qcbType");
	const char *fields[] = {"qleHostname", "qlePort", "qleUsername", "qlePassword"};
	ASSERT_EQ(type->itemText(0), QStringLiteral("Direct connection"));
	for (const char *field : fields) {
		EXPECT_FALSE(control(field)->isEnabled()) << field;
	}
	EXPECT_TRUE(control("qcbTcpMode")->isEnabled());
	EXPECT_EQ(control< QLineEdit >("qlePassword")->echoMode(), QLineEdit::Password);
	for (const int proxy : {1, 2}) {
		type->setCurrentIndex(proxy);
		for (const char *field : fields) {
			EXPECT_TRUE(control(field)->isEnabled()) << field;
		}
		EXPECT_FALSE(control("qcbTcpMode")->isEnabled());
	}
	click(pageButton(QDialogButtonBox::Reset));
	// Reset reloads the stored type, which was never changed, so the fields go back to disabled.
	EXPECT_EQ(type->currentIndex(), 0) << "Reset restores the live type";
	EXPECT_FALSE(control("qleHostname")->isEnabled());
}

// Empty, non-numeric, negative and above-65535 inputs all give 0, while 65535 is accepted.
TEST_F(NetworkConfigTest, APortThatIsNoPortIsSavedAsNone) {
	const struct {
		const char *typed;
		quint16 port;
	} cases[] = {{"", 0}, {"abc", 0}, {"70000", 0}, {"65536", 0}, {"-1", 0}, {"65535", 65535}, {"8080", 8080}};
	for (const auto &c : cases) {
		EXPECT_EQ(NetworkConfig::portFromText(QLatin1String(c.typed)), c.port) << c.typed;
	}
	state->settings.proxy_port = 1080;
	openDialog();
	control< QLineEdit >("qlePort")->setText(QStringLiteral("99999"));
	click(dialogButton(QDialogButtonBox::Apply));
	// Apply stores 0 for the out-of-range text but leaves the typed text in the field until the
	// next load.
	EXPECT_EQ(state->settings.proxy_port, 0);
	EXPECT_TRUE(control< QLineEdit >("qlePort")->text() == QStringLiteral("99999"));
	click(pageButton(QDialogButtonBox::Reset));
	EXPECT_TRUE(control< QLineEdit >("qlePort")->text().isEmpty()) << "port 0 loads as an empty field";
}

// Only a click that checks the box warns, once per check. Loading through Reset or Restore
// Defaults and unchecking must not warn.
TEST_F(NetworkConfigTest, TheUpdateWarningFollowsOnlyAHandMadeCheck) {
	state->settings.check_for_updates = true;
	openDialog();
	click(pageButton(QDialogButtonBox::Reset));
	click(pageButton(QDialogButtonBox::RestoreDefaults));
	EXPECT_EQ(updateWarnings(), 0) << "loading never warns";
	QCheckBox *box = control< QCheckBox >("qcbAutoUpdate");
	click(box);
	EXPECT_EQ(updateWarnings(), 1);
	EXPECT_TRUE(box->isChecked()) << "the box stays checked";
	click(box);
	EXPECT_EQ(updateWarnings(), 1) << "unchecking warns of nothing";
	click(box);
	EXPECT_EQ(updateWarnings(), 2);
}

TEST_F(NetworkConfigTest, OKInstallsTheProxyAndKeepsItsPasswordOutOfTheFile) {
	openDialog();
	// Index 1 must map to an HTTP proxy, as checked below.
	control< QComboBox >("qcbType")->setCurrentIndex(1);
	control< QLineEdit >("qleHostname")->setText(QStringLiteral("proxy.example"));
	control< QLineEdit >("qlePort")->setText(QStringLiteral("3128"));
	control< QLineEdit >("qleUsername")->setText(QStringLiteral("alev"));
	control< QLineEdit >("qlePassword")->setText(QStringLiteral("hunter2-proxy"));
	click(dialogButton(QDialogButtonBox::Ok));

	const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
	EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
	EXPECT_EQ(proxy.hostName(), QStringLiteral("proxy.example"));
	EXPECT_EQ(proxy.port(), 3128);
	EXPECT_EQ(proxy.user(), QStringLiteral("alev"));
	EXPECT_EQ(proxy.password(), QStringLiteral("hunter2-proxy"));
	// Clears the global proxy so that later tests do not inherit it.
	QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);

	QFile file(state->settings.settingsLocation);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const QByteArray written = file.readAll();
	EXPECT_TRUE(written.contains("proxy.example"));
	// The host goes into the settings file, but the password must be found only in the credential
	// store.
	EXPECT_FALSE(written.contains("hunter2-proxy")) << "the password is never in the file";
	EXPECT_EQ(CredentialStore::instance().read(QStringLiteral("proxy_password")).value_or(QString()),
	          QStringLiteral("hunter2-proxy"));
}

TEST_F(NetworkConfigTest, RegisteredWithTheGeneralPages) {
	// Drops the fixture's single registration and installs the general page set to check its
	// order.
	registrations.clear();
	// Default services are enough, since only the page list and the name lookup are checked.
	registrations = registerGeneralConfigPages(LookConfigServices());
	openDialog();
	QListWidget *list = control< QListWidget >("qlwIcons");
	ASSERT_EQ(list->count(), 3);
	EXPECT_EQ(list->item(0)->text(), QStringLiteral("User Interface"));
	EXPECT_EQ(list->item(1)->text(), QStringLiteral("Network"));
	EXPECT_EQ(list->item(2)->text(), QStringLiteral("Messages"));
	// Each page must also be found by its class name through ConfigDialog::pageByName.
	for (const char *name : {"LookConfig", "NetworkConfig", "LogConfig"}) {
		EXPECT_NE(ConfigDialog::pageByName(QLatin1String(name)), nullptr) << name;
	}
}

} // namespace
