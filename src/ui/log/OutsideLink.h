#ifndef DRENOT_UI_LOG_OUTSIDELINK_H_
#define DRENOT_UI_LOG_OUTSIDELINK_H_

#include <QtCore/QUrl>

class QWidget;

/// Opens links that came from other users or the server (comments, descriptions, chat): http and
/// https go straight to the desktop's handler; any other scheme the log lets through is opened only
/// after the user confirmed the whole address; "file", "qrc", relative addresses and every other
/// scheme never open.
namespace OutsideLink {

enum class Verdict { Open, Ask, Refuse };

/// What opening the link requires.
Verdict judge(const QUrl &url);

/// Opens the link by its verdict, asking in a box owned by parent where needed; true when it was
/// handed to the desktop.
bool open(const QUrl &url, QWidget *parent);

} // namespace OutsideLink

#endif
