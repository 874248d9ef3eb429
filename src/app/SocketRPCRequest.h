#ifndef DRENOT_APP_SOCKETRPCREQUEST_H_
#define DRENOT_APP_SOCKETRPCREQUEST_H_

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QXmlStreamReader>

#include <optional>

class QDomElement;

/// Cuts a byte stream into XML documents: bytes are fed one at a time, and a document is complete
/// when its document element closes, so a following request in the same chunk stays for the next.
class SocketRPCRequestReader {
public:
	enum class Result { NeedMore, Complete, Malformed };

	Result feed(char byte);
	/// The complete document's bytes; the reader starts collecting the next one.
	QByteArray takeDocument();
	/// The reader's error code after Malformed (3 for text that is not well-formed).
	int errorCode() const { return m_errorCode; }

private:
	QXmlStreamReader m_reader;
	QByteArray m_document;
	int m_depth = 0;
	int m_errorCode = 0;
};

/// One remote-control request as read from its document, before anything is carried out: the
/// document element's name and its parameters.
struct SocketRPCRequest {
	QString name;
	QMap< QString, QString > parameters;

	/// The request of a document; none when the document holds no element.
	static std::optional< SocketRPCRequest > parse(const QByteArray &document);

	/// The parameters of a request element: its attributes, then its child elements with their
	/// text; a child element replaces an attribute of the same name.
	static QMap< QString, QString > parametersOf(const QDomElement &request);

	/// False for an empty text, "0" and "false" in any letter case; true otherwise.
	static bool isTrue(const QString &value);
};

/// A document element with one child element per entry in key order, indented one blank per level:
/// the form of both the requests and the replies.
QByteArray socketRPCElementDocument(const QString &name, const QMap< QString, QString > &children);

#endif
