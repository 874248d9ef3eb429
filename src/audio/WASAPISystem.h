#ifndef DRENOT_AUDIO_WASAPISYSTEM_H_
#define DRENOT_AUDIO_WASAPISYSTEM_H_

#include "audio/AudioRegistrar.h"
#include "core/DeferInit.h"
#include "platform/AudioDeviceApi.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <functional>
#include <memory>

class QObject;
class WASAPINotificationClient;
struct Settings;

/// What the engine asks of the program around it; registered once by the composition root.
struct AudioEngineHooks {
	/// Receiver context of the two calls below (they run queued on its thread).
	QObject *context = nullptr;
	/// Stops and restarts the audio engine (after a device change).
	std::function< void() > resetAudio;
	/// Shows an information message to the user.
	std::function< void(const QString &) > showMessage;
};

/// The endpoint functions of the device backend "WASAPI".
class WASAPISystem {
public:
	static void setEngineHooks(AudioEngineHooks hooks);
	/// Posts a text to the user through the hooks (any thread); without hooks it is only logged.
	static void postMessage(const QString &text);
	/// Connects the notification client's reset request to the hooks (queued).
	static void connectResetHandler(WASAPINotificationClient *client);

	/// Identifier to friendly name of the active endpoints of a flow, with ("", "Default Device").
	static QHash< QString, QString > deviceList(EDataFlow flow);
	/// The list as choices, sorted by identifier (so "Default Device" comes first).
	static QList< AudioDeviceChoice > deviceChoices(EDataFlow flow);
	/// "console", "multimedia" (any case, blanks around) or communications.
	static ERole roleFromSettings(const Settings &settings);
	/// The endpoint named by the setting, else the default one of the role; null when neither
	/// opens. Records what it opened with the notification client.
	static std::shared_ptr< IMMDevice > openDevice(const QString &setting, EDataFlow flow, ERole role,
	                                               WASAPINotificationClient &notifications);
	/// Reads the mix format into *format (the caller frees it) and says whether it is 32-bit float
	/// (*sampleFormat 1) or 16-bit PCM (0); *extensible is the format again when extensible.
	static bool checkMixFormat(const char *clientName, const char *streamName, IAudioClient *client,
	                           WAVEFORMATEX **format, WAVEFORMATEXTENSIBLE **extensible, int *sampleFormat);
	/// The process-wide flag that the capture thread sets when the microphone is refused.
	static std::atomic< bool > &microphoneAccessDenied();
};

class WASAPIInputRegistrar final : public AudioInputRegistrar {
public:
	WASAPIInputRegistrar();
	AudioInput *create() override;
	QVariant currentDevice() override;
	QList< AudioDeviceChoice > deviceChoices() override;
	void storeDeviceChoice(const QVariant &choice, Settings &settings) override;
	bool supportsEchoCancel(EchoCancelMode mode, const QString &outputSystem) const override;
	bool supportsExclusive() const override { return true; }
	bool microphoneAccessDenied() override;
};

class WASAPIOutputRegistrar final : public AudioOutputRegistrar {
public:
	WASAPIOutputRegistrar();
	AudioOutput *create() override;
	QVariant currentDevice() override;
	QList< AudioDeviceChoice > deviceChoices() override;
	void storeDeviceChoice(const QVariant &choice, Settings &settings) override;
	bool supportsAttenuatingOthers() const override { return true; }
	bool supportsOutputDelay() const override { return true; }
	bool supportsExclusive() const override { return true; }
};

/// Creates the two "WASAPI" registrars after the settings are loaded and deletes them at shutdown.
class WASAPIInit final : public DeferInit {
public:
	void initialize() override;
	void destroy() override;

private:
	std::unique_ptr< WASAPIInputRegistrar > m_input;
	std::unique_ptr< WASAPIOutputRegistrar > m_output;
};

/// Enters the WASAPI backend's deferred initialiser; called once by start-up before the deferred
/// initialisers run.
void registerWasapiBackend();

#endif
