/*
 * Builds the network settings page in code, fills it from a Settings record in load(), and writes
 * it back into the page's settings in save(). buildForm() creates every widget with an object
 * name, and the constructor then connects the on_<name>_<signal> slots by those names. Picking a
 * proxy type enables or disables the proxy fields and the TCP checkbox, and writes the type into
 * settings at once. accept() only reinstalls the application-wide proxy. The static helpers read
 * g_globalState->settings, not the page's own settings reference.
 */
#include "ui/config/NetworkConfig.h"

#include "branding/Branding.h"
#include "platform/MessageBox.h"
#include "settings/DefaultServer.h"
#include "settings/GlobalState.h"
#include "ui/widgets/PVComboBox.h"
#include "web/NetworkRequests.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

const QString NetworkConfig::name = QStringLiteral("NetworkConfig");

NetworkConfig::NetworkConfig(Settings &settings) : ConfigWidget(settings) {
	buildForm();
	// With a fixed server, these two boxes are hidden but not removed. load() and save() still
	// read and write them.
	if (Drenot::hasFixedServer()) {
		qcbAutoConnect->hide();
		qcbDisablePublicList->hide();
	}
	// This must come after buildForm(): slots are matched to the object names set there, so a slot
	// whose widget does not exist yet stays unconnected.
	QMetaObject::connectSlotsByName(this);
}

