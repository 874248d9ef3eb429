/*
 * Reports no LCD engines: hasEngines always returns false here.
 */
#include "ui/config/LCDDeviceManager.h"

bool LCDDeviceManager::hasEngines() {
	return false;
}
