#ifndef DRENOT_UI_WIDGETS_LISTENERVOLUMESLIDER_H_
#define DRENOT_UI_WIDGETS_LISTENERVOLUMESLIDER_H_

#include "net/VolumeAdjustment.h"
#include "ui/widgets/VolumeSliderWidgetAction.h"

#include <QtCore/QTimer>

#include <cstdint>

class Channel;
class ServerHandler;

/// The volume slider of the local user's listener in one channel. A completed change is stored
/// locally on servers older than 1.5.0; newer servers get it in a user state, sent after a delay
/// that grows while changes follow each other (0, 50, 150, ... up to 1000 ms) and falls back to 0
/// three seconds after the last send. The server's echo then updates the local value.
///
/// GUI thread only.
class ListenerVolumeSlider : public VolumeSliderWidgetAction {
	Q_OBJECT
	Q_DISABLE_COPY(ListenerVolumeSlider)

public:
	explicit ListenerVolumeSlider(QWidget *parent = nullptr);

	/// The listened channel; set by the listener's context menu, may be null.
	Channel *channel = nullptr;

	/// The delay the next send will wait, in milliseconds.
	int sendDelay() const { return m_sendDelay; }
	const QTimer &sendTimer() const { return m_sendTimer; }
	const QTimer &delayResetTimer() const { return m_resetTimer; }

protected slots:
	void on_VolumeSlider_valueChanged(int value) override;
	void on_VolumeSlider_changeCompleted() override;

protected:
	/// Sends the last adjustment through the handler; tests observe sends here.
	virtual void sendToServer(ServerHandler &handler, std::uint32_t channelId, float factor);

private:
	void sendVolumeAdjustment();

	QTimer m_sendTimer;
	QTimer m_resetTimer;
	int m_sendDelay = 0;
	std::uint32_t m_lastChannelId = 0;
	/// The decibels start at a value no slider produces, so the first change is always sent.
	VolumeAdjustment m_lastAdjustment{1.0f, VolumeAdjustment::InvalidDecibels};
};

#endif
