#ifndef DRENOT_MODEL_USERTREESERVICES_H_
#define DRENOT_MODEL_USERTREESERVICES_H_

#include <QtCore/QString>
#include <QtGui/QFont>

class Channel;
class ClientUser;

/// What the user tree model needs from the window that shows it and cannot reach from its own
/// layer: modal questions, the rich-text check of outside HTML, the screen-reader texts and the
/// window's font. The main window registers its implementation (`UserModel::setServices`); without
/// one the model asks nothing (a question counts as refused), shows outside HTML escaped and uses
/// the application's font.
///
/// GUI thread only.
class UserTreeServices {
public:
	virtual ~UserTreeServices() = default;

	/// A Yes/No question; true only for Yes.
	virtual bool askYesNo(const QString &text) = 0;
	/// A critical box with an OK button.
	virtual void showCritical(const QString &text) = 0;
	/// The HTML made safe for display (links of allowed schemes only, no outside resources).
	virtual QString validHtml(const QString &html) const = 0;
	virtual QString userToText(const ClientUser *user) const = 0;
	virtual QString userToDescription(const ClientUser *user) const = 0;
	virtual QString channelToText(const Channel *channel) const = 0;
	virtual QString channelToDescription(const Channel *channel) const = 0;
	/// The font of the window that shows the tree.
	virtual QFont windowFont() const = 0;
};

#endif
