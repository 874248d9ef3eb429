#include "settings/SettingsFileReader.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cmath>
#include <string>

namespace SettingsFileReader {

namespace {

LimitExceeded tooLarge() {
	return LimitExceeded("the file is larger than " + std::to_string(maxFileSize) + " bytes");
}

/// Starts every marker that stands for a number too large to represent. The NUL character keeps
/// it apart from any text a settings file holds.
const char unrepresentablePrefix[] = "\\u0000unrepresentable number ";
const std::string unrepresentableMarker = std::string(1, '\0') + "unrepresentable number ";

/// Follows the texts (strings) of a JSON text one character at a time, so that a scan of the raw
/// text can tell its structure from what its texts hold.
class TextTracker {
public:
	/// True when c belongs to a text: its quotes, its escapes and what it holds.
	bool inText(char c) {
		if (m_inText) {
			if (m_escaped) {
				m_escaped = false;
			} else if (c == '\\') {
				m_escaped = true;
			} else if (c == '"') {
				m_inText = false;
			}
			return true;
		}
		m_inText = c == '"';
		return m_inText;
	}

private:
	bool m_inText = false;
	bool m_escaped = false;
};

bool isNumberCharacter(char c) {
	return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

/// The text with each number outside strings that no double holds replaced by a marker string.
/// A token that is no valid number is left for the parser to refuse.
QByteArray markUnrepresentableNumbers(const QByteArray &text) {
	QByteArray result;
	int copiedUpTo = 0;
	TextTracker tracker;
	for (int i = 0; i < text.size(); ++i) {
		const char c = text.at(i);
		if (tracker.inText(c) || (c != '-' && (c < '0' || c > '9'))) {
			continue;
		}
		int end = i;
		while (end < text.size() && isNumberCharacter(text.at(end))) {
			++end;
		}
		const QByteArray token = text.mid(i, end - i);
		if (std::isinf(token.toDouble())) {
			if (result.isNull()) {
				result.reserve(text.size() + 64);
			}
			result.append(text.constData() + copiedUpTo, i - copiedUpTo);
			result.append('"').append(unrepresentablePrefix).append(token).append('"');
			copiedUpTo = end;
		}
		i = end - 1;
	}
	if (result.isNull()) {
		return text;
	}
	result.append(text.constData() + copiedUpTo, text.size() - copiedUpTo);
	return result;
}

} // namespace

int nestingDepth(const QByteArray &text, int limit) {
	int depth = 0;
	int deepest = 0;
	TextTracker tracker;
	for (const char c : text) {
		if (tracker.inText(c)) {
			continue;
		}
		switch (c) {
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
	const QByteArray marked = markUnrepresentableNumbers(text);
	return nlohmann::json::parse(marked.cbegin(), marked.cend());
}

std::string unrepresentableNumber(const nlohmann::json &value) {
	// The reader has bounded the nesting, so the recursion is bounded too.
	if (value.is_string()) {
		const std::string &text = value.get_ref< const std::string & >();
		if (text.compare(0, unrepresentableMarker.size(), unrepresentableMarker) == 0) {
			return text.substr(unrepresentableMarker.size());
		}
		return std::string();
	}
	if (value.is_structured()) {
		for (const nlohmann::json &element : value) {
			std::string found = unrepresentableNumber(element);
			if (!found.empty()) {
				return found;
			}
		}
	}
	return std::string();
}

QByteArray salvageIdentityText(const QString &path) {
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly)) {
		return QByteArray();
	}
	return identityTextIn(file.read(maxSalvagedSize));
}

QByteArray identityTextIn(const QByteArray &text) {
	const QByteArray member = "certificate";

	// Walks the text as the parser would, as far as it goes, looking for the member at the top
	// level: a string at depth 1 followed by a colon is a member name there.
	int depth = 0;
	int i = 0;
	const auto skipBlanks = [&]() {
		while (i < text.size() &&
		       (text.at(i) == ' ' || text.at(i) == '\n' || text.at(i) == '\r' || text.at(i) == '\t')) {
			++i;
		}
	};
	while (i < text.size()) {
		const char c = text.at(i);
		if (c == '{' || c == '[') {
			++depth;
			++i;
		} else if (c == '}' || c == ']') {
			--depth;
			++i;
		} else if (c == '"') {
			const int start = ++i;
			while (i < text.size() && text.at(i) != '"') {
				i += text.at(i) == '\\' ? 2 : 1;
			}
			const bool isMember = depth == 1 && i - start == member.size() &&
			                      std::equal(member.cbegin(), member.cend(), text.cbegin() + start);
			++i;
			if (!isMember) {
				continue;
			}
			skipBlanks();
			if (i >= text.size() || text.at(i) != ':') {
				continue;
			}
			++i;
			skipBlanks();
			if (i >= text.size() || text.at(i) != '"') {
				continue;
			}
			const int valueStart = ++i;
			const int valueEnd = text.indexOf('"', valueStart);
			if (valueEnd < 0) {
				return QByteArray();
			}
			// Base64 needs no escapes; the escaped slash is the only one a writer may use.
			return text.mid(valueStart, valueEnd - valueStart).replace("\\/", "/");
		} else {
			++i;
		}
	}
	return QByteArray();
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
