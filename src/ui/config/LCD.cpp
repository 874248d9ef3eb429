#include "ui/config/LCD.h"

#include "core/LCDDeviceManager.h"

LCD::LCD(QObject *parent) : QObject(parent) {}

LCD::~LCD() = default;

bool LCD::hasDevices() const {
	return LCDDeviceManager::hasEngines();
}

void LCD::updateUserView() {
	if (!hasDevices()) {
		return;
	}
}

#include "moc_LCD.cpp"
