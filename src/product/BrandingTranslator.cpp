/*
 * Asks the wrapped Qt, extra and built-in translators in that order, keeps the first non-null
 * answer or else the UTF-8 source text, and returns a branded form only when that text contains
 * the searched name in any letter case.
 */
#include "product/BrandingTranslator.h"

#include "branding/Branding.h"

namespace Drenot {

BrandingTranslator::BrandingTranslator(const QTranslator *qtTranslator, const QTranslator *extraTranslator,
                                       const QTranslator *builtinTranslator)
    : QTranslator(nullptr), m_qtTranslator(qtTranslator), m_extraTranslator(extraTranslator),
      m_builtinTranslator(builtinTranslator) {}

BrandingTranslator::~BrandingTranslator() = default;

QString BrandingTranslator::translate(const char *context, const char *sourceText, const char *disambiguation,
                                      int n) const {
	if (!sourceText) {
		return QString();
	}

	QString text;
	for (const QTranslator *translator : {m_qtTranslator, m_extraTranslator, m_builtinTranslator}) {
		if (!translator) {
			continue;
		}
		text = translator->translate(context, sourceText, disambiguation, n);
		// An empty but non-null translation still ends the search.
		if (!text.isNull()) {
			break;
		}
	}
	if (text.isNull()) {
		text = QString::fromUtf8(sourceText);
	}

	if (text.contains(QLatin1String("Palvor"), Qt::CaseInsensitive)) {
		return brand(text);
	}
	return QString();
}

// Never reports itself empty, since it holds no catalogue of its own yet answers lookups.
bool BrandingTranslator::isEmpty() const {
	return false;
}

} // namespace Drenot
