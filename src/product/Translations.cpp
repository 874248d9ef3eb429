/*
 * Loads, for a locale, the bundled catalogue, the first matching catalogue from a list of
 * directories and one of several Qt catalogues, installs each that loads, then installs a branding
 * translator that wraps them, last so Qt asks it first. TranslatorSet owns all four and deletes
 * them on reset or destruction. The locale also sets whether the interface is Turkish.
 */
#include "product/Translations.h"

#include "branding/Branding.h"
#include "product/BrandingTranslator.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLibraryInfo>
#include <QtCore/QStandardPaths>

static void initTranslationResources() {
	// The catalogues are compiled into this static library; their initialiser would otherwise be
	// dropped by the linker.
	Q_INIT_RESOURCE(translations);
}

namespace Translations {

TranslatorSet::TranslatorSet() = default;

TranslatorSet::TranslatorSet(TranslatorSet &&other) noexcept
    : builtin(std::move(other.builtin)), extra(std::move(other.extra)), qt(std::move(other.qt)),
      branding(std::move(other.branding)) {}

TranslatorSet &TranslatorSet::operator=(TranslatorSet &&other) noexcept {
	// Guards against self-move, and resets first so the old translators leave the application
	// before the new ones are taken.
	if (this != &other) {
		reset();
		builtin = std::move(other.builtin);
		extra = std::move(other.extra);
		qt = std::move(other.qt);
		branding = std::move(other.branding);
	}
	return *this;
}

TranslatorSet::~TranslatorSet() {
	reset();
}

// A translator removes itself from the application when it is deleted.
void TranslatorSet::reset() {
	// The branding translator goes first because it holds raw pointers to the other three.
	branding.reset();
	builtin.reset();
	extra.reset();
	qt.reset();
}

TranslatorSet installTranslators(const QLocale &locale, const QStringList &extraDirectories) {
	initTranslationResources();
	TranslatorSet set;

	auto builtin = std::make_unique< QTranslator >();
	if (builtin->load(locale, QStringLiteral(":palvor_"))) {
		QCoreApplication::installTranslator(builtin.get());
		set.builtin = std::move(builtin);
	} else {
		qWarning("Unable to find bundled translations for locale \"%s\"", qUtf8Printable(locale.name()));
	}

	auto extra = std::make_unique< QTranslator >();
	// Searched in order: the given directories, the program folder, then the standard ones; the
	// first that loads wins, and if none does the translator is freed on return.
	for (const QString &directory : getTranslationDirectories(extraDirectories)) {
		if (extra->load(locale, QStringLiteral("palvor_"), QString(), directory)) {
			QCoreApplication::installTranslator(extra.get());
			qWarning("Using extra translation file for locale \"%s\" from directory \"%s\"",
			         qUtf8Printable(locale.name()), qUtf8Printable(directory));
			set.extra = std::move(extra);
			break;
		}
	}

	auto qt = std::make_unique< QTranslator >();
	const QString qtTranslations = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
	// The || chain stops at the first catalogue that loads: the overriding resources, then Qt's
	// installed catalogues, then bundled copies.
	const bool qtLoaded = qt->load(locale, QStringLiteral(":/palvor_overwrite_qt_")) ||
	                      qt->load(locale, QStringLiteral(":/palvor_overwrite_qtbase_")) ||
	                      qt->load(locale, QStringLiteral("qt_"), QString(), qtTranslations) ||
	                      qt->load(locale, QStringLiteral("qtbase_"), QString(), qtTranslations) ||
	                      qt->load(locale, QStringLiteral(":/qt_")) || qt->load(locale, QStringLiteral(":/qtbase_"));
	if (qtLoaded) {
		QCoreApplication::installTranslator(qt.get());
		set.qt = std::move(qt);
	}

	Drenot::turkishInterface.exchange(locale.language() == QLocale::Turkish);

	// Missing translators are passed as null, which translate skips.
	set.branding = std::make_unique< Drenot::BrandingTranslator >(set.qt.get(), set.extra.get(), set.builtin.get());
	QCoreApplication::installTranslator(set.branding.get());
	return set;
}

QStringList getTranslationDirectories(const QStringList &extraDirectories) {
	QStringList directories = extraDirectories;
	directories << QCoreApplication::applicationDirPath();
	directories << standardTranslationDirectories();
	return directories;
}

QStringList standardTranslationDirectories() {
	QStringList directories;
	// Application-data locations are used as they are; configuration and home locations get the
	// translations subfolder.
	for (const QString &path : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation)) {
		directories << QDir::cleanPath(path);
	}
	// QDir::cleanPath turns the native separator into '/', so the subfolder is joined with '/' on
	// every platform.
	const QString folder = QDir::separator() + QStringLiteral("PalvorTranslations");
	for (const QString &path : QStandardPaths::standardLocations(QStandardPaths::ConfigLocation)) {
		directories << QDir::cleanPath(path + folder);
	}
	for (const QString &path : QStandardPaths::standardLocations(QStandardPaths::HomeLocation)) {
		directories << QDir::cleanPath(path + folder);
	}
	return directories;
}

} // namespace Translations
