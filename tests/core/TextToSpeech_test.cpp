/*
 * Tests TextToSpeech with no voice, with whatever voice the system offers, and with an injected
 * RecordingVoice that logs spoken text and volumes into lists owned by the test. A Qt message
 * handler installed in SetUp captures every log line into g_messages. TearDown restores the
 * previous handler, so warnings can be compared exactly without leaking into other tests.
 */
#include "core/TextToSpeech.h"
#include "platform/SpeechVoice.h"

#include "support/TempEnvironment.h"

#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Global, because a QtMessageHandler is a plain function pointer with no context to carry a list.
QStringList g_messages;

void captureMessages(QtMsgType, const QMessageLogContext &, const QString &text) {
	g_messages << text;
}

class RecordingVoice : public SpeechVoice {
public:
	explicit RecordingVoice(QStringList &spoken, QList< int > &volumes) : m_spoken(spoken), m_volumes(volumes) {}
	void speak(const QString &text) override { m_spoken << text; }
	void setVolume(quint16 volume) override { m_volumes << volume; }

private:
	QStringList &m_spoken;
	QList< int > &m_volumes;
};

class TextToSpeechTest : public ::testing::Test {
protected:
	void SetUp() override {
		g_messages.clear();
		previous = qInstallMessageHandler(captureMessages);
	}
	void TearDown() override { qInstallMessageHandler(previous); }

	QtMessageHandler previous = nullptr;
};

TEST_F(TextToSpeechTest, WithoutVoiceWarnsOnceAndDoesNothing) {
	TempEnvironment env;
	// Forces the path where no voice can be allocated.
	env.set("DRENOT_TEST_TTS_ENGINE", "none");
	TextToSpeech tts;
	EXPECT_FALSE(tts.hasVoice());
	tts.say(QStringLiteral("x"));
	tts.setVolume(80);
	tts.say(QStringLiteral("y"));
	// One warning in total, although say and setVolume were called after it.
	EXPECT_EQ(g_messages, QStringList({"TextToSpeechPrivate: Failed to allocate TTS Voice"}));
}

TEST_F(TextToSpeechTest, SystemWithoutSpeechEngineNeverBlocksOrCrashes) {
	TextToSpeech tts;
	tts.say(QStringLiteral("hello"));
	tts.setVolume(50);
	if (!tts.hasVoice()) {
		EXPECT_TRUE(g_messages.contains(QStringLiteral("TextToSpeechPrivate: Failed to allocate TTS Voice")));
	}
}

TEST_F(TextToSpeechTest, DisabledSpeechIsIgnoredAndVolumeReachesTheVoice) {
	QStringList spoken;
	QList< int > volumes;
	// With an injected voice nothing is logged.
	TextToSpeech tts(std::make_unique< RecordingVoice >(spoken, volumes), nullptr);
	EXPECT_TRUE(tts.isEnabled());
	EXPECT_TRUE(g_messages.isEmpty());

	tts.say(QStringLiteral("first"));
	tts.say(QStringLiteral("second"));
	tts.setEnabled(false);
	tts.say(QStringLiteral("ignored"));
	// Setting the enabled property by name has the same effect as setEnabled.
	tts.setProperty("enabled", QVariant(true));
	tts.say(QStringLiteral("third"));
	tts.setVolume(75);

	EXPECT_EQ(spoken, QStringList({"first", "second", "third"}));
	// Only the explicit setVolume call reaches the voice; construction sets no volume.
	EXPECT_EQ(volumes, QList< int >({75}));
}

} // namespace
