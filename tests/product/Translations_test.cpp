/*
 * Tests Translations. installTranslators installs, for a locale, the built-in catalogue, Qt's own
 * catalogues, an extra catalogue from the first searched folder that has one, and a branding
 * translator. It returns a TranslatorSet whose members show what loaded; the translations stay
 * installed only while the set lives. getTranslationDirectories builds that search list from the
 * command-line folders, the program's folder and standard folders. The fixture points the XDG
 * variables into the temporary folder so user locations start empty.
 */
#include "ProductFixture.h"

#include "branding/Branding.h"
#include "product/Translations.h"
#include "support/TurkishFlag.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

namespace {

class TranslationsTest : public ProductTest {
protected:
	void SetUp() override {
		ProductTest::SetUp();
		// QStandardPaths reads these variables on Unix, so the configuration and data locations
		// resolve inside the temporary folder.
		env.set("XDG_CONFIG_HOME", env.path(QStringLiteral("config")).toUtf8());
		env.set("XDG_DATA_HOME", env.path(QStringLiteral("share")).toUtf8());
	}

	/// Compiles a catalogue of one translated text into folder/name.qm.
	QString catalogue(const QString &folder, const QString &name, const char *source, const char *translation) {
		const QString ts =
		    write(folder + QLatin1Char('/') + name + QStringLiteral(".ts"),
		          QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE TS><TS version=\"2.1\">"
		                     "<context><name>Test</name><message><source>") +
		              source + "</source><translation>" + translation + "</translation></message></context></TS>");
		const QString qm = env.path(folder + QLatin1Char('/') + name + QStringLiteral(".qm"));
		EXPECT_EQ(
		    QProcess::execute(QStringLiteral("lrelease"), {QStringLiteral("-silent"), ts, QStringLiteral("-qm"), qm}),
		    0);
		return qm;
	}

	// Lives for the whole test, because the tests assign Drenot::turkishInterface directly.
	TurkishFlag restoreFlag{false};
};

// Both Turkish locales load the Turkish catalogues and set the flag. The set is destroyed at the
// end of each pass, so after the loop the text is English again.
TEST_F(TranslationsTest, ATurkishLocaleLoadsTheTurkishCatalogueAndSetsTheFlag) {
	for (const char *name : {"tr_TR", "tr_CY"}) {
		Drenot::turkishInterface = false;
		Translations::TranslatorSet set = Translations::installTranslators(QLocale(QLatin1String(name)), {});
		EXPECT_TRUE(set.builtin) << name;
		EXPECT_TRUE(set.branding) << name;
		EXPECT_TRUE(Drenot::turkishInterface.load()) << name;
		EXPECT_EQ(QCoreApplication::translate("MainWindow", "S&erver"), QStringLiteral("S&unucu")) << name;
	}
	// Gone with the set.
	EXPECT_EQ(QCoreApplication::translate("MainWindow", "S&erver"), QStringLiteral("S&erver"));
}

// English has a catalogue of its own, so no missing-catalogue message appears, and the flag is
// cleared even though it was true before.
TEST_F(TranslationsTest, EnglishLoadsItsOwnCatalogueAndClearsTheFlag) {
	Drenot::turkishInterface = true;
	MessageCapture messages;
	Translations::TranslatorSet set = Translations::installTranslators(QLocale(QStringLiteral("en")), {});
	EXPECT_TRUE(set.builtin);
	EXPECT_FALSE(Drenot::turkishInterface.load());
	EXPECT_FALSE(messages.contains(QStringLiteral("Unable to find bundled translations")));
	EXPECT_EQ(QCoreApplication::translate("MainWindow", "S&erver"), QStringLiteral("S&erver"));
}

// Without a catalogue of ours, only Qt's texts are translated. Our texts fall through to the
// branding translator, which brands the English source.
TEST_F(TranslationsTest, GermanHasNoCatalogueOfOursButQtsOwnTextsAreGerman) {
	MessageCapture messages;
	Translations::TranslatorSet set = Translations::installTranslators(QLocale(QStringLiteral("de_DE")), {});
	EXPECT_FALSE(set.builtin);
	EXPECT_TRUE(messages.contains(QStringLiteral("Unable to find bundled translations for locale \"de_DE\"")));
	ASSERT_TRUE(set.qt) << "Debian's Qt catalogues (qttranslations5-l10n) are missing";
	EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
	EXPECT_FALSE(Drenot::turkishInterface.load());
	// Our own texts stay English, branded.
	EXPECT_EQ(QCoreApplication::translate("Test", "About Palvor"), QStringLiteral("About Drenot"));
}

// Both folders hold a catalogue for the same text. The first folder given wins, and the log names
// it.
TEST_F(TranslationsTest, AnExtraDirectoryGivenFirstWinsAndOverridesTheBuiltInCatalogue) {
	catalogue(QStringLiteral("first"), QStringLiteral("palvor_tr"), "&amp;Server", "Birinci");
	catalogue(QStringLiteral("second"), QStringLiteral("palvor_tr"), "&amp;Server", "Ikinci");
	MessageCapture messages;
	Translations::TranslatorSet set = Translations::installTranslators(
	    QLocale(QStringLiteral("tr_TR")), {env.path(QStringLiteral("first")), env.path(QStringLiteral("second"))});
	ASSERT_TRUE(set.extra);
	EXPECT_EQ(QCoreApplication::translate("Test", "&Server"), QStringLiteral("Birinci"));
	EXPECT_TRUE(
	    messages.contains(QStringLiteral("Using extra translation file for locale \"tr_TR\" from directory \"%1\"")
	                          .arg(env.path(QStringLiteral("first")))));
}

// A PalvorTranslations folder under XDG_CONFIG_HOME is searched even though no folder was passed.
TEST_F(TranslationsTest, TheUsersConfigurationFolderIsSearchedUnderItsOwnName) {
	catalogue(QStringLiteral("config/PalvorTranslations"), QStringLiteral("palvor_tr"), "Hello", "Merhaba");
	Translations::TranslatorSet set = Translations::installTranslators(QLocale(QStringLiteral("tr_TR")), {});
	ASSERT_TRUE(set.extra);
	EXPECT_EQ(QCoreApplication::translate("Test", "Hello"), QStringLiteral("Merhaba"));
}

// With a trailing slash on XDG_CONFIG_HOME, the configuration folder still appears exactly once
// and in cleaned form. A PalvorTranslations folder directly in the temporary folder is also
// listed.
TEST_F(TranslationsTest, TheSearchListIsCommandLineThenProgramThenStandardFolders) {
	env.set("XDG_CONFIG_HOME", (env.path(QStringLiteral("config")) + QLatin1Char('/')).toUtf8());
	const QStringList directories =
	    Translations::getTranslationDirectories({QStringLiteral("/a"), QStringLiteral("/b")});
	ASSERT_GE(directories.size(), 4);
	EXPECT_EQ(directories.mid(0, 3),
	          QStringList({QStringLiteral("/a"), QStringLiteral("/b"), QCoreApplication::applicationDirPath()}));
	EXPECT_EQ(directories.count(env.path(QStringLiteral("config/PalvorTranslations"))), 1);
	EXPECT_TRUE(directories.contains(QDir::cleanPath(env.path(QStringLiteral("PalvorTranslations")))));
}

} // namespace
