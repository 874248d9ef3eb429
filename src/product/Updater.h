#ifndef DRENOT_PRODUCT_UPDATER_H_
#define DRENOT_PRODUCT_UPDATER_H_

#include "product/UpdateCheck.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QMessageBox>

#include <memory>

class MainWindow;
class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

namespace Drenot {
namespace UpdateCheck {

/// Adds the update check to the main window: the updater and the Help menu's "Check for updates",
/// unless the manifest address is empty or refused by the URL rule.
void install(MainWindow &window);

/// A modal box titled "Drenot" with plain text and one OK button.
void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text);

/// Fetches "latest.json" five seconds after start, then once per interval and on request, and
/// keeps a newer version as the pending offer.
class Updater : public QObject {
public:
	Updater(QWidget *window, const QUrl &manifestUrl);
	~Updater() override;

	/// Starts a check; manual checks tell the user the result.
	void check(bool manual);

	/// The newer version found last; pending until it is offered.
	bool hasPending() const { return m_pending; }
	const Manifest &pendingManifest() const { return m_pendingManifest; }

private:
	void finished(QNetworkReply *reply, const QByteArray &data, bool tooLarge);
	void handleResult(bool ok, const Manifest &manifest, const QString &error, bool manual);
	/// Offers the pending version, downloads it when accepted and saves it to Downloads.
	void offer();
	/// Made with the first check: a network access manager starts and waits for Qt's network
	/// configuration thread, which the start of the window need not wait for.
	QNetworkAccessManager &network();

	QWidget *const m_window;
	const QUrl m_manifestUrl;
	std::unique_ptr< QNetworkAccessManager > m_network;
	QTimer m_intervalTimer;
	QPointer< QNetworkReply > m_reply;
	bool m_manual = false;
	bool m_offerRunning = false;
	QString m_postponedVersion;
	Manifest m_pendingManifest;
	bool m_pending = false;
	bool m_pendingManual = false;
};

} // namespace UpdateCheck
} // namespace Drenot

#endif
