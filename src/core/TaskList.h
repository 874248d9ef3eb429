#ifndef DRENOT_CORE_TASKLIST_H_
#define DRENOT_CORE_TASKLIST_H_

#include <QtCore/QString>

/// The taskbar's jump list of recently used servers.
namespace TaskList {

/// Adds a link that starts the program with a "palvor" URL of the server (user, host, port and the
/// query "title" = name, "version" = 1.2.0), titled with the server's name.
void addToRecentList(const QString &name, const QString &user, const QString &host, int port);

} // namespace TaskList

#endif
