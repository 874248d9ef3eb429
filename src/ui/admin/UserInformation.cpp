#include "ui/admin/UserInformation.h"

#include "ui/admin/SummaryLayout.h"

#include <QtWidgets/QLabel>

#include <cmath>

UserInformation::UserInformation(const PalvorProto::UserStats &stats, QWidget *parent)
    : QDialog(parent), m_summary(addSummaryLayout(this)) {
	setObjectName(QStringLiteral("UserInformation"));
	setWindowTitle(tr("User Information"));
	updateFromUserStats(stats);
}

UserInformation::~UserInformation() = default;

void UserInformation::updateFromUserStats(const PalvorProto::UserStats &stats) {
	// A report that carries only statistics keeps what the first report said about the user.
	if (stats.stats_only()) {
		PalvorProto::UserStats merged = m_stats;
		merged.MergeFrom(stats);
		m_stats = merged;
	} else {
		m_stats = stats;
	}
	++m_updates;
	// A ping the server could not measure is shown as 0 rather than as a non-number.
	const float ping = std::isfinite(m_stats.udp_ping_avg()) ? m_stats.udp_ping_avg() : 0.0f;
	m_summary->setText(tr("UDP packets: %1, TCP packets: %2, UDP ping: %3 ms")
	                       .arg(m_stats.udp_packets())
	                       .arg(m_stats.tcp_packets())
	                       .arg(double(ping), 0, 'f', 1));
}

#include "moc_UserInformation.cpp"
