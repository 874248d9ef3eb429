/*
 * Shows one user's statistics as reported by the server and keeps them current. The constructor
 * builds four groups of labels, fills them from the first report and starts a timer. Each tick
 * calls the request callback with the user's session, holding back while an earlier request is
 * unanswered. Each report passed to updateFromUserStats rewrites the labels, shows or hides groups
 * according to which fields the report carries, and refreshes the groups' accessible texts. The
 * stored certificate chain backs the Details button.
 */
#include "ui/admin/UserInformation.h"

#include "core/OsInfo.h"
#include "core/Version.h"
#include "model/ClientUser.h"
#include "net/HostAddress.h"
#include "ui/admin/InfoText.h"
#include "ui/connect/ViewCert.h"
#include "ui/widgets/AccessibleQGroupBox.h"

#include <QtCore/QTimer>
#include <QtNetwork/QSslCertificateExtension>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

// Interval of tick in milliseconds, so a fresh report is asked for about every six seconds unless
// one is still outstanding.
constexpr int kRefreshMilliseconds = 6000;

// Uses the explicit size, so bytes after an embedded zero are kept rather than cutting the text
// short.
QString fromUtf8(const std::string &text) {
	return QString::fromUtf8(text.data(), static_cast< int >(text.size()));
}

/// The deviation of a reported variance; 0 when it is not positive, "-" when it is no number.
QString deviationText(float variance) {
	// Checked first because every comparison with NaN is false, so a NaN would otherwise fall
	// through to 0 and look like a real deviation.
	if (std::isnan(variance)) {
		return QStringLiteral("-");
	}
	// Example: a variance of 4 gives the square root 2; a variance of 0 or below gives 0.
	return InfoText::fixed(variance > 0.0f ? std::sqrt(static_cast< double >(variance)) : 0.0, 2);
}

QString percentText(std::uint32_t part, std::uint32_t total) {
	// A zero total would divide by zero, so it is shown as 0.00. Example: 5 of 200 gives 2.50.
	if (total == 0) {
		return QStringLiteral("0.00");
	}
	return QString::number(static_cast< double >(part) * 100.0 / static_cast< double >(total), 'f', 2);
}

std::uint64_t versionOf(const PalvorProto::Version &version) {
	// The 64-bit field is used as is when present; otherwise the 32-bit one is repacked, and with
	// neither field the result is 0.
	if (version.has_version_v2()) {
		return version.version_v2();
	}
	if (version.has_version_v1()) {
		const std::uint64_t v1 = version.version_v1();
		// Moves bits 16–31, 8–15 and 0–7 of the 32-bit value to bits 48–63, 32–47 and 16–31.
		// Example: 0x00010203 becomes (1 << 48) | (2 << 32) | (3 << 16).
		return ((v1 >> 16) & 0xFFFF) << 48 | ((v1 >> 8) & 0xFF) << 32 | (v1 & 0xFF) << 16;
	}
	return 0;
}

} // namespace

// The session is kept so that the title lookup and every later request name the same user.
UserInformation::UserInformation(const PalvorProto::UserStats &msg, RequestStats request, QWidget *parent)
    : QDialog(parent), m_session(msg.session()), m_timer(new QTimer(this)), m_request(std::move(request)) {
	buildForm();
	// Copied before the first report, which may make the label bold.
	m_certificateFont = qlCertificate->font();
	// The timer is a child of the dialog and is deleted with it; the first tick comes one interval
	// after construction.
	connect(m_timer, &QTimer::timeout, this, &UserInformation::tick);
	m_timer->start(kRefreshMilliseconds);
	// Hidden until a report carries certificates, an address or a version; updateFromUserStats
	// only ever shows it.
	qgbConnection->hide();
	// Set before the first report, so this text stays when no report carries the Opus field.
	qlOpus->setText(tr("Not Reported"));
	updateFromUserStats(msg);
	// Sized after the first fill, so hidden groups and rows do not count toward the size hint.
	resize(sizeHint());
	QMetaObject::connectSlotsByName(this);
	// Runs again once control reaches the event loop, after the constructor has returned.
	QTimer::singleShot(0, this, &UserInformation::refreshAccessibleTexts);
}

