/*
 * Shows a snapshot of the server connection. Facts::collect copies the handler's facts and the
 * global limits once, and describe turns them into display texts without touching any widget. The
 * constructor builds the form, fills it from those texts and wires the buttons by object name.
 * Outside texts are cut to InfoText::kMaxShownLength, and missing ones read "Unknown" or "-". The
 * UDP tab shows its figures only when voice is not sent over TCP, and without a connection the
 * connection tabs keep their placeholders. The certificate button swaps the dialog for a modal
 * certificate viewer and closes the dialog once the viewer returns.
 */
#include "ui/admin/ServerInformation.h"

#include "core/Version.h"
#include "model/ClientUser.h"
#include "net/PalvorSSL.h"
#include "settings/GlobalState.h"
#include "ui/admin/InfoText.h"
#include "ui/connect/ViewCert.h"
#include "ui/widgets/AccessibleQGroupBox.h"

#include <QtCore/QTimer>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

/// The caption form the Port, Protocol, Release, OS and Allowed rows share.
QString boldCaption(const QString &word) {
	// Caption labels keep QLabel's automatic text format, so this markup and the shorter <b>
	// captions are both shown as bold rich text.
	return QStringLiteral("<html><head/><body><p><span style=\" font-weight:600;\">%1</span></p></body></html>")
	    .arg(word);
}

// An empty text becomes the translated "Unknown"; any other text is cut like every outside value.
QString orUnknown(const QString &text) {
	return text.isEmpty() ? ServerInformation::tr("Unknown") : InfoText::bounded(text);
}

} // namespace

// Takes a copy at the moment of the call, so the dialog keeps showing these values even while the
// handler and state change. Voice counts as going over TCP when TCP is forced or any proxy type is
// set.
ServerInformation::Facts ServerInformation::Facts::collect(const ServerHandler &handler, const GlobalState &state,
                                                           int users) {
	Facts facts;
	facts.server = handler.facts();
	facts.users = users;
	facts.maxUsers = state.maxUsers;
	facts.maxBandwidth = state.maxBandwidth;
	facts.usedBandwidth = state.usedBandwidth;
	facts.voiceOverTcp = state.settings.restrict_to_tcp || state.settings.proxy_type != Settings::ProxyType::None;
	return facts;
}

// With no pings or a mean that is not finite, the whole text is "-". A negative variance gives a
// NaN deviation, which InfoText::fixed shows as "-". For example, mean 23.456 and variance 4 give
// "23.5 ms (σ = 2.0 ms)".
QString ServerInformation::latencyText(const PingStatistics &statistics) {
	if (statistics.count == 0 || !std::isfinite(statistics.mean())) {
		return QStringLiteral("-");
	}
	const double deviation = statistics.variance >= 0.0 ? std::sqrt(statistics.variance) : std::nan("");
	const QString mean = InfoText::fixed(statistics.mean(), 1);
	const QString sigma = InfoText::fixed(deviation, 1);
	return QStringLiteral("%1 ms (\u03C3 = %2 ms)").arg(mean, sigma);
}

// A negative figure shows as "-". Any other figure is divided by 1000 and given one decimal, so
// 64000 gives "64.0 kBit/s" and 1234 gives "1.2 kBit/s".
QString ServerInformation::bandwidthText(int bitsPerSecond) {
	if (bitsPerSecond < 0) {
		return QStringLiteral("-");
	}
	return QStringLiteral("%1 kBit/s").arg(static_cast< double >(bitsPerSecond) / 1000.0, 0, 'f', 1);
}

