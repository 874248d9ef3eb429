/*
 * Tests brand, which replaces the old product word with the new name in text shown to users. It
 * also covers the theme display names, the version string, and the switch that turns the Turkish
 * interface on and off. Every brand row runs twice, once with TurkishFlag cleared and once with it
 * set, because suffix rewriting depends on that flag. The rows are grouped by rule: whole words
 * only, file names and paths, the lower-case form, markup and links, and Turkish suffixes.
 */
#include "branding/Branding.h"
#include "support/TurkishFlag.h"

#include <gtest/gtest.h>

namespace {

struct BrandCase {
	const char *input;
	const char *flagClear;
	const char *flagSet;
};

// Names each generated case in gtest output by its input text, instead of a dump of the struct's
// bytes.
void PrintTo(const BrandCase &c, std::ostream *os) {
	*os << '"' << c.input << '"';
}

class BrandTable : public ::testing::TestWithParam< BrandCase > {};

// Each TurkishFlag lives only in its own block. The two expectations differ only in rows with a
// Turkish suffix.
TEST_P(BrandTable, MatchesTheRules) {
	const BrandCase &c = GetParam();
	{
		TurkishFlag flag(false);
		EXPECT_EQ(Drenot::brand(QString::fromUtf8(c.input)).toStdString(), c.flagClear);
	}
	{
		TurkishFlag flag(true);
		EXPECT_EQ(Drenot::brand(QString::fromUtf8(c.input)).toStdString(), c.flagSet);
	}
}

// All-caps forms never change, and the word must stand alone. A letter, digit, underscore, @ or =
// before it keeps it, as does a dot, slash or backslash joining it to more of a name. A hyphen
// before it, or brackets, quotes and sentence punctuation around it, still let it change. The
// lower-case form changes under narrower conditions, as the rows show. With the flag set, a suffix
// after the apostrophe follows the new name's vowels ('a becomes 'e, 'dan becomes 'den). All-caps
// suffixes, a bare apostrophe and an apostrophe before a space stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Words, BrandTable,
    ::testing::Values(
        BrandCase{"Palvor", "Drenot", "Drenot"}, BrandCase{"palvor", "drenot", "drenot"},
        BrandCase{"PALVOR", "PALVOR", "PALVOR"},
        BrandCase{"Welcome to Palvor!", "Welcome to Drenot!", "Welcome to Drenot!"},
        // Part of a longer name or an identifier.
        BrandCase{"PalvorServer", "PalvorServer", "PalvorServer"}, BrandCase{"xPalvor", "xPalvor", "xPalvor"},
        BrandCase{"_Palvor", "_Palvor", "_Palvor"}, BrandCase{"@Palvor", "@Palvor", "@Palvor"},
        BrandCase{"Palvor2", "Palvor2", "Palvor2"}, BrandCase{"=Palvor", "=Palvor", "=Palvor"},
        BrandCase{"\xc3\xa9Palvor", "\xc3\xa9Palvor", "\xc3\xa9Palvor"}, BrandCase{"x-Palvor", "x-Drenot", "x-Drenot"},
        BrandCase{"(Palvor)", "(Drenot)", "(Drenot)"}, BrandCase{"\"Palvor\"", "\"Drenot\"", "\"Drenot\""},
        // File names and paths.
        BrandCase{"Palvor.exe", "Palvor.exe", "Palvor.exe"}, BrandCase{"Palvor/foo", "Palvor/foo", "Palvor/foo"},
        BrandCase{"Palvor\\foo", "Palvor\\foo", "Palvor\\foo"}, BrandCase{"C:\\Palvor", "C:\\Palvor", "C:\\Palvor"},
        BrandCase{"/usr/share/Palvor", "/usr/share/Palvor", "/usr/share/Palvor"},
        BrandCase{"End Palvor.", "End Drenot.", "End Drenot."},
        BrandCase{"Palvor. Next", "Drenot. Next", "Drenot. Next"}, BrandCase{"Palvor/", "Drenot/", "Drenot/"},
        // The lower-case word.
        BrandCase{"palvor.exe", "palvor.exe", "palvor.exe"},
        BrandCase{"palvor://host", "palvor://host", "palvor://host"}, BrandCase{"palvor-x", "palvor-x", "palvor-x"},
        BrandCase{"palvor-rpc", "drenot-rpc", "drenot-rpc"}, BrandCase{"palvor, x", "drenot, x", "drenot, x"},
        BrandCase{"start palvor now", "start drenot now", "start drenot now"},
        BrandCase{"run palvor.", "run drenot.", "run drenot."},
        BrandCase{"palvor.\nnext", "drenot.\nnext", "drenot.\nnext"}, BrandCase{"xpalvor", "xpalvor", "xpalvor"},
        BrandCase{"-palvor", "-palvor", "-palvor"}, BrandCase{"palvor\n", "palvor\n", "palvor\n"},
        // Markup: only text outside tags changes.
        BrandCase{"<b title=\"Palvor\">Palvor</b>", "<b title=\"Palvor\">Drenot</b>", "<b title=\"Palvor\">Drenot</b>"},
        BrandCase{"<img src=\"Palvor\"> Palvor", "<img src=\"Palvor\"> Drenot", "<img src=\"Palvor\"> Drenot"},
        // Turkish suffixes follow the new name's vowels only while the flag is set.
        BrandCase{"Palvor'a", "Drenot'a", "Drenot'e"}, BrandCase{"Palvor'dan", "Drenot'dan", "Drenot'den"},
        BrandCase{"Palvor'un", "Drenot'un", "Drenot'\xc3\xbcn"},
        BrandCase{"Palvor'\xc4\xb1n", "Drenot'\xc4\xb1n", "Drenot'in"},
        BrandCase{"Palvor\xe2\x80\x99\xc4\xb1n", "Drenot\xe2\x80\x99\xc4\xb1n", "Drenot\xe2\x80\x99in"},
        BrandCase{"Palvor'ODA", "Drenot'ODA", "Drenot'ODA"}, BrandCase{"Palvor'", "Drenot'", "Drenot'"},
        BrandCase{"Palvor' x", "Drenot' x", "Drenot' x"},
        BrandCase{"Palvor'a ve Palvor'dan", "Drenot'a ve Drenot'dan", "Drenot'e ve Drenot'den"},
        BrandCase{"palvor'\xc4\xb1n", "drenot'in", "drenot'in"}));

