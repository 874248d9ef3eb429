#ifndef DRENOT_UI_LOG_SEARCHDIALOG_H_
#define DRENOT_UI_LOG_SEARCHDIALOG_H_

#include "settings/SearchActions.h"

namespace Search {

/// The window that searches users and channels of the server.
class SearchDialog : public SearchActions {};

} // namespace Search

#endif
