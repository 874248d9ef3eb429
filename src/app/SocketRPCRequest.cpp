/*
 * Cuts incoming bytes into XML documents, turns each document into a request name with parameters,
 * and writes the element documents used for requests and replies. feed() appends every byte to a
 * raw copy and to a stream reader while counting open elements; after it reports Complete,
 * takeDocument() must hand over those bytes and reset the reader before the next document starts,
 * and parse() reads the handed-over bytes with a DOM parser.
 */
#include "app/SocketRPCRequest.h"

#include <QtCore/QXmlStreamWriter>
#include <QtXml/QDomDocument>

// Drains every token the new byte makes available; depth counts open elements, so for
// "<a><b/></a>" it goes 1, 2, 1, 0 and the last ">" returns Complete, leaving later bytes unfed.
SocketRPCRequestReader::Result SocketRPCRequestReader::feed(char byte) {
	m_document.append(byte);
	m_reader.addData(QByteArray(1, byte));
	while (true) {
		const QXmlStreamReader::TokenType token = m_reader.readNext();
		if (m_reader.hasError()) {
			if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
				return Result::NeedMore;
			}
			m_errorCode = static_cast< int >(m_reader.error());
			return Result::Malformed;
		}
		if (token == QXmlStreamReader::StartElement) {
			++m_depth;
		} else if (token == QXmlStreamReader::EndElement && --m_depth == 0) {
			return Result::Complete;
		}
	}
}

QByteArray SocketRPCRequestReader::takeDocument() {
	QByteArray document;
	document.swap(m_document);
	// Without clear() the reader would still hold the finished document, so the next one would not
	// start fresh.
	m_reader.clear();
	m_depth = 0;
	return document;
}

std::optional< SocketRPCRequest > SocketRPCRequest::parse(const QByteArray &document) {
	QDomDocument dom;
	dom.setContent(document, false);
	const QDomElement request = dom.firstChildElement();
	if (request.isNull()) {
		return std::nullopt;
	}
	return SocketRPCRequest{request.tagName(), parametersOf(request)};
}

// Insert replaces, so for <mute state="1"><state>0</state></mute> the result is state = "0".
QMap< QString, QString > SocketRPCRequest::parametersOf(const QDomElement &request) {
	QMap< QString, QString > parameters;
	const QDomNamedNodeMap attributes = request.attributes();
	for (int i = 0; i < attributes.count(); ++i) {
		const QDomAttr attribute = attributes.item(i).toAttr();
		parameters.insert(attribute.name(), attribute.value());
	}
	for (QDomElement child = request.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
		parameters.insert(child.tagName(), child.text());
	}
	return parameters;
}

bool SocketRPCRequest::isTrue(const QString &value) {
	return !(value.isEmpty() || value == QLatin1String("0") ||
	         value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

QByteArray socketRPCElementDocument(const QString &name, const QMap< QString, QString > &children) {
	QByteArray bytes;
	QXmlStreamWriter writer(&bytes);
	writer.setAutoFormatting(true);
	writer.setAutoFormattingIndent(1);
	writer.writeStartElement(name);
	for (auto it = children.cbegin(); it != children.cend(); ++it) {
		writer.writeTextElement(it.key(), it.value());
	}
	writer.writeEndElement();
	// Automatic formatting starts the first element on a line of its own.
	if (bytes.startsWith('\n')) {
		bytes.remove(0, 1);
	}
	return bytes;
}
