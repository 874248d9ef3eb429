/*
 * Settings page that lets the user pick an ASIO driver, query it and sort its input channels into
 * microphone and speaker lists. The constructor fills the combo box from the usable drivers, so
 * row i of the combo box always matches m_drivers[i]. A query creates the selected driver, reads
 * its name, version, rate and buffer sizes, and places each input channel of a supported sample
 * type into a list, following the stored settings when the driver is the stored one. save writes
 * the driver and the channel numbers only while m_queryOk holds; otherwise it writes back the
 * lists last loaded. Every load, device change or new query clears the results, so the lists never
 * describe a driver other than the one selected.
 */
#include "ui/config/ASIOConfig.h"

#include "platform/MessageBox.h"
#include "platform/NativeSettings.h"
#include "settings/Settings.h"
#include "ui/config/ConfigRegistrar.h"

#include <QtCore/QThread>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cstring>

namespace {

// Each driver call in the query and configure paths is followed by this sleep on the GUI thread. A
// query of a driver with 8 input channels therefore blocks for at least (7 + 8) × 10 = 150 ms.
void pause() {
	// Many drivers misbehave when called in quick succession.
	QThread::msleep(10);
}

// The factory that registerPage hands to ConfigRegistrar. The dialog passes its private settings
// copy, so the page edits that copy and not the live settings.
ConfigWidget *createPage(Settings &settings) {
	return new ASIOConfig(settings);
}

/// Moves the current item of from to the end of to; nothing without a current item.
void moveCurrent(QListWidget *from, QListWidget *to) {
	QListWidgetItem *item = from->currentItem();
	if (!item) {
		return;
	}
	// takeItem removes the item from its list without deleting it. The same item, with its channel
	// number in Qt::UserRole, can then be added to the other list.
	from->takeItem(from->row(item));
	to->addItem(item);
}

// Collects the driver channel numbers in display order. For example, items for channels 3 and 0 in
// that order give [3, 0].
QList< QVariant > channelNumbers(const QListWidget *list) {
	QList< QVariant > numbers;
	for (int i = 0; i < list->count(); ++i) {
		numbers << QVariant(list->item(i)->data(Qt::UserRole).toInt());
	}
	return numbers;
}

/// A text field a driver filled; it need not be terminated.
QString driverText(const char *text, std::size_t capacity) {
	// qstrnlen stops at the first zero byte or at capacity, whichever comes first. A 32-byte field
	// with no zero therefore yields all 32 bytes.
	return QString::fromLocal8Bit(text, static_cast< int >(qstrnlen(text, static_cast< uint >(capacity))));
}

} // namespace

// The key returned by getName; ConfigDialog::pageByName looks pages up by it.
const QString ASIOConfig::name = QStringLiteral("ASIOConfig");

// The stored channel lists are copied before anything else, so a save before any load or query
// writes them back unchanged.
ASIOConfig::ASIOConfig(Settings &settings)
    : ConfigWidget(settings), m_loadedMicrophone(settings.asio_microphone), m_loadedSpeaker(settings.asio_speaker) {
	buildForm();
	const MachineSettings machine;
	// The driver list is fixed for the page's lifetime. load relies on its indexes matching the
	// combo box rows.
	m_drivers = ASIODrivers::usable(machine);
	for (const ASIODriverInfo &driver : qAsConst(m_drivers)) {
		qcbDevice->addItem(driver.name, driver.clsid);
	}
	m_queryOk = false;
	// With no driver there is no class id to create, so the two buttons that instantiate one are
	// disabled.
	if (m_drivers.isEmpty()) {
		qpbQuery->setEnabled(false);
		qpbConfig->setEnabled(false);
	}
	// Connects the on_<objectName>_<signal> slots. It must run after buildForm has set the object
	// names, or no slot would be connected.
	QMetaObject::connectSlotsByName(this);
}

std::shared_ptr< void > ASIOConfig::registerPage() {
	// The dialog creates pages in ascending key order. 2002 places this page after the network
	// page (1300) and before the log page (4000).
	return std::make_shared< ConfigRegistrar >(2002, &createPage);
}

