#ifndef DRENOT_PLATFORM_SYSTEMVERSION_H_
#define DRENOT_PLATFORM_SYSTEMVERSION_H_

#include <QtCore/QString>

// What the system says about itself, in place of the Windows registry's version values.
namespace SystemVersion {

/// The os-release file of the system: /etc/os-release, else /usr/lib/os-release.
QString osReleasePath();

/// The value of PRETTY_NAME in an os-release file (quotes and escapes removed); null when the file
/// cannot be read or has no such line.
QString prettyName(const QString &osReleaseFile);

/// The kernel release (uname's release field); null when it cannot be asked.
QString kernelRelease();

} // namespace SystemVersion

#endif
