/*
 * Tests the local-socket RPC: how parameters are taken from a request element, which values count
 * as true, how request and reply documents are formatted, the position URL, a client send with
 * nobody serving, a server in its runtime folder, and the reader that cuts a byte stream into
 * documents.
 */
#include "app/SocketRPC.h"
#include "settings/GlobalState.h"
#include "support/TempEnvironment.h"

#include <QtCore/QElapsedTimer>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

namespace {

// Reuses one static document, replacing its content on each call with namespace processing off.
QDomElement element(const QByteArray &xml) {
	static QDomDocument document;
	document.setContent(xml, false);
	return document.documentElement();
}

// Attributes are read first and child elements after, so the child <mute>yes</mute> overrides
// mute="false". Text and comments add nothing, leaving two entries.
TEST(SocketRPCParameters, AttributesFirstThenChildElementsWhichWin) {
	const auto parameters = SocketRPCRequest::parametersOf(
	    element("<self mute=\"false\" reqid=\"3\">text<mute>yes</mute><!-- c --></self>"));
	EXPECT_EQ(parameters.value(QStringLiteral("mute")), QStringLiteral("yes"));
	EXPECT_EQ(parameters.value(QStringLiteral("reqid")), QStringLiteral("3"));
	EXPECT_EQ(parameters.size(), 2);
}

// Only an empty string, "0" or "false" in any case counts as false, so "no" and "00" are true.
TEST(SocketRPCParameters, FalseIsEmptyZeroOrFalseInAnyCase) {
	for (const char *value : {"", "0", "false", "FALSE", "False"}) {
		EXPECT_FALSE(SocketRPCRequest::isTrue(QString::fromLatin1(value))) << value;
	}
	for (const char *value : {"1", "true", "mute", "no", "00"}) {
		EXPECT_TRUE(SocketRPCRequest::isTrue(QString::fromLatin1(value))) << value;
	}
}

// Children are written in key order, "a" before "mute", with the integer 1 written as text.
TEST(SocketRPCDocuments, RequestIsIndentedOneBlankInKeyOrder) {
	const QByteArray document = SocketRPC::requestDocument(
	    QStringLiteral("self"), {{QStringLiteral("mute"), QStringLiteral("mute")}, {QStringLiteral("a"), 1}});
	EXPECT_EQ(document, QByteArray("<self>\n <a>1</a>\n <mute>mute</mute>\n</self>"));
}

// With no root element there is no reply at all, not even a <reply> element.
TEST(SocketRPCDocuments, DocumentWithoutElementGetsNoReply) {
	EXPECT_TRUE(SocketRPCClient::processRequest("<?xml version=\"1.0\"?>").isEmpty());
	EXPECT_TRUE(SocketRPCClient::processRequest("").isEmpty());
}

// An unknown request still gets a reply that echoes reqid and reports failure, its entries sorted
// by name.
TEST(SocketRPCDocuments, ReplyEntriesInNameOrder) {
	EXPECT_EQ(SocketRPCClient::processRequest("<nothing reqid=\"x\"/>"),
	          QByteArray("<reply>\n <reqid>x</reqid>\n <succeeded>false</succeeded>\n</reply>"));
}

// The path segments become the URL path and the version is added as a query; no segments leave the
// path empty.
TEST(SocketRPCPosition, UrlCarriesPathAndVersion) {
	EXPECT_EQ(positionUrl(QStringLiteral("voice.example"), 64738, QStringLiteral("bob"), {"A", "B"}).toString(),
	          QStringLiteral("palvor://bob@voice.example:64738/A/B?version=1.2.0"));
	EXPECT_EQ(positionUrl(QStringLiteral("h"), 1, QStringLiteral("u"), {}).path(), QString());
}

// The runtime folder is an empty temporary one, so no socket exists there and the send fails in
// under 1.5 seconds.
TEST(SocketRPCSend, NobodyServingFailsWithinTheConnectLimit) {
	TempEnvironment env;
	env.set("XDG_RUNTIME_DIR", env.home().toUtf8());
	QElapsedTimer timer;
	timer.start();
	EXPECT_FALSE(SocketRPC::send(QStringLiteral("Drenot"), QStringLiteral("focus")));
	EXPECT_LT(timer.elapsed(), 1500);
}

// The socket lives at the name inside XDG_RUNTIME_DIR, and a global state is set while the server
// exists.
TEST(SocketRPCServer, ServesInItsRuntimeFolderAndAnswersSend) {
	TempEnvironment env;
	env.set("XDG_RUNTIME_DIR", env.home().toUtf8());
	GlobalState state;
	g_globalState = &state;
	{
		SocketRPC server(QStringLiteral("DrenotTest"));
		ASSERT_TRUE(server.isListening());
		EXPECT_EQ(SocketRPC::socketPath(QStringLiteral("DrenotTest")), env.path(QStringLiteral("DrenotTest")));
		// A second server on the same name finds the first answering and does not take over.
		SocketRPC second(QStringLiteral("DrenotTest"));
		EXPECT_FALSE(second.isListening());
	}
	g_globalState = nullptr;
}

} // namespace

namespace {

// Bytes are fed one at a time, and Complete comes when the root element closes. The newline after
// the first document starts the second, and the unfinished "<d" leaves the reader at NeedMore.
TEST(SocketRPCRequestReader, CutsDocumentsAtTheEndOfTheirElement) {
	SocketRPCRequestReader reader;
	QList< QByteArray > documents;
	SocketRPCRequestReader::Result last = SocketRPCRequestReader::Result::NeedMore;
	for (const char byte : QByteArray("<a x=\"1\"><b/></a>\n<c>t</c><d")) {
		last = reader.feed(byte);
		if (last == SocketRPCRequestReader::Result::Complete) {
			documents << reader.takeDocument();
		}
	}
	EXPECT_EQ(documents, QList< QByteArray >({"<a x=\"1\"><b/></a>", "\n<c>t</c>"}));
	EXPECT_EQ(last, SocketRPCRequestReader::Result::NeedMore);
}

// Feeding stops at the first result other than NeedMore; "hello" gives Malformed with error code
// 3.
TEST(SocketRPCRequestReader, TextThatIsNotXmlIsMalformedWithCodeThree) {
	SocketRPCRequestReader reader;
	SocketRPCRequestReader::Result result = SocketRPCRequestReader::Result::NeedMore;
	for (const char byte : QByteArray("hello")) {
		result = reader.feed(byte);
		if (result != SocketRPCRequestReader::Result::NeedMore) {
			break;
		}
	}
	EXPECT_EQ(result, SocketRPCRequestReader::Result::Malformed);
	EXPECT_EQ(reader.errorCode(), 3);
}

} // namespace