void ASIOConfig::buildForm() {
	setObjectName(QStringLiteral("ASIOConfig"));
	setWindowTitle(tr("ASIO"));

	qgbDeviceSelection = new QGroupBox(tr("Device selection"), this);
	qgbDeviceSelection->setObjectName(QStringLiteral("qgbDeviceSelection"));
	qliDevice = new QLabel(tr("Device"), qgbDeviceSelection);
	qliDevice->setObjectName(QStringLiteral("qliDevice"));
	qcbDevice = new QComboBox(qgbDeviceSelection);
	qcbDevice->setObjectName(QStringLiteral("qcbDevice"));
	qcbDevice->setToolTip(tr("Device to use for microphone"));
	qcbDevice->setWhatsThis(tr("This chooses what device to query. You still need to actually query the device and "
	                           "select which channels to use."));
	qcbDevice->setAccessibleName(tr("Device list"));
	qliDevice->setBuddy(qcbDevice);
	qpbQuery = new QPushButton(tr("&Query"), qgbDeviceSelection);
	qpbQuery->setObjectName(QStringLiteral("qpbQuery"));
	qpbQuery->setToolTip(tr("Query selected device"));
	qpbQuery->setWhatsThis(tr("This queries the selected device for channels. Be aware that many ASIO drivers are "
	                          "buggy to the extreme, and querying them might cause a crash of either the application "
	                          "or the system."));
	qpbConfig = new QPushButton(tr("&Configure"), qgbDeviceSelection);
	qpbConfig->setObjectName(QStringLiteral("qpbConfig"));
	qpbConfig->setToolTip(tr("Configure selected device"));
	qpbConfig->setWhatsThis(tr("This configures the selected device. Be aware that many ASIO drivers are buggy to the "
	                           "extreme, and querying them might cause a crash of either the application or the "
	                           "system."));
	auto *deviceLayout = new QHBoxLayout(qgbDeviceSelection);
	deviceLayout->addWidget(qliDevice);
	deviceLayout->addWidget(qcbDevice, 1);
	deviceLayout->addWidget(qpbQuery);
	deviceLayout->addWidget(qpbConfig);

	qgbCapabilities = new QGroupBox(tr("Capabilities"), this);
	qgbCapabilities->setObjectName(QStringLiteral("qgbCapabilities"));
	qliName = new QLabel(tr("Driver name"), qgbCapabilities);
	qliName->setObjectName(QStringLiteral("qliName"));
	qlName = new QLabel(qgbCapabilities);
	qlName->setObjectName(QStringLiteral("qlName"));
	qliBuffers = new QLabel(tr("Buffer size"), qgbCapabilities);
	qliBuffers->setObjectName(QStringLiteral("qliBuffers"));
	qlBuffers = new QLabel(qgbCapabilities);
	qlBuffers->setObjectName(QStringLiteral("qlBuffers"));
	auto *capabilityLayout = new QFormLayout(qgbCapabilities);
	capabilityLayout->addRow(qliName, qlName);
	capabilityLayout->addRow(qliBuffers, qlBuffers);

	qgbChannels = new QGroupBox(tr("Channels"), this);
	qgbChannels->setObjectName(QStringLiteral("qgbChannels"));
	qgbChannels->setToolTip(tr("Configure input channels"));
	qgbChannels->setWhatsThis(
	    tr("This will configure the input channels for ASIO. Make sure you select at least one channel as microphone "
	       "and speaker. <i>Microphone</i> should be where your microphone is attached, and <i>Speaker</i> should be "
	       "a channel that samples '<i>What you hear</i>'.<br />For example, on the Audigy 2 ZS, a good selection for "
	       "Microphone would be '<i>Mic L</i>' while Speaker should be '<i>Mix L</i>' and '<i>Mix R</i>'."));
	// The lambda takes the member pointer by reference so the member itself is assigned. The
	// object name must match the slot names for connectSlotsByName.
	auto makeList = [this](QListWidget *&list, const char *objectName, const QString &accessibleName) {
		list = new QListWidget(qgbChannels);
		list->setObjectName(QLatin1String(objectName));
		list->setAccessibleName(accessibleName);
	};
	auto makeButton = [this](QPushButton *&button, const char *objectName, const QString &text,
	                         const QString &accessibleName) {
		button = new QPushButton(text, qgbChannels);
		button->setObjectName(QLatin1String(objectName));
		button->setAccessibleName(accessibleName);
	};
	qliMic = new QLabel(tr("Microphone"), qgbChannels);
	qliMic->setObjectName(QStringLiteral("qliMic"));
	makeList(qlwMic, "qlwMic", tr("List of microphones"));
	makeButton(qpbAddMic, "qpbAddMic", tr("<-"), tr("Move from unused to microphone list"));
	makeButton(qpbRemMic, "qpbRemMic", tr("->"), tr("Move from microphone to unused list"));
	qliUnused = new QLabel(tr("Unused"), qgbChannels);
	qliUnused->setObjectName(QStringLiteral("qliUnused"));
	makeList(qlwUnused, "qlwUnused", tr("List of unused devices"));
	makeButton(qpbAddSpeaker, "qpbAddSpeaker", tr("->"), tr("Move from unused to speakers list"));
	makeButton(qpbRemSpeaker, "qpbRemSpeaker", tr("<-"), tr("Move from speakers to unused list"));
	qliSpeakers = new QLabel(tr("Speakers"), qgbChannels);
	qliSpeakers->setObjectName(QStringLiteral("qliSpeakers"));
	makeList(qlwSpeaker, "qlwSpeaker", tr("List of speakers"));
	qliMic->setBuddy(qlwMic);
	qliUnused->setBuddy(qlwUnused);
	qliSpeakers->setBuddy(qlwSpeaker);

	// Mic list in column 0, unused in column 2, speakers in column 4, with the buttons in columns
	// 1 and 3. Each arrow therefore points toward the list it moves into.
	auto *channelLayout = new QGridLayout(qgbChannels);
	channelLayout->addWidget(qliMic, 0, 0);
	channelLayout->addWidget(qliUnused, 0, 2);
	channelLayout->addWidget(qliSpeakers, 0, 4);
	channelLayout->addWidget(qlwMic, 1, 0);
	auto *micButtons = new QVBoxLayout();
	micButtons->addStretch();
	micButtons->addWidget(qpbAddMic);
	micButtons->addWidget(qpbRemMic);
	micButtons->addStretch();
	channelLayout->addLayout(micButtons, 1, 1);
	channelLayout->addWidget(qlwUnused, 1, 2);
	auto *speakerButtons = new QVBoxLayout();
	speakerButtons->addStretch();
	speakerButtons->addWidget(qpbAddSpeaker);
	speakerButtons->addWidget(qpbRemSpeaker);
	speakerButtons->addStretch();
	channelLayout->addLayout(speakerButtons, 1, 3);
	channelLayout->addWidget(qlwSpeaker, 1, 4);

	auto *layout = new QVBoxLayout(this);
	layout->addWidget(qgbDeviceSelection);
	layout->addWidget(qgbCapabilities);
	layout->addWidget(qgbChannels, 1);
}

