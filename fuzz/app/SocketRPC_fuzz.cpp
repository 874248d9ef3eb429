// Remote-control requests as a peer may send them: the stream is cut into documents and each one
// is executed without a running client (no global state), which still parses every request.

#include "app/SocketRPC.h"

#include <QtCore/QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	static int argc = 1;
	static char name[] = "fuzz_socketrpc";
	static char *argv[] = {name, nullptr};
	static QCoreApplication application(argc, argv);

	SocketRPCRequestReader reader;
	for (std::size_t i = 0; i < size; ++i) {
		const auto result = reader.feed(static_cast< char >(data[i]));
		if (result == SocketRPCRequestReader::Result::Malformed) {
			break;
		}
		if (result == SocketRPCRequestReader::Result::Complete) {
			SocketRPCClient::processRequest(reader.takeDocument());
		}
	}
	return 0;
}
