#ifndef DRENOT_SETTINGS_SEARCHACTIONS_H_
#define DRENOT_SETTINGS_SEARCHACTIONS_H_

#include <QtCore/QMetaType>
#include <QtCore/QtGlobal>

namespace Search {

/// What activating a result of the search window does; the settings keep both choices. The search
/// window inherits these, so they are also reachable as `Search::SearchActions::UserAction` and
/// `Search::SearchActions::ChannelAction`.
struct SearchActions {
	/// What activating a found user does.
	enum class UserAction : qint32 { None = 0, Join = 1 };
	/// What activating a found channel does.
	enum class ChannelAction : qint32 { None = 0, Join = 1 };
};

} // namespace Search

Q_DECLARE_METATYPE(Search::SearchActions::UserAction)
Q_DECLARE_METATYPE(Search::SearchActions::ChannelAction)

#endif
