/*
 * Builds the LCD settings page: a table with one checkable row per device, giving its name and
 * size, and two sliders for the user view's minimum column width and splitter width, each echoed
 * into a label beside it. load fills the checks and sliders from a settings record, and save
 * writes them back into the page's settings, keyed by device name. accept then reads those entries
 * to enable or disable each device and asks the global LCD renderer, when there is one, to redraw.
 * The slider slots are bound by name, so the object names set in buildForm must match them.
 */
#include "ui/config/LCDConfig.h"

#include "core/LCDDeviceManager.h"
#include "settings/GlobalState.h"
#include "ui/config/ConfigRegistrar.h"
#include "ui/config/LCD.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Column indices of the device table, in the same order as the header labels set in buildForm.
constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kEnabledColumn = 2;

} // namespace

const QString LCDConfig::name = QStringLiteral("LCDConfig");

LCDConfig::LCDConfig(Settings &settings, const QList< LCDDevice * > &devices)
    : ConfigWidget(settings), m_devices(devices) {
	// The form must exist before rows are added to qtwDevices and before slots are connected by
	// name.
	buildForm();
	for (LCDDevice *device : m_devices) {
		// One row per device, in list order; the text of the name column later serves as the
		// settings key.
		auto *item = new QTreeWidgetItem(qtwDevices);
		item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
		const QString deviceName = device->deviceName();
		item->setText(kNameColumn, deviceName);
		item->setToolTip(kNameColumn, deviceName.toHtmlEscaped());
		const QSize size = device->pixelSize();
		// For example, a device reporting 320 by 240 shows "320x240".
		const QString sizeText = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
		item->setText(kSizeColumn, sizeText);
		item->setToolTip(kSizeColumn, sizeText);
		// Left unchecked here; load sets the real state from the settings record.
		item->setCheckState(kEnabledColumn, Qt::Unchecked);
		item->setToolTip(kEnabledColumn, tr("Enable this device"));
	}
	// Binds the two valueChanged slots through the object names set in buildForm, so it must come
	// after buildForm.
	QMetaObject::connectSlotsByName(this);
}

std::shared_ptr< void > LCDConfig::registerPage() {
	// The factory asks the device manager for its devices each time it builds a page, so each page
	// sees the list as it is at that moment.
	return std::make_shared< ConfigRegistrar >(5900, [](Settings &settings) -> ConfigWidget * {
		return new LCDConfig(settings, LCDDeviceManager::instance().devices());
	});
}

