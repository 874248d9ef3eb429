#ifndef DRENOT_UI_MAIN_USERTREEWINDOWSERVICES_H_
#define DRENOT_UI_MAIN_USERTREEWINDOWSERVICES_H_

#include "model/UserTreeServices.h"

class QWidget;

/// The main window's answers to what the user tree model asks: boxes owned by the window, the log's
/// rich-text check and the screen-reader texts.
class UserTreeWindowServices : public UserTreeServices {
public:
	/// window owns the boxes and gives the font; it must outlive this object.
	explicit UserTreeWindowServices(QWidget *window) : m_window(window) {}

	bool askYesNo(const QString &text) override;
	void showCritical(const QString &text) override;
	QString validHtml(const QString &html) const override;
	QString userToText(const ClientUser *user) const override;
	QString userToDescription(const ClientUser *user) const override;
	QString channelToText(const Channel *channel) const override;
	QString channelToDescription(const Channel *channel) const override;
	QFont windowFont() const override;

private:
	QWidget *m_window;
};

#endif
