#ifndef DRENOT_PLUGINS_PLUGINCLIENTSERVICES_H_
#define DRENOT_PLUGINS_PLUGINCLIENTSERVICES_H_

#include <QtCore/QString>

#include <cstdint>
#include <memory>

class ClientUser;

/// What the plugin interface asks of the layers above it: the main window's own-user actions and
/// the running audio output. The composition root registers the program's implementation; until then (and in a
/// program without one) every request fails as if the window or the audio did not exist.
/// Every function is called on the GUI thread.
class PluginClientServices {
public:
	virtual ~PluginClientServices() = default;

	/// False while the main window does not exist (early start-up, shutdown).
	virtual bool hasMainWindow() const = 0;
	/// The main window's transmission mode setter (0 continuous, 1 voice activity, 2 push-to-talk).
	virtual void setTransmissionMode(int mode) = 0;
	/// Self-mute or self-deafen as the main window's actions apply it.
	virtual void setAudioMute(bool mute) = 0;
	virtual void setAudioDeaf(bool deaf) = 0;
	/// Replaces the user's comment in the user model and the blob cache; false without a main
	/// window or user model.
	virtual bool setComment(ClientUser &user, const QString &comment) = 0;

	enum class SampleResult { Playing, AudioNotAvailable, NotPlayable };
	/// Plays a sound file once through the running audio output at volume.
	virtual SampleResult playSample(const QString &path, float volume) = 0;
};

namespace API {

/// GUI thread. Installs the client's services for the plugin interface (null removes them).
void registerPluginServices(std::shared_ptr< PluginClientServices > services);
/// GUI thread. The installed services, or null.
std::shared_ptr< PluginClientServices > pluginServices();

} // namespace API

#endif
