/*
 * Builds the page registrations: look (1100), network (1300) and log (4000) in one call, and the
 * global shortcut page (1200) in another. Each registrar pairs a priority with a factory that the
 * settings dialog calls with its settings copy.
 */
#include "ui/config/ConfigPages.h"

#include "ui/config/GlobalShortcutConfig.h"
#include "ui/config/LogConfig.h"
#include "ui/config/NetworkConfig.h"

ConfigPageRegistrations registerGeneralConfigPages(LookConfigServices services) {
	ConfigPageRegistrations registrations;
	registrations.push_back(std::make_unique< ConfigRegistrar >(
	    1100, [services](Settings &settings) -> ConfigWidget * { return new LookConfig(settings, services); }));
	registrations.push_back(std::make_unique< ConfigRegistrar >(
	    1300, [](Settings &settings) -> ConfigWidget * { return new NetworkConfig(settings); }));
	registrations.push_back(std::make_unique< ConfigRegistrar >(
	    4000, [](Settings &settings) -> ConfigWidget * { return new LogConfig(settings); }));
	return registrations;
}

ConfigPageRegistrations registerShortcutConfigPage(ShortcutServices services) {
	ConfigPageRegistrations registrations;
	registrations.push_back(std::make_unique< ConfigRegistrar >(1200, [services](Settings &settings) -> ConfigWidget * {
		return new GlobalShortcutConfig(settings, services);
	}));
	return registrations;
}
