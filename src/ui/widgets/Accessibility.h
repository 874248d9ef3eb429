#ifndef DRENOT_UI_WIDGETS_ACCESSIBILITY_H_
#define DRENOT_UI_WIDGETS_ACCESSIBILITY_H_

#include <QtCore/QString>

class Channel;
class ClientUser;
class QWidget;
class QWizard;

/// The texts screen readers speak for users and channels, and helpers for keyboard users.
namespace Accessibility {

/// The text with every "<...>" tag removed; a lone "<" stays.
QString removeHTMLTags(const QString &text);
/// The widget's accessible description becomes the label's text without tags.
void setDescriptionFromLabel(QWidget *widget, const QWidget *label);
/// Names the wizard's Next and Back buttons "Next" and "Back".
void fixWizardButtonLabels(QWizard *wizard);

/// Who the user is. `localSession` is the own session id (0 while not connected).
QString userToText(const ClientUser *user, unsigned int localSession);
/// The user's state, each part ending with a comma.
QString userToDescription(const ClientUser *user);
QString channelToText(const Channel *channel);
/// The channel's access and filter state, and its description.
QString channelToDescription(const Channel *channel, unsigned int localSession);

/// Breadth-first from the root itself: the first enabled widget that takes focus and is no label.
QWidget *findFirstFocusableChild(QWidget *root);

} // namespace Accessibility

#endif
