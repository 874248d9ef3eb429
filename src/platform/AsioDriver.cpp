/*
 * Supplies the two COM entry points the ASIO driver code uses, backed by a process-wide table of
 * driver factories keyed by class id. Registration, removal and lookup all hold the table's mutex.
 * CLSIDFromString turns the braced text form of a class id into a GUID for that lookup.
 */
#include "platform/AsioDriver.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

struct ClassTable {
	std::mutex lock;
	std::map< GUID, AsioDriverClasses::Factory > factories;
};

ClassTable &classTable() {
	static ClassTable table;
	return table;
}

int hexValue(QChar c) {
	const ushort u = c.unicode();
	if (u >= '0' && u <= '9') {
		return u - '0';
	}
	if (u >= 'a' && u <= 'f') {
		return u - 'a' + 10;
	}
	if (u >= 'A' && u <= 'F') {
		return u - 'A' + 10;
	}
	return -1;
}

/// Reads count hexadecimal digits of text from pos; false on a character that is none.
bool readHex(const QString &text, int pos, int count, std::uint64_t *value) {
	std::uint64_t v = 0;
	for (int i = 0; i < count; ++i) {
		const int digit = hexValue(text.at(pos + i));
		if (digit < 0) {
			return false;
		}
		v = (v << 4) | static_cast< std::uint64_t >(digit);
	}
	*value = v;
	return true;
}

} // namespace

HRESULT CLSIDFromString(const QString &text, CLSID *clsid) {
	if (!clsid) {
		return E_POINTER;
	}
	// Zeroed first, so every failing return leaves an all-zero id.
	std::memset(clsid, 0, sizeof(*clsid));
	// {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}
	if (text.size() != 38 || text.at(0) != QLatin1Char('{') || text.at(37) != QLatin1Char('}') ||
	    text.at(9) != QLatin1Char('-') || text.at(14) != QLatin1Char('-') || text.at(19) != QLatin1Char('-') ||
	    text.at(24) != QLatin1Char('-')) {
		return CO_E_CLASSSTRING;
	}
	// Parsed into a local and copied out only at the end, so a failure part way through leaves
	// *clsid zeroed.
	CLSID parsed{};
	std::uint64_t v = 0;
	if (!readHex(text, 1, 8, &v)) {
		return CO_E_CLASSSTRING;
	}
	parsed.Data1 = static_cast< std::uint32_t >(v);
	if (!readHex(text, 10, 4, &v)) {
		return CO_E_CLASSSTRING;
	}
	parsed.Data2 = static_cast< std::uint16_t >(v);
	if (!readHex(text, 15, 4, &v)) {
		return CO_E_CLASSSTRING;
	}
	parsed.Data3 = static_cast< std::uint16_t >(v);
	// Positions of the eight Data4 byte pairs, skipping the dash at 24. Example:
	// {00000001-0002-0003-0405-060708090A0B} gives Data1 1, Data2 2, Data3 3 and Data4 04 05 06 07
	// 08 09 0A 0B.
	static const int bytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
	for (int i = 0; i < 8; ++i) {
		if (!readHex(text, bytePositions[i], 2, &v)) {
			return CO_E_CLASSSTRING;
		}
		parsed.Data4[i] = static_cast< std::uint8_t >(v);
	}
	*clsid = parsed;
	return NOERROR;
}

HRESULT CoCreateInstance(const CLSID &clsid, void *outer, unsigned long context, const IID &riid, void **object) {
	Q_UNUSED(outer);
	Q_UNUSED(context);
	if (!object) {
		return E_POINTER;
	}
	*object = nullptr;
	// Driver class ids double as their interface ids, so any other interface is refused.
	if (riid != clsid) {
		return REGDB_E_CLASSNOTREG;
	}
	AsioDriverClasses::Factory factory;
	{
		ClassTable &table = classTable();
		std::lock_guard< std::mutex > locker(table.lock);
		const auto it = table.factories.find(clsid);
		if (it == table.factories.end()) {
			return REGDB_E_CLASSNOTREG;
		}
		// The factory is copied out and called after the lock is released, so a factory may
		// register or unregister classes without deadlocking on the non-recursive mutex.
		factory = it->second;
	}
	// An empty factory or a null result counts as an unregistered class.
	IASIO *driver = factory ? factory() : nullptr;
	if (!driver) {
		return REGDB_E_CLASSNOTREG;
	}
	*object = driver;
	return S_OK;
}

namespace AsioDriverClasses {

void registerClass(const CLSID &clsid, Factory factory) {
	ClassTable &table = classTable();
	std::lock_guard< std::mutex > locker(table.lock);
	// Assignment replaces any factory already entered for the id.
	table.factories[clsid] = std::move(factory);
}

void unregisterClass(const CLSID &clsid) {
	ClassTable &table = classTable();
	std::lock_guard< std::mutex > locker(table.lock);
	table.factories.erase(clsid);
}

} // namespace AsioDriverClasses
