// What the server browser reads from outside: the public server list's XML reply and a dropped or
// pasted server link. Parsing must never fail in any other way than giving fewer entries, and keep
// the entry bound; a link that gives an entry gives one with a host.

#include "settings/GlobalState.h"
#include "ui/connect/PublicServerList.h"
#include "ui/connect/ServerItem.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	static int argc = 1;
	static char name[] = "fuzz_server_list";
	static char *argv[] = {name, nullptr};
	static QCoreApplication application(argc, argv);
	static GlobalState state;
	g_globalState = &state;
	// A saved user name: links without one take it instead of asking.
	state.settings.username = QStringLiteral("fuzz");

	const QByteArray bytes(reinterpret_cast< const char * >(data), static_cast< int >(size));
	if (PublicServerList::parse(bytes).size() > PublicServerList::maximumEntries) {
		std::abort();
	}

	QMimeData link;
	link.setText(QString::fromUtf8(bytes));
	const std::unique_ptr< ServerItem > entry(ServerItem::fromMimeData(&link, true, true));
	if (entry && entry->hostname.isEmpty()) {
		std::abort();
	}
	return 0;
}
