#include "settings/SettingsFileReader.h"

#include <QtCore/QFile>

#include <string>

namespace SettingsFileReader {

namespace {

LimitExceeded tooLarge() {
	return LimitExceeded("the file is larger than " + std::to_string(maxFileSize) + " bytes");
}

} // namespace

int nestingDepth(const QByteArray &text, int limit) {
	int depth = 0;
	int deepest = 0;
	bool inString = false;
	bool escaped = false;
	for (const char c : text) {
		if (inString) {
			if (escaped) {
				escaped = false;
			} else if (c == '\\') {
				escaped = true;
			} else if (c == '"') {
				inString = false;
			}
			continue;
		}
		switch (c) {
		case '"':
			inString = true;
			break;
		case '{':
		case '[':
			if (++depth > deepest) {
				deepest = depth;
				if (deepest > limit) {
					return deepest;
				}
			}
			break;
		case '}':
		case ']':
			// A closing bracket too many is the parser's syntax error; it must not hide later depth.
			if (depth > 0) {
				--depth;
			}
			break;
		default:
			break;
		}
	}
	return deepest;
}

nlohmann::json parse(const QByteArray &text) {
	if (text.size() > maxFileSize) {
		throw tooLarge();
	}
	if (nestingDepth(text) > maxNestingDepth) {
		throw LimitExceeded("objects and arrays are nested deeper than " + std::to_string(maxNestingDepth) + " levels");
	}
	return nlohmann::json::parse(text.cbegin(), text.cend());
}

nlohmann::json readFile(const QString &path) {
	QByteArray content;
	QFile file(path);
	if (file.open(QIODevice::ReadOnly)) {
		if (file.isSequential()) {
			// A pipe or device reports no size: at most one byte beyond the limit is taken from it.
			content = file.read(maxFileSize + 1);
		} else if (file.size() > maxFileSize) {
			throw tooLarge();
		} else {
			content = file.read(file.size() + 1);
		}
	}
	return parse(content);
}

} // namespace SettingsFileReader
