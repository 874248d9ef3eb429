#include "ui/audio/AudioWizard.h"

#include "settings/GlobalState.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWizardPage>

AudioWizard::AudioWizard(QWidget *parent) : QWizard(parent) {
	setWindowTitle(tr("Audio Tuning Wizard"));
	if (g_globalState) {
		m_settings = g_globalState->settings;
	}
	QWizardPage *introduction = new QWizardPage(this);
	introduction->setTitle(tr("Introduction"));
	QVBoxLayout *layout = new QVBoxLayout(introduction);
	QLabel *text = new QLabel(tr("This wizard guides you through setting up your audio devices."), introduction);
	text->setWordWrap(true);
	layout->addWidget(text);
	addPage(introduction);
}

AudioWizard::~AudioWizard() = default;

void AudioWizard::accept() {
	if (g_globalState) {
		g_globalState->settings = m_settings;
	}
	QWizard::accept();
}

void AudioWizard::reject() {
	QWizard::reject();
}

#include "moc_AudioWizard.cpp"
