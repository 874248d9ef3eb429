#ifndef DRENOT_UI_LOG_SEARCHDIALOG_H_
#define DRENOT_UI_LOG_SEARCHDIALOG_H_

#include <QtCore/QMetaType>
#include <QtCore/QtGlobal>

namespace Search {

/// The window that searches users and channels of the server.
class SearchDialog {
public:
	/// What activating a found user does.
	enum class UserAction : qint32 { None = 0, Join = 1 };
	/// What activating a found channel does.
	enum class ChannelAction : qint32 { None = 0, Join = 1 };
};

} // namespace Search

Q_DECLARE_METATYPE(Search::SearchDialog::UserAction)
Q_DECLARE_METATYPE(Search::SearchDialog::ChannelAction)

#endif