// Uses no widgets, so the texts depend only on the facts. Each text from the server goes through
// InfoText::bounded or orUnknown before it can reach a label.
ServerInformation::Texts ServerInformation::describe(const Facts &facts) {
	Texts texts;
	const ServerHandler::ServerFacts &server = facts.server;
	texts.host = InfoText::bounded(server.host);
	texts.port = QString::number(server.port);
	// For example, 5 users with a limit of 100 gives "5 / 100".
	texts.users = QStringLiteral("%1 / %2").arg(facts.users).arg(facts.maxUsers);
	texts.protocol = versionToString(server.version);
	texts.release = orUnknown(server.release);
	// An empty OS reads "Unknown" even when a version is present. An OS with a version is cut as
	// one text, for example "Linux (6.1)".
	if (server.os.isEmpty()) {
		texts.os = tr("Unknown");
	} else if (server.osVersion.isEmpty()) {
		texts.os = InfoText::bounded(server.os);
	} else {
		texts.os = InfoText::bounded(QStringLiteral("%1 (%2)").arg(server.os, server.osVersion));
	}
	texts.current = bandwidthText(facts.usedBandwidth);
	texts.allowed = bandwidthText(facts.maxBandwidth);
	texts.codec = QStringLiteral("Opus");
	texts.udpEncryption = QStringLiteral("128 bit OCB-AES128");
	texts.udpLatency = latencyText(server.udpPing);
	texts.tls = PalvorSSL::protocolToString(server.tlsProtocol).toHtmlEscaped();
	texts.tcpLatency = latencyText(server.tcpPing);
	texts.cipher = orUnknown(server.cipherName);
	texts.forwardSecrecy = server.forwardSecrecy ? tr("Yes") : tr("No");
	return texts;
}

// The facts are kept for the certificate button and the UDP statistics. buildForm must run before
// the update calls, because they set texts on the labels it creates. connectSlotsByName must run
// after buildForm, because it matches on_okButton_clicked and on_viewCertButton_clicked to the
// object names set there; without it both buttons do nothing.
ServerInformation::ServerInformation(const Facts &facts, QWidget *parent) : QDialog(parent), m_facts(facts) {
	buildForm();
	const Texts texts = describe(m_facts);
	updateServerInfo(texts);
	updateAudioBandwidth(texts);
	updateConnectionDetails(texts);
	QMetaObject::connectSlotsByName(this);
	// Only shown labels enter the accessible texts, and none is shown yet.
	QTimer::singleShot(0, this, &ServerInformation::refreshAccessibleTexts);
}

ServerInformation::~ServerInformation() = default;

