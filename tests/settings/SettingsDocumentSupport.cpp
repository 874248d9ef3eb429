#include "SettingsDocumentSupport.h"

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <exception>

std::string applyDocument(Settings &record, const std::string &text) {
	useMemoryCredentialStore();
	try {
		record.fromJson(nlohmann::json::parse(text));
	} catch (const std::exception &error) {
		return error.what();
	}
	return std::string();
}

nlohmann::json documentOf(const Settings &record) {
	useMemoryCredentialStore();
	nlohmann::json document;
	record.toJson(document);
	return document;
}

std::string documentText(const Settings &record) {
	return documentOf(record).dump(4, ' ', false);
}

void useMemoryCredentialStore() {
	qputenv("DRENOT_TEST_CREDENTIAL_STORE", "memory");
}

namespace {
// Before any test runs: no test of the document may reach the desktop keychain.
const bool memoryStoreSelected = (useMemoryCredentialStore(), true);
} // namespace
