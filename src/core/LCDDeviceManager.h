#ifndef DRENOT_CORE_LCDDEVICEMANAGER_H_
#define DRENOT_CORE_LCDDEVICEMANAGER_H_

#include "core/DeferInit.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class QImage;

/// One small monochrome display, as an LCD engine offers it. Called on the GUI thread only.
class LCDDevice {
public:
	virtual ~LCDDevice() = default;

	/// The device's name: its key in the settings and the text of its row on the settings page.
	virtual QString deviceName() const = 0;
	/// The display size in pixels.
	virtual QSize pixelSize() const = 0;
	/// Whether the user wants output on this device; what a disabled device does with the images it
	/// is still handed is the device's business.
	virtual void setEnabled(bool enabled) = 0;
	/// The rendered 1-bit image of the device's size (pixel value 1 is ink), and whether the view
	/// shows at least one speaking user. Devices of equal size are handed the same image.
	virtual void showImage(const QImage &image, bool alert) = 0;
};

/// A driver for one kind of LCD device; it owns the devices it lists.
class LCDEngine : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(LCDEngine)
public:
	LCDEngine() = default;
	~LCDEngine() override = default;

	virtual QList< LCDDevice * > deviceList() const = 0;
};

/// Creates the LCD engines once the settings are loaded and collects their devices; registers the
/// LCD settings page only when there is at least one device. Shutdown deletes the engines (and with
/// them the devices) and removes the page. No engine is part of this program, so without one
/// registered (tests register theirs) there is no device and no page. GUI thread only.
class LCDDeviceManager final : public DeferInit {
public:
	using EngineFactory = std::function< LCDEngine *() >;
	/// Makes the settings page registration (a higher layer owns the page).
	using PageRegistrationFactory = std::function< std::shared_ptr< void >() >;

	/// The one manager; entered among the deferred initialisers when first asked for.
	static LCDDeviceManager &instance();

	/// Adds an engine factory; the engines are created by the next initialize().
	static void registerEngine(EngineFactory factory);
	/// Whether at least one LCD engine is registered.
	static bool hasEngines();

	void setPageRegistrationFactory(PageRegistrationFactory factory);

	/// Every device of every engine, in engine order and then each engine's own order.
	const QList< LCDDevice * > &devices() const { return m_devices; }
	/// Whether the settings page is registered now.
	bool pageRegistered() const { return m_pageRegistration != nullptr; }

	void initialize() override;
	void destroy() override;

private:
	LCDDeviceManager() = default;

	PageRegistrationFactory m_pageFactory;
	std::vector< std::unique_ptr< LCDEngine > > m_engines;
	QList< LCDDevice * > m_devices;
	std::shared_ptr< void > m_pageRegistration;
};

/// Enters the LCD device manager among the deferred initialisers with the factory of the LCD
/// settings page registration; called once by start-up before the deferred initialisers run.
void registerLcdDevices(LCDDeviceManager::PageRegistrationFactory pageFactory);

#endif