// A link whose href points to the old site over http or https is removed and only its inner
// content is kept. If that content is the site's own address, it goes too. Links to other hosts,
// and the ftp link, stay. The old contact mail address is replaced by a placeholder.
INSTANTIATE_TEST_SUITE_P(
    Markup, BrandTable,
    ::testing::Values(
        BrandCase{"<a href=\"https://www.palvor.info/\">Palvor</a>", "Drenot", "Drenot"},
        BrandCase{"See <a href=\"https://www.palvor.info/\">www.palvor.info</a>.", "See .", "See ."},
        BrandCase{"<a href=\"http://github.example/palvor-voip/x\"><b>Palvor</b> code</a>", "<b>Drenot</b> code",
                  "<b>Drenot</b> code"},
        BrandCase{"<a href=\"https://other.example/\">Palvor</a>", "<a href=\"https://other.example/\">Drenot</a>",
                  "<a href=\"https://other.example/\">Drenot</a>"},
        BrandCase{"<a href=\"ftp://www.palvor.info/\">Palvor</a>", "<a href=\"ftp://www.palvor.info/\">Drenot</a>",
                  "<a href=\"ftp://www.palvor.info/\">Drenot</a>"},
        BrandCase{"<a href=\"https://palvor.info/a\">A</a> and <a href=\"https://palvor.info/b\">B</a> Palvor",
                  "A and B Drenot", "A and B Drenot"},
        BrandCase{"Palvor: write to team@palvor.info", "Drenot: write to team@example.com",
                  "Drenot: write to team@example.com"}));

