/*
 * Carries a selection in the talking window over to the main window's user tree, and marks the
 * selected widget for the style sheet. Each kind of selection keeps ids, not pointers, and looks
 * its user or channel up again when it syncs. A selection whose user or channel is gone, or a
 * window without a model, changes nothing. clone copies a selection as its concrete kind.
 */
#include "ui/main/TalkingUISelection.h"

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "ui/main/MainWindow.h"

#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

namespace {

void makeCurrent(MainWindow &window, const QModelIndex &index) {
	// An item missing from the model gives an invalid index, which leaves the tree as it was.
	if (index.isValid() && window.qtvUsers) {
		window.qtvUsers->setCurrentIndex(index);
	}
}

} // namespace

void TalkingUISelection::setActive(bool active) {
	if (!m_widget) {
		return;
	}
	m_widget->setProperty("selected", active);
	// Style sheet rules on the property apply only after the widget is polished again.
	m_widget->style()->unpolish(m_widget);
	m_widget->style()->polish(m_widget);
}

void UserSelection::syncToMainWindow(MainWindow &window) const {
	const ClientUser *user = ClientUser::get(m_session);
	if (user && window.userModel) {
		makeCurrent(window, window.userModel->index(user));
	}
}

std::unique_ptr< TalkingUISelection > UserSelection::clone() const {
	return std::make_unique< UserSelection >(*this);
}

void ChannelSelection::syncToMainWindow(MainWindow &window) const {
	const Channel *channel = Channel::get(m_channelId);
	if (channel && window.userModel) {
		makeCurrent(window, window.userModel->index(channel));
	}
}

std::unique_ptr< TalkingUISelection > ChannelSelection::clone() const {
	return std::make_unique< ChannelSelection >(*this);
}

void ListenerSelection::syncToMainWindow(MainWindow &window) const {
	const ClientUser *user = ClientUser::get(m_session);
	const Channel *channel = Channel::get(m_channelId);
	if (user && channel && window.userModel) {
		makeCurrent(window, window.userModel->channelListenerIndex(user, channel));
	}
}

std::unique_ptr< TalkingUISelection > ListenerSelection::clone() const {
	return std::make_unique< ListenerSelection >(*this);
}
