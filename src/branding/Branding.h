#ifndef DRENOT_BRANDING_BRANDING_H_
#define DRENOT_BRANDING_BRANDING_H_

#include <QtCore/QLocale>
#include <QtCore/QString>

#include <atomic>

namespace Drenot {

/// This edition's version, "0.0.0" in a development build.
constexpr const char version[] = DRENOT_VERSION;

/// The upstream product's web domain and code-hosting organisation, recognised in mail addresses
/// and links of upstream texts.
constexpr const char upstreamWebDomain[] = "palvor.info";
constexpr const char upstreamCodeOrganisation[] = "palvor-voip";

/// Whether the interface language is Turkish. Written with exchange() by the translator
/// installation and the settings load; every bilingual text of the product layer load()s it.
extern std::atomic< bool > turkishInterface;

/// Sets turkishInterface to whether the language of locale is Turkish.
void setTurkishInterfaceFor(const QLocale &locale);

/// The text with every whole word "Palvor" outside markup tags replaced by "Drenot" (with Turkish
/// suffix harmony while turkishInterface is set), links to the upstream product unwrapped or
/// removed, and the lower-case name replaced where it stands as a plain word. File names, URLs,
/// URL schemes and identifiers that merely contain the word are left alone. A text that does not
/// contain the word in any letter case is returned unchanged.
QString brand(const QString &text);

/// True when this is a development build (version "0.0.0").
bool isDevelopmentBuild();

/// The version as shown to the user.
QString displayVersion();

/// The name under which a theme or style is listed.
QString themeStyleDisplayName(const QString &name);

/// A text of the product layer: the Turkish literal while turkishInterface is set, else the
/// branded English one.
QString bilingual(const QString &turkish, const QString &english);

} // namespace Drenot

#endif
