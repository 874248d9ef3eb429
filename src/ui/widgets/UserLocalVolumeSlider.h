#ifndef DRENOT_UI_WIDGETS_USERLOCALVOLUMESLIDER_H_
#define DRENOT_UI_WIDGETS_USERLOCALVOLUMESLIDER_H_

#include "ui/widgets/VolumeSliderWidgetAction.h"

#include <cstdint>

class ClientUser;
class Database;

/// The volume slider of one user's local volume: a move applies the factor to the user at once, a
/// completed change stores it under the user's certificate hash in the local database.
///
/// GUI thread only.
class UserLocalVolumeSlider : public VolumeSliderWidgetAction {
	Q_OBJECT
	Q_DISABLE_COPY(UserLocalVolumeSlider)

public:
	/// database is the GUI thread's; may be null (nothing is stored then) and must outlive the slider.
	explicit UserLocalVolumeSlider(QWidget *parent = nullptr, Database *database = nullptr);

	/// The session of the user whose volume the slider shows.
	std::uint32_t clientSession = 0;

signals:
	/// The volume of a user without certificate hash changed; it is lost when the program ends.
	void changeNotPermanent(const QString &settingName, ClientUser *user);

public slots:
	void on_VolumeSlider_sliderReleased();

protected slots:
	void on_VolumeSlider_valueChanged(int value) override;
	void on_VolumeSlider_changeCompleted() override;

private:
	Database *m_database;
};

#endif