void NetworkConfig::buildForm() {
	setObjectName(QStringLiteral("NetworkConfig"));
	setWindowTitle(tr("Network"));
	resize(576, 584);

	// The pointer is taken by reference so the call assigns the member itself. The box is parented
	// to the page, which owns and deletes it.
	auto group = [this](QGroupBox *&box, const char *objectName, const QString &title) {
		box = new QGroupBox(title, this);
		box->setObjectName(QLatin1String(objectName));
	};
	// Text, tool tip and What's This all pass through Drenot::brand. A What's This left out is
	// branded from an empty string.
	auto check = [](QCheckBox *&box, QWidget *parent, const char *objectName, const QString &text,
	                const QString &toolTip, const QString &whatsThis = QString()) {
		box = new QCheckBox(Drenot::brand(text), parent);
		box->setObjectName(QLatin1String(objectName));
		box->setToolTip(Drenot::brand(toolTip));
		box->setWhatsThis(Drenot::brand(whatsThis));
	};

	group(qgbConnection, "qgbConnection", tr("Connection"));
	check(qcbTcpMode, qgbConnection, "qcbTcpMode", tr("Force TCP mode"), tr("Use TCP compatibility mode"),
	      tr("Sends voice over the TCP control connection only. This costs more bandwidth and every lost packet "
	         "causes an audible gap, so use it only when UDP does not get through."));
	check(qcbQoS, qgbConnection, "qcbQoS", tr("Use Quality of Service"), tr("Enable QoS to prioritize packets"),
	      tr("This will enable QoS, which will attempt to prioritize voice packets over other traffic."));
	check(qcbAutoReconnect, qgbConnection, "qcbAutoReconnect", tr("Reconnect automatically"),
	      tr("Reconnect when disconnected"),
	      tr("When a connection fails or ends, Palvor tries again after 10 seconds."));
	check(qcbAutoConnect, qgbConnection, "qcbAutoConnect", tr("Reconnect to last server on startup"),
	      tr("Reconnect to last used server when starting Palvor"));
	check(qcbSuppressIdentity, qgbConnection, "qcbSuppressIdentity", tr("Suppress certificate and password storage"),
	      tr("Don't send certificate to server and don't save passwords. (Not saved)."),
	      tr("No certificate is presented to servers and no password is remembered. This option is meant for "
	         "testing and is not saved."));
	auto *connectionLayout = new QVBoxLayout(qgbConnection);
	// The list order is the top-to-bottom order of the boxes in the group.
	for (QCheckBox *box : {qcbTcpMode, qcbQoS, qcbAutoReconnect, qcbAutoConnect, qcbSuppressIdentity}) {
		connectionLayout->addWidget(box);
	}

	group(qgbProxy, "qgbProxy", tr("Proxy"));
	// The lambda reads qgbProxy when it is called, not when it is created, so it works only after
	// the group above exists. The buddy lets the label's mnemonic move focus to the edit.
	auto field = [this](QLabel *&label, const char *labelName, const QString &text, QLineEdit *&edit,
	                    const char *editName, const QString &toolTip, const QString &accessibleName,
	                    const QString &whatsThis) {
		label = new QLabel(text, qgbProxy);
		label->setObjectName(QLatin1String(labelName));
		edit = new QLineEdit(qgbProxy);
		edit->setObjectName(QLatin1String(editName));
		edit->setToolTip(toolTip);
		edit->setAccessibleName(accessibleName);
		edit->setWhatsThis(whatsThis);
		label->setBuddy(edit);
	};
	qlType = new QLabel(tr("Type"), qgbProxy);
	qlType->setObjectName(QStringLiteral("qlType"));
	qcbType = new PVComboBox(qgbProxy);
	qcbType->setObjectName(QStringLiteral("qcbType"));
	// The item order carries meaning. save() stores the index as Settings::ProxyType, load()
	// restores it by index, and index 0 counts as "no proxy" in on_qcbType_currentIndexChanged.
	// Reordering these entries changes what stored values mean.
	qcbType->addItems({tr("Direct connection"), tr("HTTP(S) proxy"), tr("SOCKS5 proxy")});
	qcbType->setToolTip(tr("Type of proxy to connect through"));
	qcbType->setAccessibleName(tr("Proxy type"));
	qcbType->setWhatsThis(tr("All outgoing connections go through this proxy. Voice then travels over the TCP "
	                         "control connection, as in TCP mode."));
	qlType->setBuddy(qcbType);
	field(qlHostname, "qlHostname", tr("Hostname"), qleHostname, "qleHostname", tr("Hostname of the proxy"),
	      tr("Proxy hostname"), QString());
	field(qlPort, "qlPort", tr("Port"), qlePort, "qlePort", tr("Port number of the proxy"), tr("Proxy port"),
	      QString());
	// Five characters fit every valid port ("65535"), but values such as "99999" can still be
	// typed. portFromText turns those into 0.
	qlePort->setMaxLength(5);
	qlePort->setMinimumWidth(20);
	qlePort->setMaximumWidth(60);
	field(qlUsername, "qlUsername", tr("Username"), qleUsername, "qleUsername", tr("Username for proxy authentication"),
	      tr("Proxy username"), tr("Leave it empty when the proxy needs no authentication."));
	field(qlPassword, "qlPassword", tr("Password"), qlePassword, "qlePassword", tr("Password for proxy authentication"),
	      tr("Proxy password"), tr("Leave it empty when the proxy needs no authentication."));
	qlePassword->setEchoMode(QLineEdit::Password);
	// The grid has four columns: label, field, port label, port field. The type, user name and
	// password rows span columns 1 to 3, so their fields line up with the host field plus the
	// port.
	auto *proxyLayout = new QGridLayout(qgbProxy);
	proxyLayout->addWidget(qlType, 0, 0);
	proxyLayout->addWidget(qcbType, 0, 1, 1, 3);
	proxyLayout->addWidget(qlHostname, 1, 0);
	proxyLayout->addWidget(qleHostname, 1, 1);
	proxyLayout->addWidget(qlPort, 1, 2);
	proxyLayout->addWidget(qlePort, 1, 3);
	proxyLayout->addWidget(qlUsername, 2, 0);
	proxyLayout->addWidget(qleUsername, 2, 1, 1, 3);
	proxyLayout->addWidget(qlPassword, 3, 0);
	proxyLayout->addWidget(qlePassword, 3, 1, 1, 3);

	group(qgbPrivacy, "qgbPrivacy", tr("Privacy"));
	check(qcbHideOS, qgbPrivacy, "qcbHideOS", tr("Do not send OS information to Palvor servers and web servers"),
	      tr("Prevent OS information being sent to Palvor servers and web servers"));
	auto *privacyLayout = new QVBoxLayout(qgbPrivacy);
	privacyLayout->addWidget(qcbHideOS);

	// Unlike the other groups, this group's title is branded, because group() does not brand
	// titles itself.
	group(qgbServices, "qgbServices", Drenot::brand(tr("Palvor services")));
	check(qcbAutoUpdate, qgbServices, "qcbAutoUpdate", tr("Check for application updates on startup"),
	      tr("Check for new releases of Palvor automatically."));
	check(qcbPluginUpdateCheck, qgbServices, "qcbPluginUpdateCheck", tr("Check for plugin updates on startup"),
	      tr("Check for new releases of plugins automatically."));
	check(qcbPluginAutoUpdate, qgbServices, "qcbPluginAutoUpdate",
	      tr("Automatically download and install plugin updates"), QString());
	check(qcbUsage, qgbServices, "qcbUsage", tr("Submit anonymous statistics"),
	      tr("Submit anonymous statistics to the Palvor project"));
	check(qcbDisablePublicList, qgbServices, "qcbDisablePublicList", tr("Hide public server list"),
	      tr("When toggled this hides the public server list from the connect dialog"));
	auto *servicesLayout = new QVBoxLayout(qgbServices);
	for (QCheckBox *box : {qcbAutoUpdate, qcbPluginUpdateCheck, qcbPluginAutoUpdate, qcbUsage, qcbDisablePublicList}) {
		servicesLayout->addWidget(box);
	}

	auto *layout = new QVBoxLayout(this);
	layout->addWidget(qgbConnection);
	layout->addWidget(qgbProxy);
	layout->addWidget(qgbPrivacy);
	layout->addWidget(qgbServices);
	// The stretch takes up spare height so the groups stay packed at the top.
	layout->addStretch(1);
}

