#ifndef DRENOT_PRODUCT_TRANSLATIONS_H_
#define DRENOT_PRODUCT_TRANSLATIONS_H_

#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <QtCore/QTranslator>

#include <memory>

namespace Drenot {
class BrandingTranslator;
}

/// The translators of a run: the program's own catalogue, an optional file from an extra folder,
/// the toolkit's catalogue and the branding translator above them.
namespace Translations {

/// Keeps the installed translators; destroying it uninstalls them (branding translator first).
struct TranslatorSet {
	TranslatorSet();
	TranslatorSet(TranslatorSet &&) noexcept;
	TranslatorSet &operator=(TranslatorSet &&) noexcept;
	~TranslatorSet();

	std::unique_ptr< QTranslator > builtin;
	std::unique_ptr< QTranslator > extra;
	std::unique_ptr< QTranslator > qt;
	std::unique_ptr< Drenot::BrandingTranslator > branding;

private:
	void reset();
};

/// Loads and installs the translators for the locale and sets whether the interface is Turkish.
TranslatorSet installTranslators(const QLocale &locale, const QStringList &extraDirectories);

/// The folders searched for extra translation files: the extra ones in the order given, the
/// program's folder, then the standard ones.
QStringList getTranslationDirectories(const QStringList &extraDirectories);

/// The user's data folders, and "PalvorTranslations" in the configuration and home folders.
QStringList standardTranslationDirectories();

} // namespace Translations

#endif
