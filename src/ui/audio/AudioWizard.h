#ifndef DRENOT_UI_AUDIO_AUDIOWIZARD_H_
#define DRENOT_UI_AUDIO_AUDIOWIZARD_H_

#include "settings/Settings.h"

#include <QtWidgets/QWizard>

/// The audio tuning wizard. It works on a copy of the settings, which replaces the live ones when
/// the wizard is finished and is dropped when it is cancelled.
class AudioWizard : public QWizard {
	Q_OBJECT
	Q_DISABLE_COPY(AudioWizard)

public:
	explicit AudioWizard(QWidget *parent = nullptr);
	~AudioWizard() override;

	void accept() override;
	void reject() override;

private:
	Settings m_settings;
};

#endif
