#include "ui/main/TalkingUI.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

TalkingUI::TalkingUI(QWidget *parent) : QWidget(parent) {
	setObjectName(QStringLiteral("TalkingUI"));
	setWindowTitle(tr("Talking UI"));
	setAttribute(Qt::WA_ShowWithoutActivating);
	QVBoxLayout *layout = new QVBoxLayout(this);
	m_placeholder = new QLabel(tr("Nobody is talking"), this);
	layout->addWidget(m_placeholder);
	hide();
}

TalkingUI::~TalkingUI() = default;

void TalkingUI::on_channelListenerAdded(const ClientUser *, const Channel *) {
	++m_listenerEntries;
	adjustSize();
}

void TalkingUI::on_channelListenerRemoved(const ClientUser *, const Channel *) {
	if (m_listenerEntries > 0) {
		--m_listenerEntries;
	}
	adjustSize();
}

void TalkingUI::on_channelListenerLocalVolumeAdjustmentChanged(uint, float, float) {}

void TalkingUI::on_serverSynchronized() {
	adjustSize();
}

void TalkingUI::on_serverDisconnected() {
	m_listenerEntries = 0;
	adjustSize();
}

#include "moc_TalkingUI.cpp"
