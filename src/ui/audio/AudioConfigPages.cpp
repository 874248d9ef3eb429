/*
 * Builds the registrations for the two audio pages, each with its order key and a factory that
 * constructs the page on the settings copy it is given.
 */
#include "ui/audio/AudioConfigPages.h"

#include "ui/audio/AudioInputDialog.h"
#include "ui/audio/AudioOutputDialog.h"

ConfigPageRegistrations registerAudioConfigPages() {
	ConfigPageRegistrations registrations;
	registrations.push_back(std::make_unique< ConfigRegistrar >(
	    1000, [](Settings &settings) -> ConfigWidget * { return new AudioInputDialog(settings); }));
	registrations.push_back(std::make_unique< ConfigRegistrar >(
	    1010, [](Settings &settings) -> ConfigWidget * { return new AudioOutputDialog(settings); }));
	return registrations;
}
