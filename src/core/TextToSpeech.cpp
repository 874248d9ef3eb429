/*
 * Wraps an optional platform voice; every call checks for the voice first, so a missing one costs
 * only the constructor's warning.
 */
#include "core/TextToSpeech.h"

#include "platform/SpeechVoice.h"

#include <QtCore/QtDebug>

TextToSpeech::TextToSpeech(QObject *parent) : TextToSpeech(SpeechVoice::create(), parent) {}

TextToSpeech::TextToSpeech(std::unique_ptr< SpeechVoice > voice, QObject *parent)
    : QObject(parent), m_voice(std::move(voice)) {
	if (!m_voice) {
		qWarning("TextToSpeechPrivate: Failed to allocate TTS Voice");
	}
}

TextToSpeech::~TextToSpeech() = default;

void TextToSpeech::say(const QString &text) {
	// The enabled flag gates only say; setVolume still reaches the voice while speech is disabled.
	if (m_enabled && m_voice) {
		m_voice->speak(text);
	}
}

void TextToSpeech::setEnabled(bool enabled) {
	m_enabled = enabled;
}

void TextToSpeech::setVolume(int volume) {
	if (m_voice) {
		m_voice->setVolume(static_cast< quint16 >(volume));
	}
}

#include "moc_TextToSpeech.cpp"