void LCDConfig::buildForm() {
	setObjectName(QStringLiteral("LCDConfig"));
	setWindowTitle(tr("LCD"));

	qgbDevices = new QGroupBox(tr("Devices"), this);
	qgbDevices->setObjectName(QStringLiteral("qgbDevices"));
	qgbDevices->setMinimumSize(160, 43);
	qgbDevices->setWhatsThis(tr("<p>The LCD devices found on this computer, each with its name, its size and whether "
	                            "Palvor draws on it.</p><p>The size is counted in pixels for a graphic LCD and in "
	                            "characters for a character LCD.</p>"));
	qtwDevices = new QTreeWidget(qgbDevices);
	qtwDevices->setObjectName(QStringLiteral("qtwDevices"));
	qtwDevices->setAccessibleName(tr("Devices"));
	qtwDevices->setRootIsDecorated(false);
	qtwDevices->setSelectionMode(QAbstractItemView::NoSelection);
	qtwDevices->setHeaderLabels({tr("Name"), tr("Size"), tr("Enabled")});
	qtwDevices->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
	qtwDevices->header()->setSectionResizeMode(kSizeColumn, QHeaderView::ResizeToContents);
	qtwDevices->header()->setSectionResizeMode(kEnabledColumn, QHeaderView::ResizeToContents);
	qtwDevices->header()->setStretchLastSection(false);
	auto *deviceLayout = new QVBoxLayout(qgbDevices);
	deviceLayout->addWidget(qtwDevices);

	qgbViews = new QGroupBox(tr("Views"), this);
	qgbViews->setObjectName(QStringLiteral("qgbViews"));
	// Makes a caption, a horizontal slider and a value label in the views group and hands them
	// back through the reference arguments; the caption becomes the slider's buddy, so its
	// mnemonic focuses the slider.
	auto makeSlider = [this](QLabel *&caption, const char *captionName, const QString &captionText, QSlider *&slider,
	                         const char *sliderName, const QString &accessibleName, int minimum, int maximum,
	                         QLabel *&value, const char *valueName) {
		caption = new QLabel(captionText, qgbViews);
		caption->setObjectName(QLatin1String(captionName));
		slider = new QSlider(Qt::Horizontal, qgbViews);
		slider->setObjectName(QLatin1String(sliderName));
		slider->setAccessibleName(accessibleName);
		slider->setRange(minimum, maximum);
		caption->setBuddy(slider);
		value = new QLabel(qgbViews);
		value->setObjectName(QLatin1String(valueName));
		// The value label is empty until the first value change, so a minimum width of 30 keeps
		// its grid column from collapsing.
		value->setMinimumWidth(30);
	};
	makeSlider(qliMinColWidth, "qliMinColWidth", tr("Minimum Column Width"), qsMinColWidth, "qsMinColWidth",
	           tr("Minimum column width"), 40, 200, qlMinColWidth, "qlMinColWidth");
	qsMinColWidth->setWhatsThis(tr("<p>When many people speak at once, the user view is split into columns. A "
	                               "larger minimum width shows fewer users, each with more of the name.</p>"));
	makeSlider(qliSplitterWidth, "qliSplitterWidth", tr("Splitter Width"), qsSplitterWidth, "qsSplitterWidth",
	           tr("Splitter width"), 0, 5, qlSplitterWidth, "qlSplitterWidth");
	qsSplitterWidth->setWhatsThis(tr("This setting decides the width of column splitter."));
	auto *viewLayout = new QGridLayout(qgbViews);
	viewLayout->addWidget(qliMinColWidth, 0, 0);
	viewLayout->addWidget(qsMinColWidth, 0, 1);
	viewLayout->addWidget(qlMinColWidth, 0, 2);
	viewLayout->addWidget(qliSplitterWidth, 1, 0);
	viewLayout->addWidget(qsSplitterWidth, 1, 1);
	viewLayout->addWidget(qlSplitterWidth, 1, 2);

	auto *layout = new QVBoxLayout(this);
	layout->addWidget(qgbDevices, 1);
	layout->addWidget(qgbViews);
}

QString LCDConfig::title() const {
	return tr("LCD");
}

const QString &LCDConfig::getName() const {
	return name;
}

QIcon LCDConfig::icon() const {
	return QIcon(QStringLiteral("skin:config_lcd.png"));
}

void LCDConfig::load(const Settings &record) {
	for (int i = 0; i < qtwDevices->topLevelItemCount(); ++i) {
		QTreeWidgetItem *item = qtwDevices->topLevelItem(i);
		// A device missing from the record counts as enabled.
		const bool enabled = record.lcdDevices.value(item->text(kNameColumn), true);
		item->setCheckState(kEnabledColumn, enabled ? Qt::Checked : Qt::Unchecked);
	}
	loadSlider(qsMinColWidth, record.lcd_userview_min_column_width);
	loadSlider(qsSplitterWidth, record.lcd_userview_splitter_width);
}

void LCDConfig::save() const {
	for (int i = 0; i < qtwDevices->topLevelItemCount(); ++i) {
		const QTreeWidgetItem *item = qtwDevices->topLevelItem(i);
		// Keyed by the displayed name, so two devices with the same name share one entry, and the
		// later row wins.
		settings.lcdDevices.insert(item->text(kNameColumn), item->checkState(kEnabledColumn) == Qt::Checked);
	}
	settings.lcd_userview_min_column_width = qsMinColWidth->value();
	settings.lcd_userview_splitter_width = qsSplitterWidth->value();
}

void LCDConfig::accept() const {
	for (LCDDevice *device : m_devices) {
		// Reads the entries that save wrote into the page's settings, so save must run first for
		// the checks to take effect; a device with no entry is disabled.
		device->setEnabled(settings.lcdDevices.value(device->deviceName(), false));
	}
	// Redraws at once so that newly enabled devices get the current image; skipped when there is
	// no global state or no renderer.
	if (g_globalState && g_globalState->lcd) {
		g_globalState->lcd->updateUserView();
	}
}

void LCDConfig::on_qsMinColWidth_valueChanged(int value) {
	// Echoes the slider's value into the label beside it; this is the only place that label's text
	// is set.
	qlMinColWidth->setText(QString::number(value));
}

void LCDConfig::on_qsSplitterWidth_valueChanged(int value) {
	qlSplitterWidth->setText(QString::number(value));
}

#include "moc_LCDConfig.cpp"
