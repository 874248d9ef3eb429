#ifndef DRENOT_PRODUCT_UPDATEDOWNLOAD_H_
#define DRENOT_PRODUCT_UPDATEDOWNLOAD_H_

#include "product/UpdateCheck.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;

namespace Drenot {
namespace UpdateCheck {

/// Shows a newer version; accepted means "update now", rejected "later".
class OfferDialog : public QDialog {
public:
	OfferDialog(QWidget *parent, const Manifest &manifest);
};

/// The folder under which downloads are kept: "<temp>/drenot-updates-<uid>", private to the user
/// (mode 0700, owned by them, not a link); empty when it cannot be made so.
QString privateUpdateRoot();

/// Fetches the manifest's file into a new folder under the private update root and checks its
/// size and SHA-256 digest. Accepted: filePath() names the verified file. Rejected otherwise,
/// with nothing left behind and the user told (except when they cancelled).
class DownloadDialog : public QDialog {
public:
	DownloadDialog(QWidget *parent, QNetworkAccessManager &network, const Manifest &manifest);
	~DownloadDialog() override;

	void reject() override;
	QString filePath() const { return m_filePath; }

private:
	void start();
	void readAvailable();
	void finished();
	void verify();
	void fail(const QString &detail, const QString &userText);
	void discard();
	void showProgress();

	QNetworkAccessManager &m_network;
	const Manifest m_manifest;
	QPointer< QNetworkReply > m_reply;
	QFile m_file;
	QString m_folder;
	QString m_filePath;
	qint64 m_received = 0;
	bool m_cancelled = false;
	bool m_failed = false;
	bool m_diskError = false;
	bool m_busy = false;
	QString m_failure;
	QProgressBar *m_progress = nullptr;
	QLabel *m_status = nullptr;
	QPushButton *m_cancel = nullptr;
};

/// Moves the verified file into the user's Downloads folder (home without one) under a free name
/// and tells the user where; the file is never run. True when it was moved.
bool saveToDownloads(QWidget *parent, const QString &path, const Manifest &manifest);

} // namespace UpdateCheck
} // namespace Drenot

#endif
