#ifndef DRENOT_PLATFORM_PRIVATEFOLDER_H_
#define DRENOT_PLATFORM_PRIVATEFOLDER_H_

#include <QtCore/QString>

/// Whether a folder can hold what only its owner may reach (a local socket, for instance).
struct PrivateFolderCheck {
	bool usable = false;
	/// Why the folder cannot be used; empty when it can.
	QString problem;
};

/// Creates the folder with mode 0700 when it does not exist, then accepts it only when it is a real
/// folder (not a symbolic link) owned by the effective user, with mode 0700 exactly. Another user
/// cannot then place or replace anything inside it.
PrivateFolderCheck ensurePrivateFolder(const QString &path);

#endif
