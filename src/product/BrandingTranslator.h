#ifndef DRENOT_PRODUCT_BRANDINGTRANSLATOR_H_
#define DRENOT_PRODUCT_BRANDINGTRANSLATOR_H_

#include <QtCore/QTranslator>

namespace Drenot {

/// Installed after every other translator, so the toolkit asks it first: it looks the text up in
/// the wrapped translators (or takes the source text) and answers with the branded form when the
/// text names the upstream product, else with a null string so the lookup goes on as without it.
/// The wrapped translators are not owned.
class BrandingTranslator : public QTranslator {
public:
	BrandingTranslator(const QTranslator *qtTranslator, const QTranslator *extraTranslator,
	                   const QTranslator *builtinTranslator);
	~BrandingTranslator() override;

	QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
	                  int n = -1) const override;
	bool isEmpty() const override;

private:
	const QTranslator *m_qtTranslator;
	const QTranslator *m_extraTranslator;
	const QTranslator *m_builtinTranslator;
};

} // namespace Drenot

#endif