QString ASIOConfig::title() const {
	return tr("ASIO");
}

const QString &ASIOConfig::getName() const {
	return name;
}

QIcon ASIOConfig::icon() const {
	return QIcon(QStringLiteral("skin:config_asio.png"));
}

void ASIOConfig::critical(const QString &text) {
	MessageBoxSpec box;
	box.icon = QMessageBox::Critical;
	box.title = QStringLiteral("Drenot");
	box.text = text;
	box.parent = this;
	MessageBox::show(box);
}

void ASIOConfig::initializationFailed(IASIO *driver) {
	// The zeroed 255-byte buffer lets driverText stop at the driver's text. The text is
	// HTML-escaped so it shows as written if the box renders rich text.
	char message[255] = {};
	driver->getErrorMessage(message);
	critical(tr("ASIO Initialization failed: %1").arg(driverText(message, sizeof(message)).toHtmlEscaped()));
}

void *ASIOConfig::windowHandle() {
	// The native id of the top-level window; calling winId creates the native window if it does
	// not exist yet.
	return reinterpret_cast< void * >(window()->winId());
}

void ASIOConfig::clearQuery() {
	// With m_queryOk false, save falls back to the loaded channel lists and does not touch
	// asio_class.
	m_queryOk = false;
	qlName->clear();
	qlBuffers->clear();
	qlwMic->clear();
	qlwUnused->clear();
	qlwSpeaker->clear();
}

void ASIOConfig::on_qcbDevice_activated(int) {
	// The listed channels belong to the previously selected driver, so they are dropped.
	clearQuery();
}

