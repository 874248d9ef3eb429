#ifndef DRENOT_SETTINGS_DEFAULTSERVER_H_
#define DRENOT_SETTINGS_DEFAULTSERVER_H_

#include "identity/IdentityKeyPair.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace Drenot {

/// The built-in server's host name as the build carries it (DRENOT_FIXED_SERVER_HOST).
QString fixedServerHost();

/// True when the build carries a built-in server: its host name is not empty after trimming.
bool hasFixedServer();

/// The built-in server's port.
constexpr unsigned short fixedServerPort = 24872;

/// True when the build carries a built-in server and (hostname, port) names it: the port is its
/// port and the host its host name, ignoring case.
bool isFixedServer(const QString &hostname, unsigned short port);

/// The name of the automatic identity backup in its folder.
QString identityBackupName();

/// The newest valid identity backup in the folder: "PalvorAutomaticCertificateBackup.p12" or one
/// written beside it ("PalvorAutomaticCertificateBackup-2.p12" and on), the most recently modified
/// first, the higher number first between equal times. Empty when none is valid; path, when given,
/// receives the file the identity came from.
IdentityKeyPair readIdentityBackup(const QString &backupFolder, QString *path = nullptr);

/// Makes sure a valid identity exists before the first connection: keeps a valid one, else imports
/// the newest valid backup from the folder (readIdentityBackup), else generates one, stores it in
/// the settings and writes it as a backup.
void ensureClientCertificate(const QString &backupFolder);

/// Writes an identity backup, readable and writable by the owner only; creates its folder when that
/// is missing. An existing file at path is kept and the backup goes beside it (see
/// Identity::writeFileBeside). Returns the path written, or an empty string, with a warning
/// logged, when nothing could be written.
QString writeIdentityBackup(const QString &path, const QByteArray &data);

} // namespace Drenot

#endif