UserInformation::~UserInformation() = default;

void UserInformation::buildForm() {
	setObjectName(QStringLiteral("UserInformation"));
	setWindowTitle(tr("User Information"));
	resize(488, 658);
	auto *outer = new QVBoxLayout(this);
	// Each group is appended to the outer layout as it is created, so the order of calls sets the
	// groups' top-to-bottom order.
	auto group = [&](const char *name, const QString &title) {
		auto *box = new AccessibleQGroupBox(this);
		box->setObjectName(QString::fromLatin1(name));
		box->setTitle(title);
		outer->addWidget(box);
		return box;
	};
	auto caption = [](QWidget *owner, const char *name, const QString &text, bool right = false) {
		auto *label = new QLabel(text, owner);
		label->setObjectName(QString::fromLatin1(name));
		if (right) {
			label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
		}
		return label;
	};
	// Value labels get the shared value-label setup from InfoText; the numeric table cells are
	// right-aligned.
	auto value = [](QWidget *owner, const char *name, bool right = false) {
		auto *label = new QLabel(owner);
		label->setObjectName(QString::fromLatin1(name));
		InfoText::makeValueLabel(label);
		if (right) {
			label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
		}
		return label;
	};

	qgbConnection = group("qgbConnection", tr("Connection Information"));
	auto *connection = new QGridLayout(qgbConnection);
	connection->addWidget(caption(qgbConnection, "qliVersion", tr("Version")), 0, 0);
	qlVersion = value(qgbConnection, "qlVersion");
	connection->addWidget(qlVersion, 0, 1, 1, 2);
	// Hidden here; updateFromUserStats shows it when the version matches the pattern it checks.
	qlVersionNote =
	    caption(qgbConnection, "qlVersionNote",
	            tr("Warning: The server seems to report a truncated protocol version for this client. (See: <a "
	               "href=\"https://drenot.org/documentation/user/truncated-version/\">Report 1</a>)"));
	qlVersionNote->setWordWrap(true);
	qlVersionNote->setOpenExternalLinks(true);
	qlVersionNote->hide();
	connection->addWidget(qlVersionNote, 1, 0, 1, 3);
	connection->addWidget(caption(qgbConnection, "qliOS", tr("OS")), 2, 0);
	qlOS = value(qgbConnection, "qlOS");
	connection->addWidget(qlOS, 2, 1, 1, 2);
	// Row 3 of this grid is left empty; the certificate name and its Details button share row 4.
	connection->addWidget(caption(qgbConnection, "qliCertificate", tr("Certificate")), 4, 0);
	qlCertificate = value(qgbConnection, "qlCertificate");
	connection->addWidget(qlCertificate, 4, 1);
	qpbCertificate = new QPushButton(tr("Details"), qgbConnection);
	qpbCertificate->setObjectName(QStringLiteral("qpbCertificate"));
	// Disabled until a report brings a non-empty certificate chain.
	qpbCertificate->setEnabled(false);
	qpbCertificate->setMaximumWidth(150);
	connection->addWidget(qpbCertificate, 4, 2);
	connection->addWidget(caption(qgbConnection, "qliAddress", tr("IP Address")), 5, 0);
	qlAddress = value(qgbConnection, "qlAddress");
	connection->addWidget(qlAddress, 5, 1, 1, 2);
	connection->addWidget(caption(qgbConnection, "qliOpus", QStringLiteral("Opus")), 6, 0);
	qlOpus = value(qgbConnection, "qlOpus");
	connection->addWidget(qlOpus, 6, 1, 1, 2);

	qgbPing = group("qgbPing", tr("Ping Statistics"));
	auto *pingGrid = new QGridLayout(qgbPing);
	pingGrid->addWidget(caption(qgbPing, "qliPingCount", tr("Pings received"), true), 0, 1);
	pingGrid->addWidget(caption(qgbPing, "qliPingAvg", tr("Average ping"), true), 0, 2);
	pingGrid->addWidget(caption(qgbPing, "qliPingVar", tr("Ping deviation"), true), 0, 3);
	pingGrid->addWidget(caption(qgbPing, "qliTCP", tr("TCP (Control)")), 1, 0);
	pingGrid->addWidget(caption(qgbPing, "qliUDP", tr("UDP (Voice)")), 2, 0);
	// Pointers to the members let one loop create and place all six cells. Rows follow the TCP and
	// UDP captions, and columns follow count, average and deviation, so both tables must keep the
	// same order.
	QLabel **pingCells[2][3] = {{&qlTCPCount, &qlTCPAvg, &qlTCPVar}, {&qlUDPCount, &qlUDPAvg, &qlUDPVar}};
	const char *pingNames[2][3] = {{"qlTCPCount", "qlTCPAvg", "qlTCPVar"}, {"qlUDPCount", "qlUDPAvg", "qlUDPVar"}};
	for (int row = 0; row < 2; ++row) {
		for (int column = 0; column < 3; ++column) {
			*pingCells[row][column] = value(qgbPing, pingNames[row][column], true);
			pingGrid->addWidget(*pingCells[row][column], row + 1, column + 1);
		}
	}

	qgbUDP = group("qgbUDP", tr("UDP Network statistics"));
	auto *udpGrid = new QGridLayout(qgbUDP);
	// Each percentage column sits directly after the count it is taken from: Late then its %, Lost
	// then its %.
	const QString headers[6] = {tr("Good"), tr("Late"),          QStringLiteral("%"),
	                            tr("Lost"), QStringLiteral("%"), tr("Resync")};
	const char *headerNames[6] = {"qliGood", "qliLate", "qliLatePercent", "qliLost", "qliLostPercent", "qliResync"};
	for (int column = 0; column < 6; ++column) {
		udpGrid->addWidget(caption(qgbUDP, headerNames[column], headers[column], true), 0, column + 1);
	}
	udpGrid->addWidget(caption(qgbUDP, "qliFromClient", tr("From Client")), 1, 0);
	udpGrid->addWidget(caption(qgbUDP, "qliToClient", tr("To Client")), 2, 0);
	// The From Client row is filled from from_client and the To Client row from from_server, with
	// cells in the header order above.
	QLabel **udpCells[2][6] = {
	    {&qlFromGood, &qlFromLate, &qlFromLatePercent, &qlFromLost, &qlFromLostPercent, &qlFromResync},
	    {&qlToGood, &qlToLate, &qlToLatePercent, &qlToLost, &qlToLostPercent, &qlToResync}};
	const char *udpNames[2][6] = {
	    {"qlFromGood", "qlFromLate", "qlFromLatePercent", "qlFromLost", "qlFromLostPercent", "qlFromResync"},
	    {"qlToGood", "qlToLate", "qlToLatePercent", "qlToLost", "qlToLostPercent", "qlToResync"}};
	for (int row = 0; row < 2; ++row) {
		for (int column = 0; column < 6; ++column) {
			*udpCells[row][column] = value(qgbUDP, udpNames[row][column], true);
			udpGrid->addWidget(*udpCells[row][column], row + 1, column + 1);
		}
	}

	qgbBandwidth = group("qgbBandwidth", tr("Bandwidth", "GroupBox"));
	auto *bandwidth = new QGridLayout(qgbBandwidth);
	bandwidth->addWidget(caption(qgbBandwidth, "qliTime", tr("Connection time")), 0, 0);
	qlTime = value(qgbBandwidth, "qlTime");
	bandwidth->addWidget(qlTime, 0, 1);
	// Kept as a member, unlike the other captions, so updateFromUserStats can hide it together
	// with its value.
	qliBandwidth = caption(qgbBandwidth, "qliBandwidth", tr("Bandwidth", "Label"));
	bandwidth->addWidget(qliBandwidth, 1, 0);
	qlBandwidth = value(qgbBandwidth, "qlBandwidth");
	bandwidth->addWidget(qlBandwidth, 1, 1);
}

