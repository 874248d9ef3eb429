/*
 * Parses the public server list XML into PublicInfo records, and keeps the process-wide list and
 * its fetch time in function-local statics that every caller shares. The fetch time is first set
 * by a namespace-scope initializer when the program starts, and after that only setFetchTime
 * changes it.
 */
#include "ui/connect/PublicServerList.h"

#include "core/Timer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QXmlStreamReader>

namespace PublicServerList {

namespace {

std::uint64_t &storedFetchTime() {
	static std::uint64_t time = monotonicMicroseconds();
	return time;
}

// Start the clock when the program starts, not when the first browser opens.
[[maybe_unused]] const std::uint64_t startTime = storedFetchTime();

// A missing attribute gives an empty string, except country, which falls back to a translated
// "Unknown". A port that is not a number or is above 65535 becomes 0, and ca is true for any
// nonzero integer.
PublicInfo readEntry(const QXmlStreamAttributes &attributes) {
	PublicInfo info;
	info.name = attributes.value(QLatin1String("name")).toString();
	info.url = QUrl(attributes.value(QLatin1String("url")).toString(), QUrl::TolerantMode);
	info.hostname = attributes.value(QLatin1String("ip")).toString();
	info.country = attributes.hasAttribute(QLatin1String("country"))
	                   ? attributes.value(QLatin1String("country")).toString()
	                   : QCoreApplication::translate("ConnectDialog", "Unknown");
	info.countryCode = attributes.value(QLatin1String("country_code")).toString().toLower();
	info.continentCode = attributes.value(QLatin1String("continent_code")).toString().toLower();
	bool isNumber = false;
	const uint port = attributes.value(QLatin1String("port")).toUInt(&isNumber);
	info.port = isNumber && port <= 65535 ? static_cast< quint16 >(port) : 0;
	info.ca = attributes.value(QLatin1String("ca")).toInt() != 0;
	return info;
}

} // namespace

QList< PublicInfo > parse(const QByteArray &xml) {
	QList< PublicInfo > list;
	QXmlStreamReader reader(xml);
	// The first start element is the document element and is only entered. Each later start
	// element is a child of it, and skipCurrentElement steps over that child's contents so nested
	// elements are never counted. Reading stops after maximumEntries entries, at the document
	// element's end, or at the first parse error.
	if (!reader.readNextStartElement()) {
		return list;
	}
	while (reader.readNextStartElement() && list.size() < maximumEntries) {
		if (reader.name() == QLatin1String("server")) {
			list.append(readEntry(reader.attributes()));
		}
		reader.skipCurrentElement();
	}
	return list;
}

QList< PublicInfo > &entries() {
	static QList< PublicInfo > list;
	return list;
}

void clear() {
	entries().clear();
}

std::uint64_t fetchTime() {
	return storedFetchTime();
}

void setFetchTime(std::uint64_t time) {
	storedFetchTime() = time;
}

} // namespace PublicServerList
