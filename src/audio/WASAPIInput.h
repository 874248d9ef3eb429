#ifndef DRENOT_AUDIO_WASAPIINPUT_H_
#define DRENOT_AUDIO_WASAPIINPUT_H_

#include "audio/AudioInput.h"

#include <vector>

class WASAPINotificationClient;
struct Settings;

/// The capture thread of the "WASAPI" backend: opens the microphone (and, with echo cancellation,
/// the speakers' loopback) and hands their packets to the capture pipeline, echo first.
class WASAPIInput : public AudioInput {
	Q_OBJECT
	Q_DISABLE_COPY(WASAPIInput)
public:
	/// settings is read on the capture thread without a lock and must outlive the object.
	WASAPIInput(const Settings &settings, WASAPINotificationClient &notifications);
	/// Clears the running flag and waits for the thread to end.
	~WASAPIInput() override;

	void run() override;

private:
	const Settings &m_settings;
	WASAPINotificationClient &m_notifications;
};

#endif
