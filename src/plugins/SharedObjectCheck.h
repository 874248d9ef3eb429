#ifndef DRENOT_PLUGINS_SHAREDOBJECTCHECK_H_
#define DRENOT_PLUGINS_SHAREDOBJECTCHECK_H_

#include <QtCore/QString>

class QIODevice;

/// Why the ELF file at path must not be handed to the dynamic loader, or an empty string.
///
/// The loader maps every loadable segment of a shared object straight from the file and reads
/// it; a segment that reaches past the end of the file (a truncated copy, a download cut short)
/// makes that read fault and ends the process. Such a file is refused here. A file that is no
/// ELF file at all, or cannot be read, is left to the loader, which refuses it with its own error.
QString sharedObjectDamage(const QString &path);
/// The same for the content of an open device; name stands for the file in the message.
QString sharedObjectDamage(QIODevice &device, const QString &name);

#endif
