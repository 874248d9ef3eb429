/*
 * Compares deferredFileIcon with an ordinary QIcon built from the same file. The tests check
 * sizes, pixel colour, a null icon for a missing path, and how copies behave. The fixture writes
 * one-colour SVG files through oneColourSvgFile and keeps each QTemporaryFile in m_files, so the
 * files stay on disk until the fixture is destroyed and icons that read their file late can still
 * open it.
 */
#include "core/DeferredFileIcon.h"
#include "support/OneColourSvg.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryFile>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

namespace {

/// An SVG file of one colour, kept while the fixture lives.
class DeferredFileIconTest : public ::testing::Test {
protected:
	QString svgFile(const char *colour) {
		auto file = oneColourSvgFile(colour);
		const QString name = file->fileName();
		// Holding the file here ties its lifetime to the fixture's rather than to this call's.
		m_files.push_back(std::move(file));
		return name;
	}

private:
	std::vector< std::unique_ptr< QTemporaryFile > > m_files;
};

// Samples the middle pixel, for example (12, 12) in a 24 by 24 pixmap.
QRgb centre(const QPixmap &pixmap) {
	return pixmap.toImage().pixel(pixmap.width() / 2, pixmap.height() / 2);
}

} // namespace

TEST_F(DeferredFileIconTest, AnswersAsTheIconOfTheFile) {
	const QString file = svgFile("#ff0000");
	const QIcon deferred = deferredFileIcon(file);
	const QIcon direct(file);
	EXPECT_FALSE(deferred.isNull());
	EXPECT_EQ(deferred.actualSize(QSize(32, 32)), direct.actualSize(QSize(32, 32)));
	EXPECT_EQ(deferred.pixmap(24).size(), QSize(24, 24));
	EXPECT_EQ(centre(deferred.pixmap(24)), qRgb(255, 0, 0));
}

TEST_F(DeferredFileIconTest, AMissingFileGivesANullIcon) {
	EXPECT_TRUE(deferredFileIcon(QStringLiteral("/nonexistent/icon.svg")).isNull());
	EXPECT_TRUE(deferredFileIcon(QStringLiteral("/nonexistent/icon.svg")).pixmap(16).isNull());
}

TEST_F(DeferredFileIconTest, CopiesShareTheCacheKeyAndAChangedCopyChangesAlone) {
	const QIcon original = deferredFileIcon(svgFile("#ff0000"));
	QIcon copy = original;
	EXPECT_EQ(copy.cacheKey(), original.cacheKey());
	// Before and after the file is read: a pixmap added to a copy stays out of the original.
	for (const bool readFirst : {false, true}) {
		QIcon changed = original;
		if (readFirst) {
			// Makes the deferred icon read its file before the copy gets its own pixmap.
			ASSERT_FALSE(original.pixmap(16).isNull());
		}
		QPixmap blue(64, 64);
		blue.fill(Qt::blue);
		// The original must still show no blue afterwards, so adding a pixmap has to detach the
		// copy from the original's shared data.
		changed.addPixmap(blue, QIcon::Active);
		EXPECT_EQ(centre(changed.pixmap(64, QIcon::Active)), qRgb(0, 0, 255));
		EXPECT_NE(centre(original.pixmap(64, QIcon::Active)), qRgb(0, 0, 255)) << "read first: " << readFirst;
	}
}