// Splits the seconds into weeks, days, hours, minutes and seconds. Zero weeks, days and hours are
// left out, minutes appear when they or the hours are non-zero, and seconds always appear.
// Example: 694861 gives 1w 1d 1h 1m 1s, 3600 gives 1h 0m 0s, and 86405 gives 1d 5s.
QString UserInformation::durationText(std::uint32_t seconds) {
	const std::uint32_t weeks = seconds / 604800;
	const std::uint32_t days = (seconds % 604800) / 86400;
	const std::uint32_t rest = seconds % 86400;
	const std::uint32_t hours = rest / 3600;
	const std::uint32_t minutes = (rest % 3600) / 60;
	QStringList parts;
	if (weeks != 0) {
		parts << tr("%1w").arg(weeks);
	}
	if (days != 0) {
		parts << tr("%1d").arg(days);
	}
	if (hours != 0) {
		parts << tr("%1h").arg(hours);
	}
	if (minutes != 0 || hours != 0) {
		parts << tr("%1m").arg(minutes);
	}
	parts << tr("%1s").arg(rest % 60);
	return parts.join(QLatin1Char(' '));
}

void UserInformation::updateFromUserStats(const PalvorProto::UserStats &msg) {
	// An answer clears the pending request, so the next tick asks again at once.
	m_requested = false;
	m_ticksWaiting = 0;
	// The title changes only while the session still maps to a known user; otherwise it keeps its
	// last value.
	if (const ClientUser *user = ClientUser::get(m_session)) {
		setWindowTitle(user->name);
	}
	bool connectionFacts = false;
	// Certificates, an address and a version each mark the report as carrying connection facts;
	// fields missing from a report leave their labels as they were.
	if (msg.certificates_size() > 0) {
		connectionFacts = true;
		// Rebuilt from scratch for each report. A DER blob that does not decode adds nothing, so
		// the chain can end up empty.
		m_chain.clear();
		for (const std::string &der : msg.certificates()) {
			m_chain << QSslCertificate::fromData(QByteArray::fromStdString(der), QSsl::Der);
		}
		if (m_chain.isEmpty()) {
			qpbCertificate->setEnabled(false);
			qlCertificate->setText(QString());
		} else {
			qpbCertificate->setEnabled(true);
			// The user's own certificate leads the chain; the others are its issuers.
			const QSslCertificate &leaf = m_chain.first();
			QStringList emails;
			const auto names = leaf.subjectAlternativeNames();
			for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
				if (it.key() == QSsl::EmailEntry) {
					emails << it.value();
				}
			}
			const QStringList common = leaf.subjectInfo(QSslCertificate::CommonName);
			// Email alternative names come first, joined with commas. Without any, the first
			// common name is shown after unescapeHexSequences; with neither, the label is empty.
			const QString text = !emails.isEmpty()
			                         ? emails.join(tr(", "))
			                         : (common.isEmpty() ? QString() : unescapeHexSequences(common.first()));
			qlCertificate->setText(InfoText::bounded(text));
			// Starts from the font saved in the constructor, so a later report without the strong
			// flag turns bold off again.
			QFont font = m_certificateFont;
			if (msg.strong_certificate()) {
				font.setWeight(QFont::Bold);
			}
			qlCertificate->setFont(font);
		}
	}
	if (msg.has_address()) {
		connectionFacts = true;
		qlAddress->setText(HostAddress(QByteArray::fromStdString(msg.address())).toString(true));
	}
	if (msg.has_version()) {
		connectionFacts = true;
		const std::uint64_t version = versionOf(msg.version());
		qlVersion->setText(InfoText::bounded(
		    tr("%1 (%2)").arg(versionToString(version), InfoText::bounded(fromUtf8(msg.version().release())))));
		qlOS->setText(InfoText::bounded(tr("%1 (%2)").arg(InfoText::bounded(fromUtf8(msg.version().os())),
		                                                  InfoText::bounded(fromUtf8(msg.version().os_version())))));
		// Compares the lowest of the three version fields, bits 16–31, with 255. Once shown, the
		// note stays shown for later reports.
		if (((version >> 16) & 0xFFFF) == 255) {
			qlVersionNote->show();
		}
	}
	if (msg.has_opus()) {
		qlOpus->setText(msg.opus() ? tr("Supported") : tr("Not Supported"));
	}
	// Shows the group but never hides it again, so facts from an earlier report stay visible.
	if (connectionFacts) {
		qgbConnection->show();
	}

	// The ping figures are written on every report, with no check that the fields are present.
	qlTCPCount->setText(QString::number(msg.tcp_packets()));
	qlUDPCount->setText(QString::number(msg.udp_packets()));
	qlTCPAvg->setText(InfoText::fixed(static_cast< double >(msg.tcp_ping_avg()), 2));
	qlUDPAvg->setText(InfoText::fixed(static_cast< double >(msg.udp_ping_avg()), 2));
	qlTCPVar->setText(deviationText(msg.tcp_ping_var()));
	qlUDPVar->setText(deviationText(msg.udp_ping_var()));

	// Both directions are needed; if either is missing, the whole UDP group is hidden.
	if (msg.has_from_client() && msg.has_from_server()) {
		qgbUDP->show();
		auto fill = [](const PalvorProto::UserStats_Stats &stats, QLabel *good, QLabel *late, QLabel *latePercent,
		               QLabel *lost, QLabel *lostPercent, QLabel *resync) {
			// Resyncs are not part of the total. Example: 90 good, 5 late and 5 lost give a total
			// of 100, so both percentages are 5.00.
			const std::uint32_t total = stats.good() + stats.late() + stats.lost();
			good->setText(QString::number(stats.good()));
			late->setText(QString::number(stats.late()));
			lost->setText(QString::number(stats.lost()));
			resync->setText(QString::number(stats.resync()));
			latePercent->setText(percentText(stats.late(), total));
			lostPercent->setText(percentText(stats.lost(), total));
		};
		fill(msg.from_client(), qlFromGood, qlFromLate, qlFromLatePercent, qlFromLost, qlFromLostPercent, qlFromResync);
		fill(msg.from_server(), qlToGood, qlToLate, qlToLatePercent, qlToLost, qlToLostPercent, qlToResync);
	} else {
		qgbUDP->hide();
	}

	// Without online seconds, the time label keeps its previous text.
	if (msg.has_onlinesecs()) {
		if (msg.has_idlesecs()) {
			qlTime->setText(
			    tr("%1 online (%2 idle)").arg(durationText(msg.onlinesecs()), durationText(msg.idlesecs())));
		} else {
			qlTime->setText(tr("%1 online").arg(durationText(msg.onlinesecs())));
		}
	}
	if (msg.has_bandwidth()) {
		qliBandwidth->show();
		qlBandwidth->show();
		// The reported figure is divided by 125 and shown with one decimal. Example: 16000 gives
		// 128.0 kbit/s.
		qlBandwidth->setText(tr("%1 kbit/s").arg(static_cast< double >(msg.bandwidth()) / 125.0, 0, 'f', 1));
	} else {
		// The caption and the value are hidden together, and the old value is also cleared.
		qliBandwidth->hide();
		qlBandwidth->hide();
		qlBandwidth->setText(QString());
	}
	// Called after every label change so the groups' accessible texts match what is displayed.
	refreshAccessibleTexts();
}

void UserInformation::refreshAccessibleTexts() {
	qgbConnection->updateAccessibleText();
	qgbPing->updateAccessibleText();
	qgbUDP->updateAccessibleText();
	qgbBandwidth->updateAccessibleText();
}

void UserInformation::tick() {
	// While a request is unanswered, each tick only counts up, and the request is repeated once
	// the count reaches kTicksBeforeAskingAgain. Example: with a value of 3, an unanswered request
	// is repeated three ticks, or 18 s, later; after an answer, the next tick asks straight away.
	if (m_requested && ++m_ticksWaiting < kTicksBeforeAskingAgain) {
		return;
	}
	m_requested = true;
	m_ticksWaiting = 0;
	// Without a callback the request state still advances, but nothing is sent.
	if (m_request) {
		m_request(m_session);
	}
}

void UserInformation::on_qpbCertificate_clicked() {
	// The viewer is modal only to this window and is deleted on close. show returns at once, so
	// the timer keeps running while the viewer is open.
	auto *view = new ViewCert(m_chain, this);
	view->setWindowModality(Qt::WindowModal);
	view->setAttribute(Qt::WA_DeleteOnClose, true);
	view->show();
}

#include "moc_UserInformation.cpp"