// The lower-case steps leave attribute values and parts of longer words alone.
INSTANTIATE_TEST_SUITE_P(
    LowerCaseWholeWordsOutsideMarkup, BrandTable,
    ::testing::Values(
        BrandCase{"<span class=\"palvor x\">palvor is here</span>", "<span class=\"palvor x\">drenot is here</span>",
                  "<span class=\"palvor x\">drenot is here</span>"},
        BrandCase{"<img alt=\"palvor, x\"> palvor, x", "<img alt=\"palvor, x\"> drenot, x",
                  "<img alt=\"palvor, x\"> drenot, x"},
        BrandCase{"<img alt=\"palvor'\xc4\xb1n\">", "<img alt=\"palvor'\xc4\xb1n\">", "<img alt=\"palvor'\xc4\xb1n\">"},
        BrandCase{"xpalvor'\xc4\xb1n", "xpalvor'\xc4\xb1n", "xpalvor'\xc4\xb1n"},
        BrandCase{"palvor'\xc4\xb1n\xc4\xb1z", "palvor'\xc4\xb1n\xc4\xb1z", "palvor'\xc4\xb1n\xc4\xb1z"},
        BrandCase{"Bu palvor'\xc4\xb1n sesi", "Bu drenot'in sesi", "Bu drenot'in sesi"}));

// With no occurrence of the word, the text comes back equal to the input. A null QString stays
// null rather than becoming empty.
TEST(Brand, TextWithoutTheWordIsReturnedUnchanged) {
	const QString plain = QStringLiteral("<a href=\"https://x.example/\">Drenot</a> \u00e7 palvo r");
	EXPECT_EQ(Drenot::brand(plain), plain);
	EXPECT_TRUE(Drenot::brand(QString()).isNull());
}

struct ThemeCase {
	const char *name;
	const char *flagClear;
	const char *flagSet;
};

// Built-in theme names get display names that follow the flag. The lookup is case-sensitive, so
// dark and unknown names such as Mine pass through unchanged.
TEST(ThemeStyleDisplayName, NamesTheBuiltInThemesInTheInterfaceLanguage) {
	const ThemeCase cases[] = {
	    {"Palvor", "Classic", "Klasik"}, {"Lite", "Lite", "A\xc3\xa7\xc4\xb1k"},
	    {"Dark", "Dark", "Koyu"},        {"dark", "dark", "dark"},
	    {"Mine", "Mine", "Mine"},
	};
	for (const ThemeCase &c : cases) {
		TurkishFlag clear(false);
		EXPECT_EQ(Drenot::themeStyleDisplayName(QString::fromUtf8(c.name)).toStdString(), c.flagClear) << c.name;
		TurkishFlag set(true);
		EXPECT_EQ(Drenot::themeStyleDisplayName(QString::fromUtf8(c.name)).toStdString(), c.flagSet) << c.name;
	}
}

// Pins this build's version string and checks that it is not a development build.
TEST(DisplayVersion, IsTheProductVersionInThisBuild) {
	EXPECT_FALSE(Drenot::isDevelopmentBuild());
	EXPECT_EQ(Drenot::displayVersion(), QStringLiteral("1.0.0"));
}

// setTurkishInterfaceFor stores its result in the atomic turkishInterface: a tr_TR locale sets it
// and en_US clears it.
TEST(TurkishInterface, FollowsTheLanguageOfTheLocale) {
	TurkishFlag restore(false);
	Drenot::setTurkishInterfaceFor(QLocale(QStringLiteral("tr_TR")));
	EXPECT_TRUE(Drenot::turkishInterface.load());
	Drenot::setTurkishInterfaceFor(QLocale(QStringLiteral("en_US")));
	EXPECT_FALSE(Drenot::turkishInterface.load());
}

} // namespace
