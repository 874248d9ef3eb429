#ifndef DRENOT_UI_AUDIO_AUDIOWIZARD_H_
#define DRENOT_UI_AUDIO_AUDIOWIZARD_H_

#include "settings/EchoCancelMode.h"
#include "settings/Settings.h"

#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtGui/QPixmap>
#include <QtWidgets/QWizard>

#include <functional>

class AudioBar;
class AudioInputRegistrar;
class AudioOutputSample;
class CompletablePage;
class OverrideTabOrderFilter;
class PVComboBox;
class QCheckBox;
class QGraphicsEllipseItem;
class QGraphicsScene;
class QGraphicsView;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
class SemanticSlider;

/// What the wizard asks of the window that opens it.
struct AudioWizardServices {
	/// Finishing chose text-to-speech for the notifications: the opener shows text-to-speech as on.
	std::function< void() > textToSpeechChosen;
};

/// The audio tuning wizard: eight pages that choose the capture and playback systems and devices,
/// the output delay, the microphone level and amplification, the transmit trigger (voice activity
/// by amplitude or signal-to-noise ratio, or push-to-talk with its buttons), the quality preset and
/// the notifications, and test positional audio. Every choice goes into the live settings at once,
/// restarting audio where it concerns audio; while the wizard runs the own voice is looped back
/// locally (nothing reaches a server), muted on the pages that play a voice sample. Finishing keeps
/// what was tuned; cancelling restores the settings as they were when the wizard opened, bindings
/// and audio systems included. The opener runs it modally. GUI thread only.
class AudioWizard : public QWizard {
	Q_OBJECT
	Q_DISABLE_COPY(AudioWizard)

public:
	explicit AudioWizard(QWidget *parent = nullptr, AudioWizardServices services = AudioWizardServices());
	~AudioWizard() override;

	bool eventFilter(QObject *watched, QEvent *event) override;
	int nextId() const override;
	bool validateCurrentPage() override;
	void accept() override;
	void reject() override;

	/// The first echo cancellation of the capture system that works with the playback system;
	/// Disabled when none does.
	static EchoCancelMode firstUsableEchoCancellation(const AudioInputRegistrar *registrar,
	                                                  const QString &outputSystem);

public slots:
	void on_qcbInput_activated(int index);
	void on_qcbInputDevice_activated(int index);
	void on_qcbOutput_activated(int index);
	void on_qcbOutputDevice_activated(int index);
	void on_qsOutputDelay_valueChanged(int value);
	void on_qsMaxAmp_valueChanged(int value);
	void on_Ticker_timeout();
	void on_qsVAD_valueChanged(int value);
	void on_qrAmplitude_clicked(bool checked);
	void on_qrSNR_clicked(bool checked);
	void on_qrPTT_clicked(bool checked);
	void on_qpbPTT_clicked();
	void on_qcbEcho_clicked(bool checked);
	void on_qcbHeadphone_clicked(bool checked);
	void on_qcbPositional_clicked(bool checked);
	void on_qcbAttenuateOthers_clicked(bool checked);
	void on_qrbQualityUltra_clicked();
	void on_qrbQualityBalanced_clicked();
	void on_qrbQualityLow_clicked();
	void on_qrbQualityCustom_clicked();
	void showPage(int id);
	void updateTriggerWidgets(bool pushToTalk);

private:
	void buildForm();
	void restartAudio(bool restartSample);
	void playTestSample();
	void updateEchoCheckBox(const AudioInputRegistrar *registrar);
	void setQuality(int bitrate, int frames);
	void buildScene();
	void clearScene();

	AudioWizardServices m_services;
	Settings oldSettings;
	QList< QVariant > pushToTalkButtons;
	bool transmitChanged = false;
	QGraphicsScene *scene = nullptr;
	QGraphicsEllipseItem *sourceItem = nullptr;
	AudioOutputSample *testSample = nullptr;
	float sourceAngle = 0.0f;
	float sourceX = 0.0f;
	float sourceY = 0.0f;
	QTimer *ticker = nullptr;
	bool initializing = true;
	bool outputDelayUsed = false;
	bool lastTalking = false;
	QPixmap talkingOnPixmap;
	QPixmap talkingOffPixmap;
	int maxPeak = 0;
	int peakTicks = 0;
	OverrideTabOrderFilter *tabOrderFilter = nullptr;

	CompletablePage *qwpIntro = nullptr;
	CompletablePage *qwpDevice = nullptr;
	CompletablePage *qwpDeviceTuning = nullptr;
	CompletablePage *qwpVolume = nullptr;
	CompletablePage *qwpTrigger = nullptr;
	CompletablePage *qwpSettings = nullptr;
	CompletablePage *qwpPositional = nullptr;
	CompletablePage *qwpDone = nullptr;

	QGroupBox *qgbInput = nullptr;
	QLabel *qliInputText = nullptr;
	PVComboBox *qcbInput = nullptr;
	PVComboBox *qcbInputDevice = nullptr;
	QCheckBox *qcbEcho = nullptr;
	QGroupBox *qgbOutput = nullptr;
	QLabel *qliOutputText = nullptr;
	PVComboBox *qcbOutput = nullptr;
	PVComboBox *qcbOutputDevice = nullptr;
	QCheckBox *qcbPositional = nullptr;
	QCheckBox *qcbAttenuateOthers = nullptr;

	SemanticSlider *qsOutputDelay = nullptr;
	QLabel *qlOutputDelay = nullptr;

	QLabel *qliVolumeTuningText = nullptr;
	QLabel *qliVolumeTuningTextHC = nullptr;
	AudioBar *abAmplify = nullptr;
	QLabel *qliAmpTuningText = nullptr;
	QLabel *qliAmpTuningTextHC = nullptr;
	SemanticSlider *qsMaxAmp = nullptr;

	QLabel *qlTalkIcon = nullptr;
	QRadioButton *qrPTT = nullptr;
	QPushButton *qpbPTT = nullptr;
	QRadioButton *qrAmplitude = nullptr;
	QRadioButton *qrSNR = nullptr;
	QWidget *qwVAD = nullptr;
	AudioBar *abVAD = nullptr;
	QLabel *qliVadTuningText = nullptr;
	QLabel *qliVadTuningTextHC = nullptr;
	SemanticSlider *qsVAD = nullptr;

	QRadioButton *qrbQualityLow = nullptr;
	QLabel *qlQualityLow = nullptr;
	QRadioButton *qrbQualityBalanced = nullptr;
	QLabel *qlQualityBalanced = nullptr;
	QRadioButton *qrbQualityUltra = nullptr;
	QLabel *qlQualityUltra = nullptr;
	QRadioButton *qrbQualityCustom = nullptr;
	QLabel *qlQualityCustom = nullptr;
	QRadioButton *qrbNotificationTTS = nullptr;
	QRadioButton *qrbNotificationSounds = nullptr;
	QRadioButton *qrbNotificationCustom = nullptr;

	QCheckBox *qcbHeadphone = nullptr;
	QGraphicsView *qgvView = nullptr;

	QCheckBox *qcbUsage = nullptr;
};

#endif
