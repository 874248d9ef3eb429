// Checks arbitrary bytes as a plugin file before the dynamic loader would see them: the check
// never reads outside the file and always comes to an answer.

#include "plugins/SharedObjectCheck.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	QByteArray bytes(reinterpret_cast< const char * >(data), static_cast< int >(size));
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::ReadOnly);
	volatile bool damaged = !sharedObjectDamage(buffer, QStringLiteral("fuzz.so")).isEmpty();
	(void)damaged;
	return 0;
}
