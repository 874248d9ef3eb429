// Reads arbitrary bytes as the settings load does (size and nesting limits, numbers too large to
// represent, then the parser), searches them for an identity as the load does for a file it cannot
// read, and applies the document to a default record. The reader may raise only its limit error, the JSON
// library's exceptions and the enumeration reader's error; anything else, and any crash, is a
// fault. Deeply nested seeds and a maximum input length above 200 KB (see CMakeLists.txt) keep the
// nesting limit under test.

#include "settings/Settings.h"
#include "settings/SettingsEnums.h"
#include "settings/SettingsFileReader.h"

#include <QtCore/QByteArray>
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
	const QByteArray text = QByteArray::fromRawData(reinterpret_cast< const char * >(data), static_cast< int >(size));
	// The search for the identity of a file that cannot be read takes any text.
	(void)SettingsFileReader::identityTextIn(text);
	nlohmann::json document;
	try {
		document = SettingsFileReader::parse(text);
	} catch (const SettingsFileReader::LimitExceeded &) {
		return 0;
	} catch (const nlohmann::json::exception &) {
		// Syntax errors and numbers out of range: start-up treats every reader error as an
		// invalid file.
		return 0;
	}
	Settings record;
	try {
		record.fromJson(document);
	} catch (const nlohmann::json::exception &) {
	} catch (const UnknownEnumSpelling &) {
	}
	// Whatever was read must still make a document; the writer raises nothing.
	nlohmann::json written;
	record.toJson(written);
	(void)written.dump(4);
	return 0;
}
