/*
 * Parses a text document with the settings file's own parser and applies it to a record, while a
 * temporary Qt message handler collects the warnings logged meanwhile. Any exception is turned
 * into its text. Every helper selects the in-memory credential store first.
 */
#include "SettingsDocumentSupport.h"

#include "settings/SettingsFileReader.h"

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <exception>

namespace {

QStringList *g_capturedWarnings = nullptr;

void captureWarning(QtMsgType type, const QMessageLogContext &, const QString &message) {
	// Only warnings are kept; other message types are dropped while this handler is installed.
	if (g_capturedWarnings && type == QtWarningMsg) {
		g_capturedWarnings->append(message);
	}
}

} // namespace

std::string applyDocument(Settings &record, const std::string &text, QStringList *warnings) {
	useMemoryCredentialStore();
	QStringList captured;
	g_capturedWarnings = &captured;
	// qInstallMessageHandler returns the handler it replaces, kept here so it can be restored.
	const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
	std::string error;
	try {
		// A parse failure and a throw from fromJson both end up as the returned text.
		record.fromJson(SettingsFileReader::parse(QByteArray::fromStdString(text)));
	} catch (const std::exception &raised) {
		error = raised.what();
	}
	// The old handler is restored and the pointer is cleared before returning, so the local list
	// is never written once it is gone.
	qInstallMessageHandler(previous);
	g_capturedWarnings = nullptr;
	if (warnings) {
		*warnings = captured;
	}
	return error;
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
