#ifndef DRENOT_UI_ADMIN_INFOTEXT_H_
#define DRENOT_UI_ADMIN_INFOTEXT_H_

#include <QtCore/QString>

class QLabel;

/// Helpers of the information dialogs, which show outside figures and texts.
namespace InfoText {

/// The longest outside text a value label shows; longer texts end in an ellipsis.
constexpr int kMaxShownLength = 512;

/// The number with the given decimals in fixed notation, or "-" when it is not finite.
QString fixed(double value, int decimals);
/// The text cut to kMaxShownLength characters.
QString bounded(const QString &text);
/// A value label: plain text, selectable with the mouse.
void makeValueLabel(QLabel *label);

} // namespace InfoText

#endif
