/*
 * A static list of engine factories is turned into owned engines and their devices by
 * initialize(), which registers the settings page only if some device exists. destroy() drops the
 * devices, the engines and the page.
 */
#include "core/LCDDeviceManager.h"

namespace {

std::vector< LCDDeviceManager::EngineFactory > &engineFactories() {
	// A function-local static exists on first use, so a factory can be registered from another
	// static object's constructor.
	static std::vector< LCDDeviceManager::EngineFactory > factories;
	return factories;
}

} // namespace

LCDDeviceManager &LCDDeviceManager::instance() {
	static LCDDeviceManager manager;
	return manager;
}

void LCDDeviceManager::registerEngine(EngineFactory factory) {
	engineFactories().push_back(std::move(factory));
}

bool LCDDeviceManager::hasEngines() {
	return !engineFactories().empty();
}

void LCDDeviceManager::setPageRegistrationFactory(PageRegistrationFactory factory) {
	m_pageFactory = std::move(factory);
}

void LCDDeviceManager::initialize() {
	for (const EngineFactory &factory : engineFactories()) {
		// The factory hands over ownership of a raw pointer; a null result is skipped.
		std::unique_ptr< LCDEngine > engine(factory());
		if (!engine) {
			continue;
		}
		m_devices << engine->deviceList();
		m_engines.push_back(std::move(engine));
	}
	if (!m_devices.isEmpty() && m_pageFactory) {
		m_pageRegistration = m_pageFactory();
	}
}

void LCDDeviceManager::destroy() {
	// Devices are cleared before the engines that own them are deleted, so the list never holds
	// pointers to deleted devices.
	m_devices.clear();
	m_engines.clear();
	m_pageRegistration.reset();
}

void registerLcdDevices(LCDDeviceManager::PageRegistrationFactory pageFactory) {
	LCDDeviceManager::instance().setPageRegistrationFactory(std::move(pageFactory));
}

#include "moc_LCDDeviceManager.cpp"
