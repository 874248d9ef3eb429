/*
 * Tests BrandingTranslator, which asks up to three wrapped translators in order and brands the
 * first answer it gets. When none answers, it brands the source text itself. Texts without the old
 * name are left to the rest of Qt's lookup. TurkishFlag keeps the interface flag off while a test
 * runs.
 */
#include "branding/Branding.h"
#include "product/BrandingTranslator.h"
#include "support/TurkishFlag.h"

#include <QtCore/QTranslator>

#include <gtest/gtest.h>

namespace {

/// Answers every lookup from a fixed table.
class FixedTranslator : public QTranslator {
public:
	explicit FixedTranslator(QString answer) : m_answer(std::move(answer)) {}
	// Ignores context, source, disambiguation and count. A null answer makes the translator behave
	// like one that knows nothing.
	QString translate(const char *, const char *, const char *, int) const override { return m_answer; }
	bool isEmpty() const override { return false; }

private:
	QString m_answer;
};

// `none` answers with a null string, so the lookup moves on to `extra`, whose answer wins over
// `builtin`. Null translator slots are skipped.
TEST(BrandingTranslator, BrandsWhatTheFirstWrappedTranslatorKnows) {
	TurkishFlag clear(false);
	FixedTranslator none{QString()};
	FixedTranslator extra(QStringLiteral("Palvor extra"));
	FixedTranslator builtin(QStringLiteral("Palvor built-in"));

	Drenot::BrandingTranslator translator(&none, &extra, &builtin);
	EXPECT_EQ(translator.translate("ctx", "About Palvor"), QStringLiteral("Drenot extra"));
	EXPECT_FALSE(translator.isEmpty());

	Drenot::BrandingTranslator onlyBuiltin(nullptr, nullptr, &builtin);
	EXPECT_EQ(onlyBuiltin.translate("ctx", "x"), QStringLiteral("Drenot built-in"));
}

TEST(BrandingTranslator, FallsBackToTheBrandedSourceText) {
	TurkishFlag clear(false);
	Drenot::BrandingTranslator translator(nullptr, nullptr, nullptr);
	EXPECT_EQ(translator.translate("ctx", "About Palvor\xe2\x80\xa6"), QStringLiteral("About Drenot\u2026"));
}

// `known` has an answer, yet the result is null: a source text without the old name gets no answer
// here, and a null source gets none either.
TEST(BrandingTranslator, LeavesOtherTextsToTheRestOfTheLookup) {
	FixedTranslator known(QStringLiteral("Bilinen"));
	Drenot::BrandingTranslator translator(&known, nullptr, nullptr);
	EXPECT_TRUE(translator.translate("ctx", "Known").isNull());
	EXPECT_TRUE(translator.translate("ctx", nullptr).isNull());
}

} // namespace
