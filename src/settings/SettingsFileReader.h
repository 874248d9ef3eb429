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
nlohmann::json parse(const QByteArray &text);

/// The document in the file at path; a missing or unreadable file is read as an empty text. Never
/// reads more than one byte beyond the size limit.
nlohmann::json readFile(const QString &path);

} // namespace SettingsFileReader

#endif
