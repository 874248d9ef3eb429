#ifndef DRENOT_AUDIO_VOICEROUTE_H_
#define DRENOT_AUDIO_VOICEROUTE_H_

#include <memory>

class AudioOutput;
class ServerHandler;

/// Where voice goes: the connection the capture thread sends its packets to (and whose recorder
/// and server version the playback thread reads), and the output mixer that received voice, the
/// own voice for the recorder and the cue sounds are fed into. Each is held in a slot of its own
/// that the composition root sets and clears on the GUI thread, as connections and audio restarts
/// come and go; the capture, playback and connection threads take a counted reference for each
/// packet or block from here, never from the global state, whose members the GUI thread replaces
/// without a lock.
///
/// Whoever waits for the last reference to a connection or an output (to destroy it on the GUI
/// thread) clears its slot first.
class VoiceRoute {
public:
	/// GUI thread: the connection from now on; null while there is none.
	void setConnection(std::shared_ptr< ServerHandler > connection) {
		std::atomic_store(&m_connection, std::move(connection));
	}
	/// Any thread: the connection, held while the caller keeps the reference; null while none.
	std::shared_ptr< ServerHandler > connection() const { return std::atomic_load(&m_connection); }

	/// GUI thread: the running output mixer; null while audio is stopped.
	void setOutput(std::shared_ptr< AudioOutput > output) { std::atomic_store(&m_output, std::move(output)); }
	/// Any thread: the output mixer, held while the caller keeps the reference; null while none.
	std::shared_ptr< AudioOutput > output() const { return std::atomic_load(&m_output); }

private:
	std::shared_ptr< ServerHandler > m_connection;
	std::shared_ptr< AudioOutput > m_output;
};

#endif
