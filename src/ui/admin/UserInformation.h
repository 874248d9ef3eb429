#ifndef DRENOT_UI_ADMIN_USERINFORMATION_H_
#define DRENOT_UI_ADMIN_USERINFORMATION_H_

#include <QtCore/QList>
#include <QtGui/QFont>
#include <QtNetwork/QSslCertificate>
#include <QtWidgets/QDialog>

#include <functional>

#include "proto/Palvor.pb.h"

class AccessibleQGroupBox;
class QLabel;
class QPushButton;
class QTimer;

/// The connection statistics of one user of the server, as the server reports them. While it is
/// open it asks for fresh figures every six seconds, at most one request at a time.
class UserInformation : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(UserInformation)

public:
	/// Asks the connection the dialog belongs to for a stats-only report of the session.
	using RequestStats = std::function< void(unsigned int session) >;

	/// Ticks without an answer after which the next tick asks again: a lost reply does not end the
	/// refreshing.
	static constexpr int kTicksBeforeAskingAgain = 3;

	explicit UserInformation(const PalvorProto::UserStats &msg, RequestStats request = RequestStats(),
	                         QWidget *parent = nullptr);
	~UserInformation() override;

	void updateFromUserStats(const PalvorProto::UserStats &msg);
	/// "1w 2d 3h 4m 5s", leaving out leading parts that are 0 (minutes shown when hours are).
	static QString durationText(std::uint32_t seconds);

	unsigned int session() const { return m_session; }

	AccessibleQGroupBox *qgbConnection = nullptr, *qgbPing = nullptr, *qgbUDP = nullptr, *qgbBandwidth = nullptr;
	QLabel *qlVersion = nullptr, *qlVersionNote = nullptr, *qlOS = nullptr, *qlCertificate = nullptr;
	QLabel *qlAddress = nullptr, *qlOpus = nullptr;
	QPushButton *qpbCertificate = nullptr;
	QLabel *qlTCPCount = nullptr, *qlTCPAvg = nullptr, *qlTCPVar = nullptr;
	QLabel *qlUDPCount = nullptr, *qlUDPAvg = nullptr, *qlUDPVar = nullptr;
	QLabel *qlFromGood = nullptr, *qlFromLate = nullptr, *qlFromLatePercent = nullptr, *qlFromLost = nullptr,
	       *qlFromLostPercent = nullptr, *qlFromResync = nullptr;
	QLabel *qlToGood = nullptr, *qlToLate = nullptr, *qlToLatePercent = nullptr, *qlToLost = nullptr,
	       *qlToLostPercent = nullptr, *qlToResync = nullptr;
	QLabel *qliBandwidth = nullptr, *qlTime = nullptr, *qlBandwidth = nullptr;

public slots:
	void tick();
	void on_qpbCertificate_clicked();

private:
	void buildForm();
	void refreshAccessibleTexts();

	bool m_requested = false;
	int m_ticksWaiting = 0;
	const unsigned int m_session;
	QTimer *m_timer;
	QList< QSslCertificate > m_chain;
	QFont m_certificateFont;
	RequestStats m_request;
};

#endif
