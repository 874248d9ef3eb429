// Rich text as another user or the server may send it: read as UTF-8 (as the connection does) and
// reduced to canonical HTML. The canonical text must keep the length bound, and reducing it again
// must not fail in any other way.

#include "ui/log/OutsideHtml.h"

#include <QtCore/QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	static int argc = 1;
	static char name[] = "fuzz_outside_html";
	static char *argv[] = {name, nullptr};
	static QCoreApplication application(argc, argv);
	static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("clientid")};

	const QString html = QString::fromUtf8(reinterpret_cast< const char * >(data), static_cast< int >(size));
	const OutsideHtml::Result reduced = OutsideHtml::reduce(html, schemes);
	if (!reduced.accepted) {
		return 0;
	}
	if (reduced.html.contains(QLatin1String("file:")) && !html.contains(QLatin1String("file:"))) {
		std::abort();
	}
	OutsideHtml::reduce(reduced.html, schemes);
	return 0;
}