QString NetworkConfig::title() const {
	return tr("Network");
}

const QString &NetworkConfig::getName() const {
	return name;
}

QIcon NetworkConfig::icon() const {
	return QIcon(QStringLiteral("skin:config_network.png"));
}

void NetworkConfig::SetupProxy() {
	// This reads the global settings, so it installs whatever proxy is stored there, not the
	// values in this page's widgets.
	applyProxySettings(g_globalState->settings);
}

void NetworkConfig::prepareRequest(QNetworkRequest &request) {
	prepareServiceRequest(request, g_globalState->settings);
}

// The text is parsed as base-10 only. "8080" gives 8080; "", "abc" and "0x50" fail to parse and
// give 0; "70000" parses but exceeds 65535 and gives 0.
quint16 NetworkConfig::portFromText(const QString &text) {
	bool ok = false;
	const uint port = text.toUInt(&ok, 10);
	return ok && port <= 65535 ? static_cast< quint16 >(port) : 0;
}

// Fills the widgets from record field by field, mirroring save().
void NetworkConfig::load(const Settings &record) {
	loadCheckBox(qcbTcpMode, record.restrict_to_tcp);
	loadCheckBox(qcbQoS, record.use_quality_of_service);
	loadCheckBox(qcbAutoReconnect, record.reconnect_automatically);
	loadCheckBox(qcbAutoConnect, record.auto_connect_to_last_server);
	loadCheckBox(qcbDisablePublicList, record.disable_public_server_list);
	loadCheckBox(qcbSuppressIdentity, record.suppressIdentity);
	loadComboBox(qcbType, static_cast< int >(record.proxy_type));

	qleHostname->setText(record.proxy_host);
	// A stored port of 0 shows as an empty box. save() turns that empty text back into 0, so the
	// value survives a load and save.
	qlePort->setText(record.proxy_port != 0 ? QString::number(record.proxy_port) : QString());
	qleUsername->setText(record.proxy_username);
	qlePassword->setText(record.proxy_password);

	loadCheckBox(qcbHideOS, record.hide_os_from_server);

	// Loading never shows the update warning, which is meant for a box checked by hand.
	const QSignalBlocker blocker(qcbAutoUpdate);
	// The blocker lasts until the end of load(), but it silences only qcbAutoUpdate. The plugin
	// and statistics boxes below still emit their signals.
	loadCheckBox(qcbAutoUpdate, record.check_for_updates);
	loadCheckBox(qcbPluginUpdateCheck, record.check_for_plugin_updates);
	loadCheckBox(qcbPluginAutoUpdate, record.auto_update_plugins);
	loadCheckBox(qcbUsage, record.send_usage_statistics);
}

