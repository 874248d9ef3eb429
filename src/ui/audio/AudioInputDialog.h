#ifndef DRENOT_UI_AUDIO_AUDIOINPUTDIALOG_H_
#define DRENOT_UI_AUDIO_AUDIOINPUTDIALOG_H_

#include "settings/Settings.h"
#include "ui/config/ConfigWidget.h"

class AudioBar;
class AudioOutputSample;
class PVComboBox;
class QAbstractSlider;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimer;
class SemanticSlider;

/// The "Audio Input" settings page: the capture system and device, the transmit mode with its
/// push-to-talk and voice-activity parameters, the bitrate and audio per packet with an estimate of
/// the bandwidth they take, the amplification limit, echo cancellation, noise suppression, the cue
/// sounds and the idle action. It edits the dialog's copy of the settings; the dialog's Apply
/// restarts audio, which puts a new system, device or processing into effect. While shown it shows
/// the running capture's speech detection every 20 ms. GUI thread only.
class AudioInputDialog : public ConfigWidget {
	Q_OBJECT
	Q_DISABLE_COPY(AudioInputDialog)

public:
	static const QString name;

	explicit AudioInputDialog(Settings &settings);

	QString title() const override;
	const QString &getName() const override;
	QIcon icon() const override;

public slots:
	void save() const override;
	void load(const Settings &record) override;
	void updateBitrate();
	void continuePlayback();
	void verifyMicrophonePermission();
	void on_qcbEnableCuePTT_clicked();
	void on_qcbEnableCueVAD_clicked();
	void on_qpbPushClickBrowseOn_clicked();
	void on_qpbPushClickBrowseOff_clicked();
	void on_qpbPushClickPreview_clicked();
	void on_qpbPushClickReset_clicked();
	void on_qcbMuteCue_clicked(bool checked);
	void on_qpbMuteCueBrowse_clicked();
	void on_qpbMuteCuePreview_clicked();
	void on_qsTransmitHold_valueChanged(int value);
	void on_qsFrames_valueChanged(int value);
	void on_qsQuality_valueChanged(int value);
	void on_qsAmp_valueChanged(int value);
	void on_qsDoublePush_valueChanged(int value);
	void on_qsPTTHold_valueChanged(int value);
	void on_qsTransmitMin_valueChanged();
	void on_qsTransmitMax_valueChanged();
	void on_qsSpeexNoiseSupStrength_valueChanged(int value);
	void on_qcbTransmit_currentIndexChanged(int index);
	void on_qcbSystem_currentIndexChanged(int index);
	void on_Tick_timeout();
	void on_qcbIdleAction_currentIndexChanged(int index);
	void on_qrbNoiseSupSpeex_toggled(bool checked);
	void on_qrbNoiseSupBoth_toggled(bool checked);

protected:
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	void buildForm();
	/// loadSlider with the value the slider can take, so that its handlers run also for a stored
	/// value outside its range.
	void loadInRange(QAbstractSlider *slider, int value);
	void refreshEchoCancelOptions();
	void enableTransmitCueControls();
	void showSpeexStrength(bool shown);
	/// Plays a cue file through the running output at the live cue volume; the sample or null.
	static AudioOutputSample *playCue(const QString &file);

	QTimer *tickTimer = nullptr;
	/// The transmit mode the page last saw in the live settings or saved: Apply keeps a mode set
	/// elsewhere meanwhile unless the page's choice differs from it.
	mutable Settings::AudioTransmit m_transmitBaseline;

	QGroupBox *qgbInterfaces = nullptr;
	QLabel *qliSystem = nullptr;
	PVComboBox *qcbSystem = nullptr;
	QLabel *qliDevice = nullptr;
	PVComboBox *qcbDevice = nullptr;
	QCheckBox *qcbExclusive = nullptr;
	QLabel *qlInputHelp = nullptr;

	QGroupBox *qgbTransmission = nullptr;
	QLabel *qliTransmit = nullptr;
	PVComboBox *qcbTransmit = nullptr;
	QStackedWidget *qswTransmit = nullptr;
	QWidget *qwPTT = nullptr;
	QWidget *qwVAD = nullptr;
	QWidget *qwContinuous = nullptr;
	QLabel *qliDoublePush = nullptr;
	SemanticSlider *qsDoublePush = nullptr;
	QLabel *qlDoublePush = nullptr;
	QLabel *qliPTTHold = nullptr;
	SemanticSlider *qsPTTHold = nullptr;
	QLabel *qlPTTHold = nullptr;
	QCheckBox *qcbPushWindow = nullptr;
	QRadioButton *qrbAmplitude = nullptr;
	QRadioButton *qrbSNR = nullptr;
	QLabel *qliTransmitHold = nullptr;
	SemanticSlider *qsTransmitHold = nullptr;
	QLabel *qlTransmitHold = nullptr;
	AudioBar *abSpeech = nullptr;
	QLabel *qliTransmitMin = nullptr;
	SemanticSlider *qsTransmitMin = nullptr;
	QLabel *qliTransmitMax = nullptr;
	SemanticSlider *qsTransmitMax = nullptr;

	QGroupBox *qgbCompression = nullptr;
	QLabel *qliQuality = nullptr;
	SemanticSlider *qsQuality = nullptr;
	QLabel *qlQuality = nullptr;
	QLabel *qliFrames = nullptr;
	SemanticSlider *qsFrames = nullptr;
	QLabel *qlFrames = nullptr;
	QCheckBox *qcbAllowLowDelay = nullptr;
	QLabel *qlBitrate = nullptr;

	QGroupBox *qgbAudio = nullptr;
	QLabel *qliAmp = nullptr;
	SemanticSlider *qsAmp = nullptr;
	QLabel *qlAmp = nullptr;
	QLabel *qliEcho = nullptr;
	PVComboBox *qcbEcho = nullptr;
	QGroupBox *groupBox = nullptr;
	QRadioButton *qrbNoiseSupDeactivated = nullptr;
	QRadioButton *qrbNoiseSupSpeex = nullptr;
	QRadioButton *qrbNoiseSupHushvane = nullptr;
	QRadioButton *qrbNoiseSupBoth = nullptr;
	QLabel *qlSpeexNoiseSup = nullptr;
	SemanticSlider *qsSpeexNoiseSupStrength = nullptr;
	QLabel *qlSpeexNoiseSupStrength = nullptr;

	QGroupBox *qgbMisc = nullptr;
	QLabel *qlAudioCue = nullptr;
	QCheckBox *qcbEnableCuePTT = nullptr;
	QCheckBox *qcbEnableCueVAD = nullptr;
	QLabel *qlPushClickOn = nullptr;
	QLineEdit *qlePushClickPathOn = nullptr;
	QPushButton *qpbPushClickBrowseOn = nullptr;
	QPushButton *qpbPushClickPreview = nullptr;
	QLabel *qlPushClickOff = nullptr;
	QLineEdit *qlePushClickPathOff = nullptr;
	QPushButton *qpbPushClickBrowseOff = nullptr;
	QPushButton *qpbPushClickReset = nullptr;
	QCheckBox *qcbMuteCue = nullptr;
	QLineEdit *qleMuteCuePath = nullptr;
	QPushButton *qpbMuteCueBrowse = nullptr;
	QPushButton *qpbMuteCuePreview = nullptr;
	QLabel *qliIdle = nullptr;
	QLabel *qlIdle2 = nullptr;
	QSpinBox *qsbIdle = nullptr;
	QLabel *qlIdle = nullptr;
	PVComboBox *qcbIdleAction = nullptr;
	QCheckBox *qcbUndoIdleAction = nullptr;
};

#endif
