#ifndef DRENOT_AUDIO_POSITIONALDATASOURCE_H_
#define DRENOT_AUDIO_POSITIONALDATASOURCE_H_

#include <array>

/// Where the listener is in the game's world, as the active positional plugin reports it.
struct PositionalListenerData {
	std::array< float, 3 > cameraPosition{{0.0f, 0.0f, 0.0f}};
	std::array< float, 3 > cameraFront{{0.0f, 0.0f, 0.0f}};
	std::array< float, 3 > cameraTop{{0.0f, 0.0f, 0.0f}};
};

/// The positional data the output mixer places speakers with. The plugin layer registers one with
/// `AudioOutput::setPositionalDataSource`; it is called on the playback thread once per block.
class PositionalDataSource {
public:
	virtual ~PositionalDataSource() = default;
	/// Refreshes the data; false when no valid positional data is available. On true, out holds a
	/// copy of the current camera.
	virtual bool fetchPositionalData(PositionalListenerData &out) = 0;
};

#endif
