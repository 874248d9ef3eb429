#ifndef DRENOT_CORE_LCDDEVICEMANAGER_H_
#define DRENOT_CORE_LCDDEVICEMANAGER_H_

/// Keeper of the LCD engines and the devices they find. This build registers no LCD engine, so
/// there is never an engine, a device or an LCD settings page.
class LCDDeviceManager {
public:
	/// Whether at least one LCD engine is registered.
	static bool hasEngines();
};

#endif
