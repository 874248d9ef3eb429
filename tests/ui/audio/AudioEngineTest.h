#ifndef DRENOT_TESTS_UI_AUDIO_AUDIOENGINETEST_H_
#define DRENOT_TESTS_UI_AUDIO_AUDIOENGINETEST_H_

#include "SpeechFile.h"
#include "support/LoggingStateTest.h"

#include "audio/Audio.h"
#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"
#include "audio/AudioRegistrar.h"
#include "audio/WASAPISystem.h"
#include "platform/VirtualAudioDevices.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

#include <cmath>
#include <functional>

/// A global state with its log and the audio engine's backend on the virtual devices, as start-up
/// registers it, and the theme's images.
class AudioEngineTest : public LoggingStateTest {
protected:
	void SetUp() override {
		LoggingStateTest::SetUp();
		env.set("DRENOT_AUDIO_DEVICES", "virtual");
		env.set("DRENOT_TEST_MESSAGEBOX", "ok");
		QDir::setSearchPaths(QStringLiteral("skin"), {QStringLiteral(DRENOT_SOURCE_DIR "/src/product/themes/Default"),
		                                              QStringLiteral(DRENOT_SOURCE_DIR "/resources/skin")});
		VirtualAudioDevices::reset();
		backend.initialize();
	}
	void TearDown() override {
		Audio::stop();
		backend.destroy();
		AudioInputRegistrar::current.clear();
		AudioOutputRegistrar::current.clear();
		LoggingStateTest::TearDown();
	}

	/// Spins the event loop until done() holds or the time is up.
	static bool waitFor(const std::function< bool() > &done, int milliseconds = 5000) {
		QElapsedTimer timer;
		timer.start();
		while (!done() && timer.elapsed() < milliseconds) {
			QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		}
		return done();
	}
	/// Spins the event loop for the time.
	static void spin(int milliseconds) {
		waitFor([] { return false; }, milliseconds);
	}

	/// Whether the tools that speak the test sentences are installed.
	static bool canSpeak() { return SpeechFile::toolsInstalled(); }
	/// The spoken test sentences for the virtual microphone; empty when they could not be made.
	QString speechFile() { return SpeechFile::make(env.path(QStringLiteral("speech.wav"))); }

	/// RMS of the float samples the virtual speakers wrote from byte offset on, in dBFS (-200 for none).
	static double playedLevel(const QString &path, qint64 offset) {
		QFile file(path);
		if (!file.open(QIODevice::ReadOnly) || file.size() <= offset + 8) {
			return -200.0;
		}
		file.seek(offset);
		const QByteArray data = file.readAll();
		const auto *samples = reinterpret_cast< const float * >(data.constData());
		const qint64 count = data.size() / static_cast< qint64 >(sizeof(float));
		double sum = 0.0;
		for (qint64 i = 0; i < count; ++i) {
			sum += static_cast< double >(samples[i]) * samples[i];
		}
		return count > 0 && sum > 0.0 ? 10.0 * std::log10(sum / static_cast< double >(count)) : -200.0;
	}
	static qint64 fileSize(const QString &path) { return QFileInfo(path).size(); }

	WASAPIInit backend;
};

#endif
