#ifndef DRENOT_AUDIO_WASAPIINPUT_H_
#define DRENOT_AUDIO_WASAPIINPUT_H_

#include "audio/AudioInput.h"

#include <vector>

class WASAPINotificationClient;

/// The capture thread of the "WASAPI" backend: opens the microphone (and, with echo cancellation,
/// the speakers' loopback) and hands their packets to the capture pipeline, echo first.
class WASAPIInput : public AudioInput {
	Q_OBJECT
	Q_DISABLE_COPY(WASAPIInput)
public:
	/// The capture thread reads the settings published when it opens the devices and for every
	/// frame; they must outlive the object.
	WASAPIInput(const PublishedSettings &published, WASAPINotificationClient &notifications);
	/// Clears the running flag and waits for the thread to end.
	~WASAPIInput() override;

	void run() override;

private:
	WASAPINotificationClient &m_notifications;
};

#endif
