#ifndef DRENOT_UI_MAIN_TALKINGUI_H_
#define DRENOT_UI_MAIN_TALKINGUI_H_

#include <QtWidgets/QWidget>

#include "ui/main/ModelPointers.h"

class QLabel;

/// The small window that lists who is talking. Built hidden.
class TalkingUI : public QWidget {
	Q_OBJECT
	Q_DISABLE_COPY(TalkingUI)

public:
	explicit TalkingUI(QWidget *parent = nullptr);
	~TalkingUI() override;

	/// The number of listener entries shown.
	int listenerEntryCount() const { return m_listenerEntries; }

public slots:
	void on_channelListenerAdded(const ClientUser *user, const Channel *channel);
	void on_channelListenerRemoved(const ClientUser *user, const Channel *channel);
	void on_channelListenerLocalVolumeAdjustmentChanged(uint channelId, float newFactor, float oldFactor);
	void on_serverSynchronized();
	/// The connection ended: every row goes.
	void on_serverDisconnected();

private:
	QLabel *m_placeholder;
	int m_listenerEntries = 0;
};

#endif
