/*
 * Tests the settings file reader's guards and helpers: a size cap and a nesting-depth cap checked
 * before parsing, the depth counter, the parser's own syntax errors, the reporting of numbers too
 * large to represent, and finding the top-level certificate text in input that may not parse.
 * Limits raise LimitExceeded, while syntax faults stay nlohmann::json::parse_error.
 */
#include "settings/SettingsFileReader.h"

#include <QtCore/QByteArray>

#include <gtest/gtest.h>

#include <string>

namespace {

/// A settings document whose "plugins" member is levels arrays deep inside the top-level object.
QByteArray nestedDocument(int levels, char open = '[', char close = ']') {
	// With levels 2 this gives {"settings_version": 1, "plugins": [[]]}, which is three levels
	// deep counting the outer object.
	return QByteArray("{\"settings_version\": 1, \"plugins\": ") + QByteArray(levels, open) +
	       QByteArray(levels, close) + QByteArray("}");
}

// The optional second argument is a limit where scanning stops, so 100000 '[' with 512 reports
// 513.
TEST(SettingsFileReaderTest, NestingIsCountedOutsideTextsOnly) {
	struct Case {
		const char *name;
		QByteArray text;
		int depth;
	};
	// Brackets inside quoted texts are ignored, and a backslash escapes the next character.
	// Closing brackets with no opener do not lower the count below zero, so in ]]]]{[[]]} the {[[
	// still reaches 3.
	const Case cases[] = {
	    {"flat object", R"({"a": 1})", 1},
	    {"array in object in array in object", R"({"a": [{"b": []}]})", 4},
	    {"brackets inside a text", R"({"a": "[[[{{{"})", 1},
	    {"escaped quote keeps the text open", R"({"a": "\"[[["})", 1},
	    {"escaped backslash ends before the quote", R"({"a": "\\", "b": [[]]})", 3},
	    {"closing brackets too many", R"(]]]]{[[]]})", 3},
	    {"empty text", "", 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(SettingsFileReader::nestingDepth(c.text), c.depth) << c.name;
	}
	// Scanning stops just past the limit.
	EXPECT_EQ(SettingsFileReader::nestingDepth(QByteArray(100000, '['), 512), 513);
}

// The 600 unclosed braces are invalid JSON, yet LimitExceeded is expected, which shows that the
// depth check runs first.
TEST(SettingsFileReaderTest, DocumentsNestedDeeperThanTheLimitAreRefusedBeforeParsing) {
	struct Case {
		int arrays;
		bool accepted;
	};
	// The top-level object is the first level.
	const Case cases[] = {{510, true}, {511, true}, {512, false}, {100000, false}};
	// With the outer object, 511 arrays make 512 levels and pass, while 512 arrays make 513 and
	// are refused.
	for (const Case &c : cases) {
		const QByteArray text = nestedDocument(c.arrays);
		if (c.accepted) {
			EXPECT_NO_THROW(SettingsFileReader::parse(text)) << c.arrays;
		} else {
			try {
				SettingsFileReader::parse(text);
				ADD_FAILURE() << c.arrays << " levels accepted";
			} catch (const SettingsFileReader::LimitExceeded &error) {
				EXPECT_NE(std::string(error.what()).find("512"), std::string::npos) << error.what();
			}
		}
	}
	// Objects count like arrays; a broken text that is too deep is refused for its depth as well.
	EXPECT_THROW(SettingsFileReader::parse(QByteArray(600, '{')), SettingsFileReader::LimitExceeded);
}

TEST(SettingsFileReaderTest, TextsOverSixteenMebibytesAreRefused) {
	const QByteArray document("{\"settings_version\": 1}");
	QByteArray padded = document;
	// Pads to exactly maxFileSize bytes, which is accepted; one more byte is refused.
	padded.append(QByteArray(int(SettingsFileReader::maxFileSize) - document.size(), ' '));
	EXPECT_NO_THROW(SettingsFileReader::parse(padded));
	padded.append(' ');
	EXPECT_THROW(SettingsFileReader::parse(padded), SettingsFileReader::LimitExceeded);
}

TEST(SettingsFileReaderTest, SyntaxErrorsRemainTheParsersErrors) {
	// Each text here is also malformed or unclosed, so an out-of-range number alone is not what
	// makes it fail.
	for (const QByteArray &text : {QByteArray(), QByteArray("{\"settings_version\": 1"), QByteArray("garbage"),
	                               QByteArray("{\"a\": 1E400"), QByteArray("{\"a\": 1e}")}) {
		EXPECT_THROW(SettingsFileReader::parse(text), nlohmann::json::parse_error) << text.constData();
	}
}

TEST(SettingsFileReaderTest, NumbersTooLargeToRepresentCostOnlyTheirValue) {
	// Out-of-range numbers do not stop the parse; unrepresentableNumber searches nested values and
	// returns such a number's text, or an empty string. 1E-400 only underflows to 0.0 and is not
	// reported.
	const nlohmann::json document = SettingsFileReader::parse(
	    R"({"a": 1E400, "b": [-1e999, 2], "c": "1E400", "d": {"e": 1e308, "f": 1E-400, "g": 1)" + QByteArray(400, '0') +
	    "}}");
	EXPECT_EQ(SettingsFileReader::unrepresentableNumber(document.at("a")), "1E400");
	EXPECT_EQ(SettingsFileReader::unrepresentableNumber(document.at("b")), "-1e999");
	EXPECT_EQ(document.at("b").at(1), 2);
	// Inside a text nothing is a number.
	EXPECT_EQ(document.at("c"), "1E400");
	EXPECT_EQ(SettingsFileReader::unrepresentableNumber(document.at("c")), "");
	EXPECT_EQ(document.at("d").at("e"), 1e308);
	EXPECT_EQ(document.at("d").at("f"), 0.0);
	EXPECT_EQ(SettingsFileReader::unrepresentableNumber(document.at("d")), "1" + std::string(400, '0'));
}

// Only a string value of the top-level certificate member counts, even in truncated text, with \/
// unescaped to /; every other case gives an empty result.
TEST(SettingsFileReaderTest, IdentityIsFoundInTextsThatAreNoDocument) {
	const struct {
		const char *text;
		const char *identity;
	} cases[] = {
	    {R"({"audio": {}, "certificate": "QUJD", "plugins": {"a": )", "QUJD"},
	    {"{\n    \"certificate\" :\t\"QU\\/J\"", "QU/J"},
	    // Only the member of the top level counts, and only a member name.
	    {R"({"plugins": {"certificate": "WA=="}, "x": "certificate", "certificate": "QQ=="})", "QQ=="},
	    {R"({"a": "\"certificate\": \"WA==\"", "certificate": "Qg=="})", "Qg=="},
	    {R"({"certificate": 5})", ""},
	    {R"({"certificate": "QUJD)", ""},
	    {R"(["certificate", "QQ=="])", ""},
	    {"", ""},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(SettingsFileReader::identityTextIn(QByteArray(c.text)), QByteArray(c.identity)) << c.text;
	}
}

} // namespace
