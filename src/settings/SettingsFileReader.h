#ifndef DRENOT_SETTINGS_SETTINGSFILEREADER_H_
#define DRENOT_SETTINGS_SETTINGSFILEREADER_H_

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <nlohmann/json.hpp>

#include <stdexcept>

/// Turns the text of a settings file into a document, refusing texts that no settings file
/// written by this program comes near and that would make the code working on the document fail:
/// copying, comparing and printing a document recurse once per level of nesting, so a small file
/// nested a hundred thousand levels deep overflows the stack. Both limits are checked on the raw
/// bytes, before the parser or anything recursive runs.
namespace SettingsFileReader {

/// Largest settings file read, in bytes.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;
/// Deepest nesting of objects and arrays accepted; the top-level object is level 1.
constexpr int maxNestingDepth = 512;

/// A settings text over one of the limits. Handled like a syntax error of the text.
class LimitExceeded : public std::runtime_error {
public:
	explicit LimitExceeded(const std::string &what) : std::runtime_error(what) {}
};

/// The deepest nesting of objects and arrays in text, counted outside strings; scanning stops
/// as soon as the depth passes limit (the result is then limit + 1).
int nestingDepth(const QByteArray &text, int limit = maxNestingDepth);

/// The document held by text. Raises LimitExceeded for a text over either limit and the JSON
/// library's parse error for a text that is no JSON document (an empty text included).
///
/// A number too large for a double (1E400) would make the JSON library refuse the whole text;
/// each such number is read as a marker instead (see unrepresentableNumber), so that only the
/// value that holds it is lost.
nlohmann::json parse(const QByteArray &text);

/// The text of the first number in value (searched through its arrays and objects) that parse
/// found too large to represent; empty when there is none.
std::string unrepresentableNumber(const nlohmann::json &value);

/// The identity member ("certificate" at the top level) of a settings text that cannot be read
/// as a whole, as its base64 text; empty when none is found. Looks at most at the first
/// maxSalvagedSize bytes of the file.
QByteArray salvageIdentityText(const QString &path);

/// The base64 text of the top-level "certificate" member of a settings text that need not be
/// valid JSON; empty when none is found.
QByteArray identityTextIn(const QByteArray &text);

/// How much of a rejected file is searched for its identity.
constexpr qint64 maxSalvagedSize = 64 * 1024 * 1024;

/// The document in the file at path; a missing or unreadable file is read as an empty text. Never
/// reads more than one byte beyond the size limit.
nlohmann::json readFile(const QString &path);

} // namespace SettingsFileReader

#endif
