/*
 * Keeps two process-wide name-to-registrar maps, one for capture backends and one for playback
 * backends, and picks which backend to instantiate. A registrar's constructor enters it in its
 * map, which is allocated on the first registration, and its destructor removes the entry only
 * while that entry still points at it. createFromChoice asks choose for a registrar: an explicit
 * valid choice (which is then written to the settings), else the stored system, else the highest
 * priority. It then records the winner's name in current and wraps the winner's create() result in
 * a shared_ptr.
 */
#include "audio/AudioRegistrar.h"

#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"
#include "settings/Settings.h"

namespace {

/// The registrar that createFromChoice uses, and whether the choice is to be stored.
template < typename Registrar >
Registrar *choose(QMap< QString, Registrar * > *registry, const QString &choice, const QString &stored,
                  bool *storeChoice) {
	*storeChoice = false;
	if (!registry) {
		return nullptr;
	}
	// An empty choice goes straight to the stored system, even if some registrar is entered under
	// an empty name.
	if (!choice.isEmpty() && registry->contains(choice)) {
		*storeChoice = true;
		return registry->value(choice);
	}
	if (registry->contains(stored)) {
		return registry->value(stored);
	}
	// QMap iterates in ascending key order and only a strictly higher priority replaces best, so
	// ties go to the name that sorts first: "alsa" 0 and "pulse" 0 give "alsa". An empty map gives
	// null.
	Registrar *best = nullptr;
	for (Registrar *candidate : *registry) {
		if (!best || candidate->priority > best->priority) {
			best = candidate;
		}
	}
	return best;
}

template < typename Registrar > void enter(QMap< QString, Registrar * > *&registry, Registrar *self) {
	if (!registry) {
		registry = new QMap< QString, Registrar * >();
	}
	// insert replaces an entry of the same name; the replaced registrar stays alive but can no
	// longer be found through the map.
	registry->insert(self->name, self);
}

template < typename Registrar > void leave(QMap< QString, Registrar * > *registry, Registrar *self) {
	// A registrar that another one of the same name has replaced leaves the live one in place.
	if (registry && registry->value(self->name) == self) {
		registry->remove(self->name);
	}
}

} // namespace

QMap< QString, AudioInputRegistrar * > *AudioInputRegistrar::registry = nullptr;
QString AudioInputRegistrar::current;
QMap< QString, AudioOutputRegistrar * > *AudioOutputRegistrar::registry = nullptr;
QString AudioOutputRegistrar::current;

AudioInputRegistrar::AudioInputRegistrar(const QString &n, int p) : name(n), priority(p) {
	enter(registry, this);
}

AudioInputRegistrar::~AudioInputRegistrar() {
	leave(registry, this);
}

std::shared_ptr< AudioInput > AudioInputRegistrar::createFromChoice(const QString &choice, Settings &settings) {
	bool storeChoice = false;
	AudioInputRegistrar *chosen = choose(registry, choice, settings.input_system, &storeChoice);
	if (!chosen) {
		return nullptr;
	}
	// Only an explicit valid choice is written back, so a fallback leaves a stored system that is
	// not registered now in the settings.
	if (storeChoice) {
		settings.input_system = chosen->name;
	}
	// Set before create() runs, and its result is wrapped without a check, so current names this
	// backend even when create() returns null.
	current = chosen->name;
	return std::shared_ptr< AudioInput >(chosen->create());
}

AudioOutputRegistrar::AudioOutputRegistrar(const QString &n, int p) : name(n), priority(p) {
	enter(registry, this);
}

AudioOutputRegistrar::~AudioOutputRegistrar() {
	leave(registry, this);
}

std::shared_ptr< AudioOutput > AudioOutputRegistrar::createFromChoice(const QString &choice, Settings &settings) {
	bool storeChoice = false;
	AudioOutputRegistrar *chosen = choose(registry, choice, settings.output_system, &storeChoice);
	if (!chosen) {
		return nullptr;
	}
	if (storeChoice) {
		settings.output_system = chosen->name;
	}
	current = chosen->name;
	return std::shared_ptr< AudioOutput >(chosen->create());
}
