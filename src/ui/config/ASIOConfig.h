#ifndef DRENOT_UI_CONFIG_ASIOCONFIG_H_
#define DRENOT_UI_CONFIG_ASIOCONFIG_H_

#include "audio/ASIOInput.h"
#include "ui/config/ConfigWidget.h"

#include <QtCore/QList>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

/// The ASIO settings page: pick a driver, query it, and sort its input channels into the
/// microphone, unused and speaker lists. Only a successful query lets the page save anything.
class ASIOConfig : public ConfigWidget {
	Q_OBJECT
	Q_DISABLE_COPY(ASIOConfig)
public:
	static const QString name;

	explicit ASIOConfig(Settings &settings);

	QString title() const override;
	const QString &getName() const override;
	QIcon icon() const override;

	/// The page registration at priority 2002, for the backend's initialiser.
	static std::shared_ptr< void > registerPage();

public slots:
	void save() const override;
	void load(const Settings &record) override;
	void clearQuery();
	void on_qcbDevice_activated(int index);
	void on_qpbQuery_clicked();
	void on_qpbConfig_clicked();
	void on_qpbAddMic_clicked();
	void on_qpbRemMic_clicked();
	void on_qpbAddSpeaker_clicked();
	void on_qpbRemSpeaker_clicked();

private:
	void buildForm();
	/// Shows a critical box titled "Drenot".
	void critical(const QString &text);
	/// The driver's "ASIO Initialization failed: %1" box.
	void initializationFailed(IASIO *driver);
	/// The handle the driver's own dialogs are owned by.
	void *windowHandle();

	QList< ASIODriverInfo > m_drivers;
	bool m_queryOk = false;
	/// The channel lists of the record last loaded; saved as they are until a query succeeds.
	QList< QVariant > m_loadedMicrophone;
	QList< QVariant > m_loadedSpeaker;

	QGroupBox *qgbDeviceSelection = nullptr;
	QLabel *qliDevice = nullptr;
	QComboBox *qcbDevice = nullptr;
	QPushButton *qpbQuery = nullptr;
	QPushButton *qpbConfig = nullptr;
	QGroupBox *qgbCapabilities = nullptr;
	QLabel *qliName = nullptr;
	QLabel *qlName = nullptr;
	QLabel *qliBuffers = nullptr;
	QLabel *qlBuffers = nullptr;
	QGroupBox *qgbChannels = nullptr;
	QLabel *qliMic = nullptr;
	QListWidget *qlwMic = nullptr;
	QPushButton *qpbAddMic = nullptr;
	QPushButton *qpbRemMic = nullptr;
	QLabel *qliUnused = nullptr;
	QListWidget *qlwUnused = nullptr;
	QPushButton *qpbAddSpeaker = nullptr;
	QPushButton *qpbRemSpeaker = nullptr;
	QLabel *qliSpeakers = nullptr;
	QListWidget *qlwSpeaker = nullptr;
};

#endif
