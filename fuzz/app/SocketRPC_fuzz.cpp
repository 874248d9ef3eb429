// Remote-control requests as a peer may send them: the stream is cut into documents, each one is
// read into a request, and the reply form is written from its parameters. Carrying a request out
// needs a running client; what a peer controls is the reading.

#include "app/SocketRPCRequest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QUrl>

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
		if (result != SocketRPCRequestReader::Result::Complete) {
			continue;
		}
		const auto request = SocketRPCRequest::parse(reader.takeDocument());
		if (!request) {
			continue;
		}
		// What the handlers read of the parameters: their truth and the link a "url" request opens.
		for (const QString &value : request->parameters) {
			SocketRPCRequest::isTrue(value);
		}
		QUrl(request->parameters.value(QStringLiteral("href"))).isValid();
		socketRPCElementDocument(QStringLiteral("reply"), request->parameters);
	}
	return 0;
}
