// Parses arbitrary bytes as a settings document and applies it to a default record. The reader
// may raise only the JSON library's exceptions and the enumeration reader's error; anything else,
// and any crash, is a fault.

#include "settings/Settings.h"
#include "settings/SettingsEnums.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtGlobal>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	// The proxy password must never reach a desktop keychain from here.
	qputenv("DRENOT_TEST_CREDENTIAL_STORE", "memory");
	qInstallMessageHandler(quietMessages);
	static std::unique_ptr< QCoreApplication > application = std::make_unique< QCoreApplication >(*argc, *argv);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
	const nlohmann::json document = nlohmann::json::parse(data, data + size, nullptr, false);
	if (document.is_discarded()) {
		return 0;
	}
	Settings record;
	try {
		record.fromJson(document);
	} catch (const nlohmann::json::exception &) {
	} catch (const UnknownEnumSpelling &) {
	}
	// Whatever was read must still make a document.
	nlohmann::json written;
	try {
		record.toJson(written);
	} catch (const UnreachableSettingsCode &) {
		// Only a number outside an enumeration fails the writer, and the reader never stores one.
		__builtin_trap();
	}
	(void)written.dump(4);
	return 0;
}
