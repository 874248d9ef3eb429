#ifndef DRENOT_AUDIO_WASAPIOUTPUT_H_
#define DRENOT_AUDIO_WASAPIOUTPUT_H_

#include "audio/AudioOutput.h"
#include "platform/AudioDeviceApi.h"

#include <QtCore/QSet>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <utility>

class WASAPINotificationClient;

/// The playback thread of the "WASAPI" backend: fills the device buffer from the mixer once per
/// period, lowers other applications' sessions while the client plays or the user talks (as the
/// settings ask) and restores them afterwards.
class WASAPIOutput : public AudioOutput {
	Q_OBJECT
	Q_DISABLE_COPY(WASAPIOutput)
public:
	/// The playback thread reads the settings published when it opens the device and for every
	/// block, attenuateOthers as an atomic; both must outlive the object.
	WASAPIOutput(const PublishedSettings &published, const std::atomic< bool > &attenuateOthers,
	             WASAPINotificationClient &notifications);
	/// Clears the running flag and waits for the thread to end.
	~WASAPIOutput() override;

	void run() override;

	/// Attenuates the other sessions on the device, or restores those attenuated (playback thread).
	void setVolumes(IMMDevice *device, bool attenuate);
	/// Sessions attenuated now.
	std::size_t attenuatedSessions() const { return sessionVolumes.size(); }

private:
	void attenuateSession(IAudioSessionControl2 *control, DWORD ownProcessId, std::set< GUID > &seen);
	void setDuckingOptOut(IMMDevice *device);

	const std::atomic< bool > &m_attenuateOthers;
	WASAPINotificationClient &m_notifications;
	/// Held session volume to (volume before, volume set by the client).
	std::map< std::shared_ptr< ISimpleAudioVolume >, std::pair< float, float > > sessionVolumes;
};

#endif
