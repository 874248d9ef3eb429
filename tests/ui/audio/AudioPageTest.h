#ifndef DRENOT_TESTS_UI_AUDIO_AUDIOPAGETEST_H_
#define DRENOT_TESTS_UI_AUDIO_AUDIOPAGETEST_H_

#include "ui/config/ConfigPageTest.h"

#include "audio/Audio.h"
#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"
#include "audio/AudioRegistrar.h"
#include "audio/WASAPISystem.h"
#include "platform/VirtualAudioDevices.h"
#include "ui/audio/AudioConfigPages.h"
#include "ui/audio/AudioInputDialog.h"
#include "ui/audio/AudioOutputDialog.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <functional>

/// An audio page in a settings dialog over the audio engine on the virtual devices. The two pages
/// share control names (the system and device lists), so a test registers the page it runs, or
/// both as the program registers them and finds their controls in the page.
class AudioPageTest : public ConfigPageTest {
protected:
	void SetUp() override {
		ConfigPageTest::SetUp();
		VirtualAudioDevices::reset();
		backend.initialize();
	}
	void TearDown() override {
		dialog.reset();
		Audio::stop();
		registrations.clear();
		backend.destroy();
		AudioInputRegistrar::current.clear();
		AudioOutputRegistrar::current.clear();
		ConfigPageTest::TearDown();
	}

	void registerInputPage() {
		registerPage(1000, [](Settings &settings) -> ConfigWidget * { return new AudioInputDialog(settings); });
	}
	void registerOutputPage() {
		registerPage(1010, [](Settings &settings) -> ConfigWidget * { return new AudioOutputDialog(settings); });
	}
	template < typename T = QWidget > T *inPage(const QString &page, const char *name) {
		ConfigWidget *shown = ConfigDialog::pageByName(page);
		T *found = shown ? shown->findChild< T * >(QLatin1String(name)) : nullptr;
		EXPECT_NE(found, nullptr) << qPrintable(page) << " " << name;
		return found;
	}

	/// Clicks a check box or radio button on its indicator, as a user does.
	void tick(const char *name) {
		auto *box = control< QAbstractButton >(name);
		QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
	}

	QString labelText(const char *name) { return control< QLabel >(name)->text(); }

	/// Spins the event loop until done() holds or the time is up.
	static bool waitFor(const std::function< bool() > &done, int milliseconds = 5000) {
		QElapsedTimer timer;
		timer.start();
		while (!done() && timer.elapsed() < milliseconds) {
			QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		}
		return done();
	}

	WASAPIInit backend;
};

#endif
