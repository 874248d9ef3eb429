#include "core/LCDDeviceManager.h"

bool LCDDeviceManager::hasEngines() {
	return false;
}
