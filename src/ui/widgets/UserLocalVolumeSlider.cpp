/*
 * Ties the volume slider to one user's local volume. Each move turns the decibel value into a
 * factor on the user and shows the value. A finished change stores the factor by certificate hash
 * and updates the label. Users without a hash only get a notice that the change is temporary.
 */
#include "ui/widgets/UserLocalVolumeSlider.h"

#include "model/ClientUser.h"
#include "storage/Database.h"

#include <QtWidgets/QSlider>

#include <cmath>

UserLocalVolumeSlider::UserLocalVolumeSlider(QWidget *parent, Database *database)
    : VolumeSliderWidgetAction(parent), m_database(database) {}

void UserLocalVolumeSlider::on_VolumeSlider_valueChanged(int value) {
	ClientUser *user = ClientUser::get(clientSession);
	updateTooltip(value);
	displayTooltip(value);
	if (!user) {
		return;
	}
	// 6 dB doubles the factor: value 6 gives 2.0, -6 gives 0.5 and 0 gives 1.0.
	user->setLocalVolumeAdjustment(static_cast< float >(std::pow(2.0, value / 6.0)));
}

void UserLocalVolumeSlider::on_VolumeSlider_changeCompleted() {
	ClientUser *user = ClientUser::get(clientSession);
	if (!user) {
		return;
	}
	if (!user->hash.isEmpty() && m_database) {
		m_database->setUserLocalVolume(user->hash, user->localVolume.load());
	}
	updateLabelValue(true);
}

void UserLocalVolumeSlider::on_VolumeSlider_sliderReleased() {
	ClientUser *user = ClientUser::get(clientSession);
	if (user && user->hash.isEmpty()) {
		emit changeNotPermanent(tr("Local Volume Adjustment..."), user);
	}
}

#include "moc_UserLocalVolumeSlider.cpp"
