#ifndef DRENOT_CORE_DISPLAYTEXT_H_
#define DRENOT_CORE_DISPLAYTEXT_H_

#include <QtCore/QString>

/// Names and short texts from outside as a row, a log line, a tooltip, a prompt or a menu shows
/// them: line breaks become spaces, and a text longer than `maxLength` characters is cut there with
/// an ellipsis, so a name of megabytes costs no more to show than a short one. The full value stays
/// where it is kept. Any thread.
namespace DisplayText {

constexpr int maxLength = 256;

QString cut(const QString &text);

} // namespace DisplayText

#endif
