#ifndef DRENOT_UI_CONFIG_LCD_H_
#define DRENOT_UI_CONFIG_LCD_H_

#include <QtCore/QObject>

/// Draws the user list on LCD devices. Inert while no device exists.
class LCD : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(LCD)

public:
	explicit LCD(QObject *parent = nullptr);
	~LCD() override;

	/// Whether any LCD device is there to draw on.
	bool hasDevices() const;

public slots:
	void updateUserView();
};

#endif