// Copies every widget into the page's settings, including the two boxes hidden for a fixed server.
void NetworkConfig::save() const {
	settings.restrict_to_tcp = qcbTcpMode->isChecked();
	settings.use_quality_of_service = qcbQoS->isChecked();
	settings.reconnect_automatically = qcbAutoReconnect->isChecked();
	settings.auto_connect_to_last_server = qcbAutoConnect->isChecked();
	settings.disable_public_server_list = qcbDisablePublicList->isChecked();
	settings.suppressIdentity = qcbSuppressIdentity->isChecked();
	settings.hide_os_from_server = qcbHideOS->isChecked();

	// The combo index is cast straight to the enum, which relies on the item order set in
	// buildForm().
	settings.proxy_type = static_cast< Settings::ProxyType >(qcbType->currentIndex());
	settings.proxy_host = qleHostname->text();
	// Invalid or empty port text is stored as 0.
	settings.proxy_port = portFromText(qlePort->text());
	settings.proxy_username = qleUsername->text();
	settings.proxy_password = qlePassword->text();

	settings.check_for_updates = qcbAutoUpdate->isChecked();
	settings.check_for_plugin_updates = qcbPluginUpdateCheck->isChecked();
	settings.auto_update_plugins = qcbPluginAutoUpdate->isChecked();
	settings.send_usage_statistics = qcbUsage->isChecked();
}

void NetworkConfig::accept() const {
	// Nothing from the widgets is saved here. The proxy comes from the global settings, as
	// SetupProxy reads them.
	SetupProxy();
}

void NetworkConfig::on_qcbType_currentIndexChanged(int index) {
	// Index 0 is the direct connection. For example, picking "SOCKS5 proxy" (index 2) enables the
	// four proxy fields and disables "Force TCP mode".
	const bool proxy = index != 0;
	qleHostname->setEnabled(proxy);
	qlePort->setEnabled(proxy);
	qleUsername->setEnabled(proxy);
	qlePassword->setEnabled(proxy);
	qcbTcpMode->setEnabled(!proxy);
	// The type goes into settings as soon as the selection changes, before save() runs.
	settings.proxy_type = static_cast< Settings::ProxyType >(index);
}

void NetworkConfig::on_qcbAutoUpdate_stateChanged(int state) {
	// Only the change to Checked shows the warning. Unchecking, or a partial state, returns at
	// once.
	if (state != Qt::Checked) {
		return;
	}
	MessageBoxSpec box;
	box.icon = QMessageBox::Warning;
	box.title = QStringLiteral("Drenot");
	box.text = Drenot::brand(QObject::tr(
	    "<p>You're using a Palvor version that <b>explicitly disabled</b> update-checks.</p><p>This means that the "
	    "update notification you might receive by using this option will <b>most likely be meaningless</b> for "
	    "you.</p>"));
	box.informativeText = Drenot::brand(QObject::tr(
	    "<p>A copy of Palvor installed from your distribution's package repository is updated by that repository, "
	    "on its own schedule.</p><p>To install Palvor in another way, see the project's source repository.</p>"));
	box.textFormat = Qt::RichText;
	box.parent = this;
	// The box is only informational. The checkbox stays checked whatever the user does with the
	// dialog.
	MessageBox::show(box);
}

#include "moc_NetworkConfig.cpp"
