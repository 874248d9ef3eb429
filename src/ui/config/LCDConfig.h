#ifndef DRENOT_UI_CONFIG_LCDCONFIG_H_
#define DRENOT_UI_CONFIG_LCDCONFIG_H_

#include "ui/config/ConfigWidget.h"

#include <QtCore/QList>

#include <memory>

class LCDDevice;
class QGroupBox;
class QLabel;
class QSlider;
class QTreeWidget;

/// The LCD settings page: which devices get the user view, and the view's column options. Exists
/// only while LCD devices exist.
class LCDConfig : public ConfigWidget {
	Q_OBJECT
	Q_DISABLE_COPY(LCDConfig)
public:
	static const QString name;

	/// The devices are not owned; they outlive the page.
	LCDConfig(Settings &settings, const QList< LCDDevice * > &devices);

	QString title() const override;
	const QString &getName() const override;
	QIcon icon() const override;

	/// The page registration at priority 5900 over the LCD device manager's devices, for the
	/// manager's initialiser.
	static std::shared_ptr< void > registerPage();

public slots:
	void accept() const override;
	void save() const override;
	void load(const Settings &record) override;
	void on_qsMinColWidth_valueChanged(int value);
	void on_qsSplitterWidth_valueChanged(int value);

private:
	void buildForm();

	const QList< LCDDevice * > m_devices;

	QGroupBox *qgbDevices = nullptr;
	QTreeWidget *qtwDevices = nullptr;
	QGroupBox *qgbViews = nullptr;
	QLabel *qliMinColWidth = nullptr;
	QSlider *qsMinColWidth = nullptr;
	QLabel *qlMinColWidth = nullptr;
	QLabel *qliSplitterWidth = nullptr;
	QSlider *qsSplitterWidth = nullptr;
	QLabel *qlSplitterWidth = nullptr;
};

#endif
