#ifndef DRENOT_SETTINGS_DEFAULTSERVER_H_
#define DRENOT_SETTINGS_DEFAULTSERVER_H_

#include "identity/IdentityKeyPair.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace Drenot {

/// The built-in server's host name as the build carries it (DRENOT_FIXED_SERVER_HOST). Development
/// builds take it from DRENOT_TEST_DEFAULT_SERVER ("host:port") when that is set, for tests.
QString fixedServerHost();

/// True when the build carries a built-in server: its host name is not empty after trimming.
bool hasFixedServer();

/// The built-in server's port: 24872, or the port of DRENOT_TEST_DEFAULT_SERVER in development builds.
unsigned short fixedServerPort();

/// The password the user typed into the wrong-password prompt during this run; never saved.
QString &typedServerPassword();

/// The password sent to the built-in server: the typed one when there is one, else the built-in
/// one (20 hexadecimal digits, DRENOT_FIXED_SERVER_PASSWORD or in development builds
/// DRENOT_TEST_DEFAULT_SERVER_PASSWORD, read as UTF-8 up to the first zero byte).
QString fixedServerPassword();

/// Decodes a built-in password: the bytes of hexText (at most 10) read as UTF-8 up to the first zero.
QString decodeServerPassword(const QByteArray &hexText);

/// True when name can be a user name on the built-in server: not empty, no white space at either
/// end, at most 512 UTF-16 code units, and only characters from the allowed set.
bool isValidUserName(const QString &name);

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
