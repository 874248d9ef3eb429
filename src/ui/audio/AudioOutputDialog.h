#ifndef DRENOT_UI_AUDIO_AUDIOOUTPUTDIALOG_H_
#define DRENOT_UI_AUDIO_AUDIOOUTPUTDIALOG_H_

#include "ui/config/ConfigWidget.h"

class PVComboBox;
class QAbstractSlider;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class SemanticSlider;

/// The "Audio Output" settings page: the playback system and device, the volume of incoming speech,
/// the jitter buffer and output delay, the attenuation of other applications and users, the
/// positional-audio distances, minimum volume and bloom, and the loopback test (its mode, delay and
/// loss last until the program ends and are never saved). It edits the dialog's copy of the
/// settings; the dialog's Apply restarts audio, which puts a new system or device into effect. GUI
/// thread only.
class AudioOutputDialog : public ConfigWidget {
	Q_OBJECT
	Q_DISABLE_COPY(AudioOutputDialog)

public:
	static const QString name;

	explicit AudioOutputDialog(Settings &settings);

	QString title() const override;
	const QString &getName() const override;
	QIcon icon() const override;

	/// The playback system chosen on the page (the audio input page offers echo cancellation for it).
	QString chosenSystem() const;

public slots:
	void save() const override;
	void load(const Settings &record) override;
	void on_qsDelay_valueChanged(int value);
	void on_qsJitter_valueChanged(int value);
	void on_qsVolume_valueChanged(int value);
	void on_qsOtherVolume_valueChanged(int value);
	void on_qsPacketDelay_valueChanged(int value);
	void on_qsPacketLoss_valueChanged(int value);
	void on_qcbLoopback_currentIndexChanged(int index);
	void on_qsMinDistance_valueChanged(int value);
	void on_qsbMinimumDistance_valueChanged(double value);
	void on_qsMaxDistance_valueChanged(int value);
	void on_qsbMaximumDistance_valueChanged(double value);
	void on_qsBloom_valueChanged(int value);
	void on_qsbBloom_valueChanged(int value);
	void on_qsMinimumVolume_valueChanged(int value);
	void on_qsbMinimumVolume_valueChanged(int value);
	void on_qcbSystem_currentIndexChanged(int index);
	void on_qcbAttenuateOthersOnTalk_clicked(bool checked);
	void on_qcbAttenuateOthers_clicked(bool checked);
	void on_qcbOnlyAttenuateSameOutput_clicked(bool checked);

private:
	void buildForm();
	/// loadSlider with the value the slider can take, so that its handlers run also for a stored
	/// value outside its range.
	void loadInRange(QAbstractSlider *slider, int value);
	void enableAttenuation(bool clicked, const QCheckBox *other);

	/// The volume slider's position for the live volume, as the page last saw or saved it: Apply
	/// keeps a volume changed elsewhere meanwhile unless the page's choice differs from it.
	mutable int m_volumeBaseline;

	QGroupBox *qgbInterfaces = nullptr;
	QLabel *qliSystem = nullptr;
	PVComboBox *qcbSystem = nullptr;
	QLabel *qliDevice = nullptr;
	PVComboBox *qcbDevice = nullptr;
	QCheckBox *qcbExclusive = nullptr;

	QGroupBox *qgbOutput = nullptr;
	QLabel *qliJitter = nullptr;
	SemanticSlider *qsJitter = nullptr;
	QLabel *qlJitter = nullptr;
	QLabel *qliVolume = nullptr;
	SemanticSlider *qsVolume = nullptr;
	QLabel *qlVolume = nullptr;
	QLabel *qliDelay = nullptr;
	SemanticSlider *qsDelay = nullptr;
	QLabel *qlDelay = nullptr;

	QGroupBox *qgbAttenuation = nullptr;
	QLabel *qliOtherVolume = nullptr;
	SemanticSlider *qsOtherVolume = nullptr;
	QLabel *qlOtherVolume = nullptr;
	QCheckBox *qcbAttenuateOthers = nullptr;
	QCheckBox *qcbAttenuateOthersOnTalk = nullptr;
	QCheckBox *qcbAttenuateUsersOnPrioritySpeak = nullptr;
	QCheckBox *qcbOnlyAttenuateSameOutput = nullptr;
	QCheckBox *qcbAttenuateLoopbacks = nullptr;

	QGroupBox *qgbPositionalAudio = nullptr;
	QCheckBox *qcbPositional = nullptr;
	QCheckBox *qcbHeadphones = nullptr;
	QLabel *qlMinDistance = nullptr;
	SemanticSlider *qsMinDistance = nullptr;
	QDoubleSpinBox *qsbMinimumDistance = nullptr;
	QLabel *qlMaxDistance = nullptr;
	SemanticSlider *qsMaxDistance = nullptr;
	QDoubleSpinBox *qsbMaximumDistance = nullptr;
	QLabel *qlMinimumVolume = nullptr;
	SemanticSlider *qsMinimumVolume = nullptr;
	QSpinBox *qsbMinimumVolume = nullptr;
	QLabel *qlBloom = nullptr;
	SemanticSlider *qsBloom = nullptr;
	QSpinBox *qsbBloom = nullptr;

	QGroupBox *qgbLoopback = nullptr;
	QLabel *qliLoopback = nullptr;
	PVComboBox *qcbLoopback = nullptr;
	QLabel *qliPacketDelay = nullptr;
	SemanticSlider *qsPacketDelay = nullptr;
	QLabel *qlPacketDelay = nullptr;
	QLabel *qliPacketLoss = nullptr;
	SemanticSlider *qsPacketLoss = nullptr;
	QLabel *qlPacketLoss = nullptr;
};

#endif
