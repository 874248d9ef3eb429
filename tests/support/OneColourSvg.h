#ifndef DRENOT_TESTS_SUPPORT_ONECOLOURSVG_H_
#define DRENOT_TESTS_SUPPORT_ONECOLOURSVG_H_

#include <QtCore/QByteArray>
#include <QtCore/QTemporaryFile>

#include <gtest/gtest.h>

#include <memory>

/// A temporary SVG file of a 10 by 10 square of one colour (for example "#ff0000"); the file lives
/// as long as the returned object.
inline std::unique_ptr< QTemporaryFile > oneColourSvgFile(const char *colour) {
	auto file = std::make_unique< QTemporaryFile >(QStringLiteral("iconXXXXXX.svg"));
	EXPECT_TRUE(file->open());
	file->write(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' "
	                       "height='10' fill='") +
	            colour + "'/></svg>");
	file->close();
	return file;
}

#endif
