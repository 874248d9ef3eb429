#ifndef DRENOT_AUDIO_AUDIOREGISTRAR_H_
#define DRENOT_AUDIO_AUDIOREGISTRAR_H_

#include "settings/EchoCancelMode.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

class AudioInput;
class AudioOutput;
struct Settings;

/// One entry of a backend's device list: what the settings pages show and what they store.
struct AudioDeviceChoice {
	QString display;
	QVariant value;
};

/// A capture backend. Constructing one enters it under its name in the registry (replacing an
/// entry of that name); destroying it removes its entry while the entry is still this registrar.
/// The registry is filled, read and emptied on the GUI thread only.
class AudioInputRegistrar {
public:
	AudioInputRegistrar(const QString &name, int priority = 0);
	virtual ~AudioInputRegistrar();
	AudioInputRegistrar(const AudioInputRegistrar &) = delete;
	AudioInputRegistrar &operator=(const AudioInputRegistrar &) = delete;

	/// Null until the first registration.
	static QMap< QString, AudioInputRegistrar * > *registry;
	/// The backend whose input was created last through createFromChoice.
	static QString current;

	/// The input of the chosen system (stored in input_system then), else of the stored system,
	/// else of the registrar with the highest priority (equal priorities: the name sorting first);
	/// empty without registrars.
	static std::shared_ptr< AudioInput > createFromChoice(const QString &choice, Settings &settings);

	const QString name;
	const int priority;
	QList< EchoCancelMode > echoOptions;

	virtual AudioInput *create() = 0;
	virtual QVariant currentDevice() = 0;
	virtual QList< AudioDeviceChoice > deviceChoices() = 0;
	virtual void storeDeviceChoice(const QVariant &choice, Settings &settings) = 0;
	virtual bool supportsEchoCancel(EchoCancelMode mode, const QString &outputSystem) const = 0;
	virtual bool supportsExclusive() const { return false; }
	virtual bool microphoneAccessDenied() = 0;
};

/// A playback backend, registered like AudioInputRegistrar.
class AudioOutputRegistrar {
public:
	AudioOutputRegistrar(const QString &name, int priority = 0);
	virtual ~AudioOutputRegistrar();
	AudioOutputRegistrar(const AudioOutputRegistrar &) = delete;
	AudioOutputRegistrar &operator=(const AudioOutputRegistrar &) = delete;

	static QMap< QString, AudioOutputRegistrar * > *registry;
	static QString current;

	/// As for the input, with output_system.
	static std::shared_ptr< AudioOutput > createFromChoice(const QString &choice, Settings &settings);

	const QString name;
	const int priority;

	virtual AudioOutput *create() = 0;
	virtual QVariant currentDevice() = 0;
	virtual QList< AudioDeviceChoice > deviceChoices() = 0;
	virtual void storeDeviceChoice(const QVariant &choice, Settings &settings) = 0;
	virtual bool supportsAttenuatingOthers() const { return false; }
	virtual bool supportsOutputDelay() const { return true; }
	virtual bool supportsExclusive() const { return false; }
};

#endif