// Builds every widget inside a resizable scroll area, so a small window scrolls instead of
// squeezing the rows. The object names set here are the ones slot wiring and lookups by name
// depend on.
void ServerInformation::buildForm() {
	setObjectName(QStringLiteral("ServerInformation"));
	setWindowTitle(tr("Server information"));
	resize(578, 585);
	auto *outer = new QVBoxLayout(this);
	auto *scroll = new QScrollArea(this);
	scroll->setWidgetResizable(true);
	outer->addWidget(scroll);
	auto *content = new QWidget(scroll);
	content->resize(540, 725);
	scroll->setWidget(content);
	auto *column = new QVBoxLayout(content);

	// A value label starts with a placeholder that the update methods replace. Word wrap is turned
	// on only for values that can be long, such as release, OS and the audio figures.
	auto value = [](QWidget *owner, const char *name, const char *placeholder, bool wrap = false) {
		auto *label = new QLabel(QString::fromLatin1(placeholder), owner);
		label->setObjectName(QString::fromLatin1(name));
		InfoText::makeValueLabel(label);
		label->setWordWrap(wrap);
		return label;
	};
	// Captions are left in the default text format so their markup renders, unlike value labels,
	// which are plain text.
	auto caption = [](QWidget *owner, const char *name, const QString &text) {
		auto *label = new QLabel(text, owner);
		label->setObjectName(QString::fromLatin1(name));
		return label;
	};

	qgbServerInformation = new AccessibleQGroupBox(content);
	qgbServerInformation->setObjectName(QStringLiteral("qgbServerInformation"));
	qgbServerInformation->setTitle(tr("Server Information"));
	auto *serverForm = new QFormLayout(qgbServerInformation);
	serverInfo_host = value(qgbServerInformation, "serverInfo_host", "<host>");
	serverInfo_port = value(qgbServerInformation, "serverInfo_port", "<port>");
	serverInfo_users = value(qgbServerInformation, "serverInfo_users", "<users>");
	serverInfo_protocol = value(qgbServerInformation, "serverInfo_protocol", "<protocol>");
	serverInfo_release = value(qgbServerInformation, "serverInfo_release", "<release>", true);
	serverInfo_os = value(qgbServerInformation, "serverInfo_os", "<os>", true);
	serverForm->addRow(caption(qgbServerInformation, "label", tr("<b>Host:</b>")), serverInfo_host);
	serverForm->addRow(caption(qgbServerInformation, "label_2", boldCaption(tr("Port:"))), serverInfo_port);
	serverForm->addRow(caption(qgbServerInformation, "label_3", tr("<b>Users:</b>")), serverInfo_users);
	serverForm->addRow(caption(qgbServerInformation, "label_9", boldCaption(tr("Protocol:"))), serverInfo_protocol);
	serverForm->addRow(caption(qgbServerInformation, "label_4", boldCaption(tr("Release:"))), serverInfo_release);
	serverForm->addRow(caption(qgbServerInformation, "label_5", boldCaption(tr("OS:"))), serverInfo_os);
	column->addWidget(qgbServerInformation);

	qgbAudioBandwidth = new AccessibleQGroupBox(content);
	qgbAudioBandwidth->setObjectName(QStringLiteral("qgbAudioBandwidth"));
	qgbAudioBandwidth->setTitle(tr("Audio"));
	auto *audioForm = new QFormLayout(qgbAudioBandwidth);
	audio_current = value(qgbAudioBandwidth, "audio_current", "<current>", true);
	audio_allowed = value(qgbAudioBandwidth, "audio_allowed", "<allowed>", true);
	audio_codec = value(qgbAudioBandwidth, "audio_codec", "<codec>", true);
	audioForm->addRow(caption(qgbAudioBandwidth, "label_32", tr("<b>Current:</b>")), audio_current);
	audioForm->addRow(caption(qgbAudioBandwidth, "label_31", boldCaption(tr("Allowed:"))), audio_allowed);
	audioForm->addRow(caption(qgbAudioBandwidth, "label_33", tr("<b>Codec:</b>")), audio_codec);
	column->addWidget(qgbAudioBandwidth);

	// Unlike the other three groups, this is a plain group box, so refreshAccessibleTexts does not
	// touch it.
	qgbConnectionDetails = new QGroupBox(tr("Connection details"), content);
	qgbConnectionDetails->setObjectName(QStringLiteral("qgbConnectionDetails"));
	auto *detailsLayout = new QVBoxLayout(qgbConnectionDetails);
	tabWidget = new QTabWidget(qgbConnectionDetails);
	tabWidget->setObjectName(QStringLiteral("tabWidget"));
	detailsLayout->addWidget(tabWidget);
	column->addWidget(qgbConnectionDetails);
	column->addStretch();

	auto *udpTab = new QWidget(tabWidget);
	udpTab->setObjectName(QStringLiteral("tab_2"));
	auto *udpForm = new QFormLayout(udpTab);
	// Shown only when voice goes over TCP, in place of the UDP rows and statistics that
	// updateConnectionDetails then hides.
	connection_udp_infoMessage =
	    caption(udpTab, "connection_udp_infoMessage", tr("Voice packets is currently sent over TCP."));
	udpForm->addRow(connection_udp_infoMessage);
	connection_udp_encryptionLabel = caption(udpTab, "connection_udp_encryptionLabel", tr("<b>Encryption:</b>"));
	connection_udp_encryption = value(udpTab, "connection_udp_encryption", "<encryption>");
	udpForm->addRow(connection_udp_encryptionLabel, connection_udp_encryption);
	connection_udp_latencyLabel = caption(udpTab, "connection_udp_latencyLabel", tr("<b>Avg. latency:</b>"));
	connection_udp_latency = value(udpTab, "connection_udp_latency", "<latency>");
	udpForm->addRow(connection_udp_latencyLabel, connection_udp_latency);
	udpForm->addItem(new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
	connection_udp_statisticsGroup = new QGroupBox(tr("Statistics"), udpTab);
	connection_udp_statisticsGroup->setObjectName(QStringLiteral("connection_udp_statisticsGroup"));
	auto *statisticsLayout = new QHBoxLayout(connection_udp_statisticsGroup);
	statisticsLayout->setContentsMargins(0, 0, 0, 0);
	// Four rows (Good, Late, Lost, Resync) by two columns (Outgoing, Incoming). The table cannot
	// be edited, has no scroll bars and sizes itself to its contents.
	connection_udp_statisticsTable = new QTableWidget(4, 2, connection_udp_statisticsGroup);
	connection_udp_statisticsTable->setObjectName(QStringLiteral("connection_udp_statisticsTable"));
	connection_udp_statisticsTable->setHorizontalHeaderLabels({tr("Outgoing"), tr("Incoming")});
	connection_udp_statisticsTable->setVerticalHeaderLabels({tr("Good"), tr("Late"), tr("Lost"), tr("Resync")});
	connection_udp_statisticsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
	connection_udp_statisticsTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	connection_udp_statisticsTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	connection_udp_statisticsTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
	connection_udp_statisticsTable->setFocusPolicy(Qt::ClickFocus);
	statisticsLayout->addWidget(connection_udp_statisticsTable);
	statisticsLayout->addStretch();
	udpForm->addRow(connection_udp_statisticsGroup);
	tabWidget->addTab(udpTab, tr("UDP (Voice)"));

	auto *tcpTab = new QWidget(tabWidget);
	tcpTab->setObjectName(QStringLiteral("tab"));
	auto *tcpLayout = new QVBoxLayout(tcpTab);
	qgbTCPParameters = new AccessibleQGroupBox(tcpTab);
	qgbTCPParameters->setObjectName(QStringLiteral("qgbTCPParameters"));
	qgbTCPParameters->setTitle(tr("TCP Parameters"));
	auto *tcpForm = new QFormLayout(qgbTCPParameters);
	connection_tcp_tls = value(qgbTCPParameters, "connection_tcp_tls", "<TLS>");
	connection_tcp_cipher = value(qgbTCPParameters, "connection_tcp_cipher", "<Cipher>");
	connection_tcp_latency = value(qgbTCPParameters, "connection_tcp_latency", "<latency>");
	connection_tcp_forwardSecrecy = value(qgbTCPParameters, "connection_tcp_forwardSecrecy", "<forward secrecy>", true);
	tcpForm->addRow(caption(qgbTCPParameters, "label_11", tr("<b>TLS version:</b>")), connection_tcp_tls);
	tcpForm->addRow(caption(qgbTCPParameters, "label_13", tr("<b>Cipher suite:</b>")), connection_tcp_cipher);
	tcpForm->addRow(caption(qgbTCPParameters, "label_15", tr("<b>Avg. latency:</b>")), connection_tcp_latency);
	QLabel *pfs = caption(qgbTCPParameters, "label_6", tr("<b>PFS:</b>"));
	pfs->setToolTip(tr("Whether the connection supports perfect forward secrecy (PFS)."));
	tcpForm->addRow(pfs, connection_tcp_forwardSecrecy);
	tcpLayout->addWidget(qgbTCPParameters);
	tcpLayout->addStretch();
	tabWidget->addTab(tcpTab, tr("TCP (Control)"));
	// Opens on the second tab added, the TCP tab.
	tabWidget->setCurrentIndex(1);

	// The buttons sit in the outer layout below the scroll area, so they stay visible however the
	// content scrolls.
	auto *buttons = new QHBoxLayout();
	buttons->addStretch();
	viewCertButton = new QPushButton(tr("&View Certificate"), this);
	viewCertButton->setObjectName(QStringLiteral("viewCertButton"));
	okButton = new QPushButton(tr("&OK"), this);
	okButton->setObjectName(QStringLiteral("okButton"));
	okButton->setDefault(true);
	buttons->addWidget(viewCertButton);
	buttons->addWidget(okButton);
	outer->addLayout(buttons);
}

void ServerInformation::updateServerInfo(const Texts &texts) {
	serverInfo_host->setText(texts.host);
	serverInfo_port->setText(texts.port);
	serverInfo_users->setText(texts.users);
	serverInfo_protocol->setText(texts.protocol);
	serverInfo_release->setText(texts.release);
	serverInfo_os->setText(texts.os);
	// Refreshed after the texts are set, so the group's accessible text carries the new values.
	qgbServerInformation->updateAccessibleText();
}

void ServerInformation::updateAudioBandwidth(const Texts &texts) {
	audio_allowed->setText(texts.allowed);
	audio_current->setText(texts.current);
	audio_codec->setText(texts.codec);
	qgbAudioBandwidth->updateAccessibleText();
}

// Without a connection, nothing in either tab is set, and the placeholders stay. When voice goes
// over TCP, only the info message is visible on the UDP tab and its figures are left unset. The
// TCP figures are filled whenever there is a connection.
void ServerInformation::updateConnectionDetails(const Texts &texts) {
	if (!m_facts.server.hasConnection) {
		return;
	}
	const bool overTcp = m_facts.voiceOverTcp;
	connection_udp_infoMessage->setVisible(overTcp);
	for (QWidget *widget :
	     {static_cast< QWidget * >(connection_udp_encryptionLabel), static_cast< QWidget * >(connection_udp_encryption),
	      static_cast< QWidget * >(connection_udp_latencyLabel), static_cast< QWidget * >(connection_udp_latency),
	      static_cast< QWidget * >(connection_udp_statisticsGroup)}) {
		widget->setVisible(!overTcp);
	}
	if (!overTcp) {
		connection_udp_encryption->setText(texts.udpEncryption);
		connection_udp_latency->setText(texts.udpLatency);
		updateUdpStatistics();
	}
	connection_tcp_tls->setText(texts.tls);
	connection_tcp_latency->setText(texts.tcpLatency);
	connection_tcp_cipher->setText(texts.cipher);
	connection_tcp_forwardSecrecy->setText(texts.forwardSecrecy);
	qgbTCPParameters->updateAccessibleText();
}

// Each row pairs the remote counter, shown under Outgoing, with the local counter, shown under
// Incoming.
void ServerInformation::updateUdpStatistics() {
	const ServerHandler::ServerFacts &s = m_facts.server;
	const std::uint32_t cells[4][2] = {
	    {s.remoteGood, s.good}, {s.remoteLate, s.late}, {s.remoteLost, s.lost}, {s.remoteResync, s.resync}};
	for (int row = 0; row < 4; ++row) {
		for (int column = 0; column < 2; ++column) {
			// The table takes ownership of each new item and drops any item that was in the cell
			// before.
			connection_udp_statisticsTable->setItem(row, column,
			                                        new QTableWidgetItem(QString::number(cells[row][column])));
		}
	}
	// Sizes the table again after filling, so the widths fit the new numbers.
	connection_udp_statisticsTable->adjustSize();
}

// Only the three accessible group boxes are refreshed.
void ServerInformation::refreshAccessibleTexts() {
	qgbServerInformation->updateAccessibleText();
	qgbAudioBandwidth->updateAccessibleText();
	qgbTCPParameters->updateAccessibleText();
}

void ServerInformation::on_okButton_clicked() {
	accept();
}

// The dialog is hidden first so only the viewer is on screen. exec blocks until the viewer closes,
// and the dialog then accepts instead of coming back. The chain comes from the snapshot taken when
// the dialog opened.
void ServerInformation::on_viewCertButton_clicked() {
	hide();
	ViewCert view(m_facts.server.chain, this);
	view.exec();
	accept();
}

#include "moc_ServerInformation.cpp"
