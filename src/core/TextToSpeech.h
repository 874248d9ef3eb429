#ifndef DRENOT_CORE_TEXTTOSPEECH_H_
#define DRENOT_CORE_TEXTTOSPEECH_H_

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class SpeechVoice;

/// Reads short texts aloud through the system voice. Speaking is asynchronous: say() returns at once
/// and texts are spoken one after the other. Without a voice every call does nothing.
class TextToSpeech : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(TextToSpeech)
	Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)

public:
	/// Uses the system's voice; warns once when there is none.
	explicit TextToSpeech(QObject *parent = nullptr);
	/// Uses the given voice; null behaves as a system without a voice.
	TextToSpeech(std::unique_ptr< SpeechVoice > voice, QObject *parent);
	~TextToSpeech() override;

	bool isEnabled() const { return m_enabled; }
	bool hasVoice() const { return m_voice != nullptr; }

public slots:
	void say(const QString &text);
	void setEnabled(bool enabled);
	/// Volume on the scale 0 to 100.
	void setVolume(int volume);

private:
	bool m_enabled = true;
	std::unique_ptr< SpeechVoice > m_voice;
};

#endif
