/*
 * Handles the slider of the local user's listener volume in one channel, where the slider value is
 * in decibels. A value change only refreshes the tooltip. The work happens when a change
 * completes: the value becomes a gain factor, which is then either written to the local listener
 * manager or queued for the server. Two single-shot timers share the delay state: m_sendTimer
 * sends the latest adjustment, and m_resetTimer, started at each send, clears the delay.
 */
#include "ui/widgets/ListenerVolumeSlider.h"

#include "model/Channel.h"
#include "model/ChannelListenerManager.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"

#include <QtWidgets/QSlider>

#include <algorithm>
#include <cmath>

namespace {

/// Servers from 1.5.0 on keep the listener volume themselves.
constexpr std::uint64_t kServerSideVolumeVersion = 1ULL << 48 | 5ULL << 32;
// These are the cap on the growing send delay and the quiet time after a send before the delay
// returns to 0, both in milliseconds.
constexpr int kMaxSendDelay = 1000;
constexpr int kDelayResetMs = 3000;

ServerHandlerPtr currentServerHandler() {
	// A missing global state is treated like having no connection.
	return g_globalState ? g_globalState->serverHandler : ServerHandlerPtr();
}

} // namespace

ListenerVolumeSlider::ListenerVolumeSlider(QWidget *parent) : VolumeSliderWidgetAction(parent) {
	m_sendTimer.setSingleShot(true);
	m_resetTimer.setSingleShot(true);
	connect(&m_sendTimer, &QTimer::timeout, this, &ListenerVolumeSlider::sendVolumeAdjustment);
	connect(&m_resetTimer, &QTimer::timeout, this, [this]() { m_sendDelay = 0; });
}

void ListenerVolumeSlider::on_VolumeSlider_valueChanged(int value) {
	updateTooltip(value);
	displayTooltip(value);
}

void ListenerVolumeSlider::on_VolumeSlider_changeCompleted() {
	const ServerHandlerPtr handler = currentServerHandler();
	if (!handler || !channel || !volumeSlider) {
		return;
	}
	const int decibels = volumeSlider->value();
	// This is the same 2^(dB/6) mapping as factorFromDecibels; for example, -12 dB gives 0.25.
	const float factor = std::pow(2.0f, static_cast< float >(decibels) / 6.0f);
	updateLabelValue(true);

	const auto channelId = static_cast< std::uint32_t >(channel->id);
	// With older servers, the adjustment is stored locally at once and no timer is involved.
	if (handler->serverVersion.load() < kServerSideVolumeVersion) {
		if (g_globalState->channelListenerManager) {
			g_globalState->channelListenerManager->setListenerVolumeAdjustment(g_globalState->sessionId, channel->id,
			                                                                   VolumeAdjustment{factor, decibels});
		}
		return;
	}
	// An adjustment is queued only if the channel, the decibels or the factor differs. Since the
	// factor follows from the decibels, the same value twice on one channel sends nothing.
	if (channelId != m_lastChannelId || decibels != m_lastAdjustment.decibels ||
	    std::abs(factor - m_lastAdjustment.factor) >= 0.1f) {
		m_lastChannelId = channelId;
		m_lastAdjustment = VolumeAdjustment{factor, decibels};
		m_resetTimer.stop();
		// The timer waits the current delay, and then the delay grows: 0, 50, 150, 350, 750, then
		// 1000 as the cap. Restarting a running timer postpones it, so quick changes collapse into
		// one send of the latest value.
		m_sendTimer.start(m_sendDelay);
		m_sendDelay = std::min(2 * m_sendDelay + 50, kMaxSendDelay);
	}
}

void ListenerVolumeSlider::sendVolumeAdjustment() {
	// The reset countdown restarts at each send and stops on each queued change, so after 3000 ms
	// without activity the next change goes out at once.
	m_resetTimer.start(kDelayResetMs);
	if (const ServerHandlerPtr handler = currentServerHandler()) {
		// If the connection was lost in the meantime, the adjustment is dropped.
		sendToServer(*handler, m_lastChannelId, m_lastAdjustment.factor);
	}
}

void ListenerVolumeSlider::sendToServer(ServerHandler &handler, std::uint32_t channelId, float factor) {
	handler.setListenerVolumeAdjustment(g_globalState->sessionId, channelId, factor);
}

#include "moc_ListenerVolumeSlider.cpp"
