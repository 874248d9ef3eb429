#ifndef DRENOT_UI_AUDIO_AUDIOSTATS_H_
#define DRENOT_UI_AUDIO_AUDIOSTATS_H_

#include "ui/audio/RealFft.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include <vector>

class AudioBar;
class QGroupBox;
class QLabel;
class QTimer;

/// The echo canceller's adaptive filter of the running capture: its weights over frequency (to the
/// right, 160 bins of 150 Hz) and time (downwards, one row per 320 taps), blue to white with their
/// strength, and its first 640 taps as a magenta line across the middle. Black without echo
/// cancellation. GUI thread only.
class AudioEchoWidget : public QWidget {
	Q_OBJECT
	Q_DISABLE_COPY(AudioEchoWidget)

public:
	explicit AudioEchoWidget(QWidget *parent = nullptr);

protected slots:
	void paintEvent(QPaintEvent *event) override;

private:
	std::vector< int > m_response;
	std::vector< float > m_weights;
	RealFft320 m_fft;
};

/// The preprocessor's power spectrum of the last frame (a red line) over its noise estimate (a
/// filled blue area). Only the background without a running capture. GUI thread only.
class AudioNoiseWidget : public QWidget {
	Q_OBJECT
	Q_DISABLE_COPY(AudioNoiseWidget)

public:
	explicit AudioNoiseWidget(QWidget *parent = nullptr);

protected slots:
	void paintEvent(QPaintEvent *event) override;

private:
	std::vector< int > m_spectrum;
	std::vector< int > m_noise;
};

/// The "Audio Statistics" window: the figures of the running capture refreshed every 50 ms (the
/// levels of the last frame, the signal-to-noise ratio, the speech probability in bold while
/// transmitting, the bitrate, the interval of the last two push-to-talk presses), a bar of the
/// speech detection against its thresholds, the noise spectrum and, when echo is cancelled as it
/// opens, the echo filter. Non-modal; it deletes itself when closed. With audio stopped it keeps
/// what it showed until a capture runs again. GUI thread only.
class AudioStats : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(AudioStats)

public:
	explicit AudioStats(QWidget *parent = nullptr);
	~AudioStats() override;

public slots:
	void on_Tick_timeout();

private:
	void buildForm();

	QTimer *tickTimer = nullptr;
	bool talkingShown = false;
	std::vector< int > m_spectrum;
	std::vector< int > m_noise;

	QGroupBox *qgbInput = nullptr;
	QGroupBox *qgbSignal = nullptr;
	QGroupBox *qgbConfiguration = nullptr;
	QGroupBox *qgbSpectrum = nullptr;
	QGroupBox *qgbEcho = nullptr;
	QLabel *qlMicLevel = nullptr;
	QLabel *qlSpeakerLevel = nullptr;
	QLabel *qlSignalLevel = nullptr;
	QLabel *qlMicVolume = nullptr;
	QLabel *qlMicSNR = nullptr;
	QLabel *qlSpeechProb = nullptr;
	QLabel *qlBitrate = nullptr;
	QLabel *qlDoublePush = nullptr;
	AudioBar *abSpeech = nullptr;
	AudioNoiseWidget *anwNoise = nullptr;
	AudioEchoWidget *aewEcho = nullptr;
};

#endif