void ASIOConfig::on_qpbQuery_clicked() {
	// The class id is read before clearQuery, which leaves the combo box as it is.
	const QString clsid = qcbDevice->currentData().toString();
	clearQuery();

	IASIO *driver = ASIODrivers::create(clsid);
	if (!driver) {
		critical(tr("Failed to instantiate ASIO driver"));
		return;
	}
	// On failure only the error message is read before Release, and m_queryOk stays false.
	if (!driver->init(windowHandle())) {
		pause();
		initializationFailed(driver);
		driver->Release();
		return;
	}
	pause();
	char driverName[512] = {};
	driver->getDriverName(driverName);
	pause();
	const long version = driver->getDriverVersion();
	pause();
	// 48000 Hz is only requested. The label shows the rate the driver reports afterwards, which
	// may differ.
	driver->setSampleRate(48000.0);
	pause();
	ASIOSampleRate rate = 0.0;
	driver->getSampleRate(&rate);
	pause();
	long minSize = 0;
	long maxSize = 0;
	long preferredSize = 0;
	long granularity = 0;
	driver->getBufferSize(&minSize, &maxSize, &preferredSize, &granularity);
	pause();

	qlName->setText(tr("%1 (version %2)").arg(driverText(driverName, sizeof(driverName))).arg(version));
	// The arguments fill %1 to %5 as min, max, granularity, preferred and rate. The rate is
	// printed with no decimals, so 48000.0 shows as "48000".
	qlBuffers->setText(tr("%1 -> %2 samples buffer, with %3 sample resolution (%4 preferred) at %5 Hz")
	                       .arg(minSize)
	                       .arg(maxSize)
	                       .arg(granularity)
	                       .arg(preferredSize)
	                       .arg(rate, 0, 'f', 0));

	long inputs = 0;
	long outputs = 0;
	driver->getChannels(&inputs, &outputs);
	pause();
	// Stored channel numbers only mean something for the stored driver. For any other driver,
	// every usable channel starts in the unused list.
	const bool storedDriver = clsid == settings.asio_class;
	for (long channel = 0; channel < inputs; ++channel) {
		ASIOChannelInfo info;
		info.channel = channel;
		info.isInput = ASIOTrue;
		driver->getChannelInfo(&info);
		pause();
		const QString channelName = driverText(info.name, sizeof(info.name));
		// Skipped channels leave gaps, which is why each item stores the driver's channel index
		// rather than relying on its row.
		if (!ASIODrivers::isSupportedSampleType(info.type)) {
			qDebug("ASIOInput: Channel %ld %s (Unusable format %ld)", channel, qUtf8Printable(channelName), info.type);
			continue;
		}
		auto *item = new QListWidgetItem(channelName);
		item->setData(Qt::UserRole, static_cast< int >(channel));
		const QVariant number(static_cast< int >(channel));
		// The microphone list is checked first, so a channel stored in both lists lands only in
		// the microphone list.
		if (storedDriver && settings.asio_microphone.contains(number)) {
			qlwMic->addItem(item);
		} else if (storedDriver && settings.asio_speaker.contains(number)) {
			qlwSpeaker->addItem(item);
		} else {
			qlwUnused->addItem(item);
		}
	}
	// Set only after every channel has been listed; the early returns above leave it false.
	m_queryOk = true;
	driver->Release();
}

void ASIOConfig::on_qpbConfig_clicked() {
	const QString clsid = qcbDevice->currentData().toString();
	// Configure uses a separate driver instance and does not touch the query results or m_queryOk.
	IASIO *driver = ASIODrivers::create(clsid);
	if (!driver) {
		critical(tr("Failed to instantiate ASIO driver"));
		return;
	}
	if (driver->init(windowHandle())) {
		pause();
		// The driver's own panel, owned by the window handle given to init.
		driver->controlPanel();
	} else {
		pause();
		initializationFailed(driver);
	}
	pause();
	// Released whether init succeeded or not.
	driver->Release();
}

void ASIOConfig::on_qpbAddMic_clicked() {
	moveCurrent(qlwUnused, qlwMic);
}

void ASIOConfig::on_qpbRemMic_clicked() {
	moveCurrent(qlwMic, qlwUnused);
}

void ASIOConfig::on_qpbAddSpeaker_clicked() {
	moveCurrent(qlwUnused, qlwSpeaker);
}

void ASIOConfig::on_qpbRemSpeaker_clicked() {
	moveCurrent(qlwSpeaker, qlwUnused);
}

void ASIOConfig::save() const {
	if (!m_queryOk) {
		// Without a query the page owns only the channel lists it loaded.
		settings.asio_microphone = m_loadedMicrophone;
		settings.asio_speaker = m_loadedSpeaker;
		return;
	}
	// A user's pick in the combo box clears the query, so with m_queryOk set, the current entry is
	// the driver that was queried.
	settings.asio_class = qcbDevice->currentData().toString();
	settings.asio_microphone = channelNumbers(qlwMic);
	settings.asio_speaker = channelNumbers(qlwSpeaker);
}

void ASIOConfig::load(const Settings &record) {
	// The loop does not stop at a match, so if two drivers share the class id, the last one is
	// selected. If none matches, the selection stays as it was.
	for (int i = 0; i < m_drivers.size(); ++i) {
		if (m_drivers.at(i).clsid == record.asio_class) {
			loadComboBox(qcbDevice, i);
		}
	}
	m_loadedMicrophone = record.asio_microphone;
	m_loadedSpeaker = record.asio_speaker;
	// The channel lists go into the page's settings at once, so a save without a query writes them
	// unchanged.
	settings.asio_microphone = record.asio_microphone;
	settings.asio_speaker = record.asio_speaker;
	clearQuery();
}

#include "moc_ASIOConfig.cpp"
