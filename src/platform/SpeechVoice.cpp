#include "platform/SpeechVoice.h"

#include <QtCore/QObject>
#include <QtCore/QQueue>
#include <QtTextToSpeech/QTextToSpeech>

namespace {

/// Qt's speech object interrupts what it is saying when given a new text; the queue makes the texts
/// follow each other instead.
class QtSpeechVoice : public SpeechVoice {
public:
	explicit QtSpeechVoice(std::unique_ptr< QTextToSpeech > speech) : m_speech(std::move(speech)) {
		QObject::connect(m_speech.get(), &QTextToSpeech::stateChanged, m_speech.get(),
		                 [this](QTextToSpeech::State state) {
			                 if (state == QTextToSpeech::Ready) {
				                 speakNext();
			                 }
		                 });
	}

	void speak(const QString &text) override {
		// A voice that failed after it was created never becomes ready again; keep nothing for it.
		if (m_speech->state() == QTextToSpeech::BackendError) {
			m_pending.clear();
			return;
		}
		m_pending.enqueue(text);
		if (m_speech->state() == QTextToSpeech::Ready) {
			speakNext();
		}
	}

	void setVolume(quint16 volume) override { m_speech->setVolume(qBound(0, int(volume), 100) / 100.0); }

private:
	void speakNext() {
		if (!m_pending.isEmpty()) {
			m_speech->say(m_pending.dequeue());
		}
	}

	std::unique_ptr< QTextToSpeech > m_speech;
	QQueue< QString > m_pending;
};

} // namespace

std::unique_ptr< SpeechVoice > SpeechVoice::create() {
	QString engine;
#ifdef DRENOT_DEVELOPMENT_BUILD
	if (qEnvironmentVariableIsSet("DRENOT_TEST_TTS_ENGINE")) {
		engine = qEnvironmentVariable("DRENOT_TEST_TTS_ENGINE");
		if (engine == QLatin1String("none") || !QTextToSpeech::availableEngines().contains(engine)) {
			return nullptr;
		}
	}
#endif
	if (engine.isEmpty()) {
		const QStringList engines = QTextToSpeech::availableEngines();
		if (engines.isEmpty()) {
			return nullptr;
		}
		engine = engines.first();
	}
	auto speech = std::make_unique< QTextToSpeech >(engine);
	if (speech->state() == QTextToSpeech::BackendError) {
		return nullptr;
	}
	return std::make_unique< QtSpeechVoice >(std::move(speech));
}
