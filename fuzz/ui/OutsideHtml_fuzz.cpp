// Rich text as another user or the server may send it: read as UTF-8 (as the connection does) and
// reduced to canonical HTML. An accepted text must keep the length bound once its image data and
// inserted break opportunities are set aside, reducing it again must give a fixed point, and
// it must name nothing to fetch but inline images and links of the allowed schemes.

#include "ui/log/OutsideHtml.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds) {
	if (!holds) {
		std::abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	static int argc = 1;
	static char name[] = "fuzz_outside_html";
	static char *argv[] = {name, nullptr};
	static QCoreApplication application(argc, argv);
	static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("clientid")};
	// Text cannot hold a "<" unescaped: every "<" opens a tag.
	static const QRegularExpression reference(QStringLiteral("<(?:img|a)\\b[^<>]*?\\b(src|href)=\"([^\"]*)\""));
	static const QRegularExpression imageData(QStringLiteral("(<img\\b[^<>]*?)\\bsrc=\"data:[^\"]*\""));

	const QString html = QString::fromUtf8(reinterpret_cast< const char * >(data), static_cast< int >(size));
	const OutsideHtml::Result reduced = OutsideHtml::reduce(html, schemes);
	if (!reduced.accepted) {
		check(reduced.html.isEmpty());
		return 0;
	}

	QString text = reduced.html;
	text.replace(imageData, QStringLiteral("\\1"));
	text.remove(QChar(0x200B));
	check(text.size() <= OutsideHtml::maxTextLength);

	for (auto it = reference.globalMatch(reduced.html); it.hasNext();) {
		const QRegularExpressionMatch match = it.next();
		const QString target = match.captured(2);
		if (match.captured(1) == QLatin1String("src")) {
			check(target.startsWith(QLatin1String("data:image/")));
		} else {
			check(schemes.contains(QUrl(target, QUrl::TolerantMode).scheme()));
		}
	}

	const OutsideHtml::Result again = OutsideHtml::reduce(reduced.html, schemes);
	check(again.accepted && again.html == reduced.html);
	return 0;
}
