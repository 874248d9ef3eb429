#ifndef DRENOT_PLATFORM_SPEECHVOICE_H_
#define DRENOT_PLATFORM_SPEECHVOICE_H_

#include <QtCore/QString>

#include <memory>

/// A system voice that reads texts aloud, in place of the Windows speech interface. Speaking is
/// asynchronous: speak() returns at once and texts are spoken one after the other in call order.
class SpeechVoice {
public:
	virtual ~SpeechVoice() = default;

	/// Queues the text behind what is still being spoken.
	virtual void speak(const QString &text) = 0;
	/// Volume on the scale 0 to 100.
	virtual void setVolume(quint16 volume) = 0;

	/// The system's voice (through QTextToSpeech and speech-dispatcher), or null when there is none.
	/// Development builds choose the engine with DRENOT_TEST_TTS_ENGINE ("none" for no voice).
	static std::unique_ptr< SpeechVoice > create();
};

#endif
