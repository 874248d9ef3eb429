#include "ui/log/OutsideHtml.h"

#include "ui/log/HtmlEscape.h"

#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

/// How an element of the input is written out.
enum class Kind {
	Unwrap, ///< unknown: its content is written, the element is not
	Drop,   ///< its whole content is left out (scripts, style sheets, embedded objects)
	Keep,   ///< written with its allowed attributes
	Void,   ///< written with its allowed attributes, never has content
	Link,   ///< `a`: kept only with an allowed scheme or as a plain anchor
	Image,  ///< `img`: kept only as a raster data URL within the bounds
	Table,  ///< `table`: counts towards the table nesting
	TablePart,
};

/// How an attribute's value is checked.
enum class Value { Text, Integer, ImageSize, Length, Colour, Align, Direction, ClassList, Style, FontSize };

struct AttributeRule {
	const char *name;
	Value value;
};

struct ElementRule {
	Kind kind = Kind::Unwrap;
	std::vector< AttributeRule > attributes;
};

const QHash< QByteArray, ElementRule > &elementRules() {
	static const QHash< QByteArray, ElementRule > rules = [] {
		const std::vector< AttributeRule > common = {
		    {"class", Value::ClassList}, {"style", Value::Style}, {"align", Value::Align}, {"dir", Value::Direction}};
		const auto with = [&common](std::vector< AttributeRule > extra) {
			extra.insert(extra.end(), common.begin(), common.end());
			return extra;
		};
		QHash< QByteArray, ElementRule > table;
		for (const char *name :
		     {"b",    "strong", "i",   "em",  "u",      "s",          "strike", "del",     "ins",  "sub",
		      "sup",  "small",  "big", "tt",  "code",   "kbd",        "samp",   "var",     "cite", "dfn",
		      "nobr", "span",   "p",   "div", "center", "blockquote", "pre",    "address", "h1",   "h2",
		      "h3",   "h4",     "h5",  "h6",  "ul",     "li",         "dl",     "dt",      "dd"}) {
			table.insert(name, {Kind::Keep, common});
		}
		table.insert("ol", {Kind::Keep, with({{"type", Value::Text}, {"start", Value::Integer}})});
		table.insert("font",
		             {Kind::Keep, with({{"color", Value::Colour}, {"size", Value::FontSize}, {"face", Value::Text}})});
		table.insert("br", {Kind::Void, {}});
		table.insert("hr", {Kind::Void, with({{"width", Value::Length}})});
		table.insert("a", {Kind::Link, with({{"name", Value::Text}})});
		table.insert(
		    "img", {Kind::Image, {{"width", Value::ImageSize}, {"height", Value::ImageSize}, {"align", Value::Align}}});
		table.insert("table", {Kind::Table, with({{"border", Value::Integer},
		                                          {"cellspacing", Value::Integer},
		                                          {"cellpadding", Value::Integer},
		                                          {"width", Value::Length},
		                                          {"bgcolor", Value::Colour}})});
		for (const char *name : {"thead", "tbody", "tfoot", "tr"}) {
			table.insert(name, {Kind::TablePart, with({{"bgcolor", Value::Colour}, {"valign", Value::Align}})});
		}
		for (const char *name : {"td", "th"}) {
			table.insert(name, {Kind::TablePart, with({{"colspan", Value::Integer},
			                                           {"rowspan", Value::Integer},
			                                           {"width", Value::Length},
			                                           {"bgcolor", Value::Colour},
			                                           {"valign", Value::Align},
			                                           {"nowrap", Value::Text}})});
		}
		for (const char *name : {"head", "script", "style", "title", "object", "embed", "applet", "iframe", "frame",
		                         "frameset", "noframes", "svg", "math", "template", "textarea", "select", "noscript"}) {
			table.insert(name, {Kind::Drop, {}});
		}
		return table;
	}();
	return rules;
}

QString fromXml(const xmlChar *text) {
	return text ? QString::fromUtf8(reinterpret_cast< const char * >(text)) : QString();
}

struct XmlStringFree {
	void operator()(xmlChar *text) const { xmlFree(text); }
};

/// The value of an attribute, entity references resolved; a null string when it is absent.
QString property(xmlNode *node, const char *name) {
	if (!xmlHasProp(node, BAD_CAST name)) {
		return QString();
	}
	std::unique_ptr< xmlChar, XmlStringFree > raw(xmlGetProp(node, BAD_CAST name));
	const QString value = fromXml(raw.get());
	return value.isNull() ? QStringLiteral("") : value;
}

bool isIntegerWithin(const QString &text, int low, int high) {
	bool ok = false;
	const int value = text.trimmed().toInt(&ok);
	return ok && value >= low && value <= high;
}

bool onlyCharacters(const QString &text, const char *allowedPunctuation, int maxLength) {
	if (text.isEmpty() || text.size() > maxLength) {
		return false;
	}
	for (const QChar c : text) {
		if (c.unicode() < 128 && (c.isLetterOrNumber() || std::strchr(allowedPunctuation, c.toLatin1()))) {
			continue;
		}
		return false;
	}
	return true;
}

/// Every number in a style value stays below the bound (so no font or margin can be enormous).
bool numbersWithin(const QString &value, double bound) {
	QString number;
	const auto check = [&number, bound] {
		bool ok = true;
		const bool fits = number.isEmpty() || (number.toDouble(&ok) <= bound && ok);
		number.clear();
		return fits;
	};
	for (const QChar c : value) {
		if (c.isDigit() || c == QLatin1Char('.')) {
			number += c;
		} else if (!check()) {
			return false;
		}
	}
	return check();
}

/// The style declarations a text document shows without fetching anything and without unbounded
/// sizes; an empty string when none is left.
QString reducedStyle(const QString &style) {
	static const QStringList properties = {QStringLiteral("color"),
	                                       QStringLiteral("background-color"),
	                                       QStringLiteral("font-family"),
	                                       QStringLiteral("font-size"),
	                                       QStringLiteral("font-weight"),
	                                       QStringLiteral("font-style"),
	                                       QStringLiteral("text-decoration"),
	                                       QStringLiteral("text-align"),
	                                       QStringLiteral("vertical-align"),
	                                       QStringLiteral("white-space"),
	                                       QStringLiteral("margin-top"),
	                                       QStringLiteral("margin-bottom"),
	                                       QStringLiteral("margin-left"),
	                                       QStringLiteral("margin-right"),
	                                       QStringLiteral("text-indent"),
	                                       QStringLiteral("-qt-block-indent"),
	                                       QStringLiteral("-qt-paragraph-type"),
	                                       QStringLiteral("-qt-list-indent")};
	if (style.size() > 2048) {
		return QString();
	}
	QStringList kept;
	for (const QString &declaration : style.split(QLatin1Char(';'))) {
		const int colon = declaration.indexOf(QLatin1Char(':'));
		if (colon < 0) {
			continue;
		}
		const QString property = declaration.left(colon).trimmed().toLower();
		const QString value = declaration.mid(colon + 1).trimmed();
		if (!properties.contains(property) || !onlyCharacters(value, " #%.,'-_", 128)) {
			continue;
		}
		const double bound = property == QLatin1String("font-size") ? 96 : 1000;
		if (!numbersWithin(value, property.startsWith(QLatin1String("-qt-")) ? 16 : bound)) {
			continue;
		}
		kept << property + QLatin1Char(':') + value;
	}
	return kept.join(QLatin1Char(';'));
}

/// The attribute's value as it may be written, or a null string when it is dropped.
QString checkedValue(Value kind, const QString &value) {
	switch (kind) {
	case Value::Text:
		return value.size() <= 256 ? value : QString();
	case Value::Integer:
		return isIntegerWithin(value, 0, OutsideHtml::maxImageEdge) ? value.trimmed() : QString();
	case Value::ImageSize:
		// Shown sizes are judged by the laid-out area; the image itself is decoded at its own size.
		return isIntegerWithin(value, 0, 65535) ? value.trimmed() : QString();
	case Value::Length: {
		const QString trimmed = value.trimmed();
		if (trimmed.endsWith(QLatin1Char('%'))) {
			return isIntegerWithin(trimmed.chopped(1), 0, 100) ? trimmed : QString();
		}
		return isIntegerWithin(trimmed, 0, OutsideHtml::maxImageEdge) ? trimmed : QString();
	}
	case Value::Colour:
		return onlyCharacters(value.trimmed(), "#", 32) ? value.trimmed() : QString();
	case Value::Align: {
		const QString lower = value.trimmed().toLower();
		static const QStringList known = {
		    QStringLiteral("left"), QStringLiteral("right"),  QStringLiteral("center"), QStringLiteral("justify"),
		    QStringLiteral("top"),  QStringLiteral("middle"), QStringLiteral("bottom"), QStringLiteral("baseline")};
		return known.contains(lower) ? lower : QString();
	}
	case Value::Direction: {
		const QString lower = value.trimmed().toLower();
		return (lower == QLatin1String("ltr") || lower == QLatin1String("rtl")) ? lower : QString();
	}
	case Value::ClassList:
		return onlyCharacters(value, " -_", 128) ? value : QString();
	case Value::Style: {
		const QString style = reducedStyle(value);
		return style.isEmpty() ? QString() : style;
	}
	case Value::FontSize:
		return onlyCharacters(value.trimmed(), "+-", 2) && numbersWithin(value, 7) ? value.trimmed() : QString();
	}
	return QString();
}

struct XmlDocFree {
	void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
struct XmlContextFree {
	void operator()(htmlParserCtxt *context) const { htmlFreeParserCtxt(context); }
};

xmlNode *findBody(xmlNode *root) {
	for (xmlNode *node = root; node; node = node->next) {
		if (node->type != XML_ELEMENT_NODE) {
			continue;
		}
		if (xmlStrcasecmp(node->name, BAD_CAST "body") == 0) {
			return node;
		}
		if (xmlNode *inner = findBody(node->children)) {
			return inner;
		}
	}
	return nullptr;
}

/// The elements whose start tag the parser reads as the end of an open element of the same name
/// (a paragraph or list item in another), as libxml2 itself parses them.
const QSet< QByteArray > &closingItself() {
	static const QSet< QByteArray > names = [] {
		QSet< QByteArray > found;
		for (auto it = elementRules().constBegin(); it != elementRules().constEnd(); ++it) {
			const QByteArray twice = "<html><body><" + it.key() + "><" + it.key() + ">";
			std::unique_ptr< xmlDoc, XmlDocFree > doc(
			    htmlReadMemory(twice.constData(), twice.size(), nullptr, "UTF-8",
			                   HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NOIMPLIED));
			xmlNode *body = doc ? findBody(xmlDocGetRootElement(doc.get())) : nullptr;
			xmlNode *first = body ? body->children : nullptr;
			if (first && first->next) {
				found.insert(it.key());
			}
		}
		return found;
	}();
	return names;
}

/// Whether the parser, reading the start tag of opening while open is the innermost open element,
/// ends open first. Written there, the element would be read back elsewhere.
bool startCloses(const QByteArray &opening, const QByteArray &open) {
	if (opening == open) {
		return closingItself().contains(opening);
	}
	// Asked of an element without children, libxml2 answers for its start tag alone.
	xmlNode probe{};
	probe.type = XML_ELEMENT_NODE;
	probe.name = reinterpret_cast< const xmlChar * >(opening.constData());
	return htmlAutoCloseTag(nullptr, reinterpret_cast< const xmlChar * >(open.constData()), &probe) == 1;
}

/// Writes the canonical form of a parsed body. The walk holds its open elements on an explicit
/// stack, so no input depth reaches the machine's stack.
class Serializer {
public:
	explicit Serializer(const QStringList &allowedSchemes) : m_allowedSchemes(allowedSchemes) {}

	bool write(xmlNode *first);
	QString take() { return std::move(m_out); }

private:
	struct Open {
		xmlNode *node;
		QString closing;
		bool countsDepth;
		bool isTable;
		bool flattens;
		bool isLink;
	};

	/// Writes the node's opening (or its text); true when its children are to be written.
	bool enter(xmlNode *node, Open &open);
	/// Writes the element's closing and takes back what entering it counted.
	void leave(const Open &open);
	void writeAttributes(xmlNode *node, const ElementRule &rule);
	void writeImage(xmlNode *node, const ElementRule &rule);
	void writeText(const QString &text);
	bool allowedLink(const QString &href) const;
	/// Whether a table or table part of this name may be written in the innermost written element.
	bool fitsTable(const QByteArray &part) const;
	/// Whether the element's start tag, written here, would end the innermost written element when
	/// read again (an unwritten element in between kept them apart in the input).
	bool endsWritten(const QByteArray &name) const { return !m_written.empty() && startCloses(name, m_written.back()); }
	int textLength() const { return m_out.size() - m_imageCharacters - m_insertedBreaks; }

	const QStringList &m_allowedSchemes;
	QString m_out;
	int m_imageCharacters = 0;
	int m_insertedBreaks = 0;
	int m_depth = 0;
	int m_tableDepth = 0;
	int m_flattened = 0;
	/// Links written and still open.
	int m_links = 0;
	/// The names of the elements written and still open, innermost last.
	std::vector< QByteArray > m_written;
	int m_images = 0;
	qint64 m_imagePixels = 0;
	int m_run = 0;
};

bool Serializer::write(xmlNode *first) {
	std::vector< Open > stack;
	xmlNode *node = first;
	while (node) {
		Open open{node, QString(), false, false, false, false};
		if (enter(node, open) && node->children) {
			stack.push_back(std::move(open));
			node = node->children;
			continue;
		}
		leave(open);
		if (textLength() > OutsideHtml::maxTextLength) {
			return false;
		}
		// Leave every element whose last child this was.
		while (!node->next && !stack.empty()) {
			leave(stack.back());
			node = stack.back().node;
			stack.pop_back();
		}
		if (textLength() > OutsideHtml::maxTextLength) {
			return false;
		}
		node = node->next;
	}
	return textLength() <= OutsideHtml::maxTextLength;
}

void Serializer::leave(const Open &open) {
	m_out += open.closing;
	m_depth -= open.countsDepth ? 1 : 0;
	m_tableDepth -= open.isTable ? 1 : 0;
	m_flattened -= open.flattens ? 1 : 0;
	m_links -= open.isLink ? 1 : 0;
	if (!open.closing.isEmpty()) {
		m_written.pop_back();
	}
}

bool Serializer::enter(xmlNode *node, Open &open) {
	if (node->type == XML_TEXT_NODE) {
		writeText(fromXml(node->content));
		return false;
	}
	if (node->type != XML_ELEMENT_NODE) {
		// Comments, processing instructions and the like show nothing.
		return false;
	}
	const QByteArray name = QByteArray(reinterpret_cast< const char * >(node->name)).toLower();
	const auto found = elementRules().constFind(name);
	const ElementRule unknown;
	const ElementRule &rule = found == elementRules().constEnd() ? unknown : found.value();

	switch (rule.kind) {
	case Kind::Drop:
		return false;
	case Kind::Unwrap:
		return true;
	case Kind::Image:
		if (!m_flattened && !endsWritten(name)) {
			writeImage(node, rule);
		}
		return false;
	case Kind::Void:
		if (!m_flattened && m_depth < OutsideHtml::maxDepth && !endsWritten(name)) {
			m_out += QLatin1Char('<') + QString::fromLatin1(name);
			writeAttributes(node, rule);
			m_out += QLatin1String(" />");
		} else {
			// Flattened text keeps its words apart.
			m_out += QLatin1Char(' ');
		}
		m_run = 0;
		return false;
	case Kind::Link: {
		const QString href = property(node, "href");
		const bool hasHref = !href.isNull();
		if (hasHref && !allowedLink(href)) {
			// A link that may not stay loses its formatting together with the link.
			open.flattens = true;
			++m_flattened;
			return true;
		}
		// A link inside a link would end the outer one when read again: only its text stays.
		if (m_flattened || m_depth >= OutsideHtml::maxDepth || m_links > 0) {
			return true;
		}
		m_out += QLatin1String("<a");
		if (hasHref) {
			m_out += QLatin1String(" href=\"");
			appendHtmlEscaped(m_out, href);
			m_out += QLatin1Char('"');
		}
		writeAttributes(node, rule);
		m_out += QLatin1Char('>');
		open.closing = QStringLiteral("</a>");
		m_written.push_back(QByteArrayLiteral("a"));
		open.countsDepth = true;
		open.isLink = true;
		++m_links;
		++m_depth;
		return true;
	}
	case Kind::Table:
	case Kind::TablePart:
	case Kind::Keep:
		break;
	}

	if (rule.kind == Kind::Table) {
		open.isTable = true;
		++m_tableDepth;
	}
	// Table parts belong to the innermost written table; inside a flattened table they flatten too.
	const bool tableTooDeep =
	    (rule.kind == Kind::Table || rule.kind == Kind::TablePart) && m_tableDepth > OutsideHtml::maxTableDepth;
	// A row or cell is written only inside a written table or table part: elsewhere a reader
	// would rebuild it differently.
	const bool partOutsideTable = (rule.kind == Kind::TablePart || rule.kind == Kind::Table) && !fitsTable(name);
	if (m_flattened || m_depth >= OutsideHtml::maxDepth || tableTooDeep || partOutsideTable || endsWritten(name)) {
		return true;
	}
	const QString tag = QString::fromLatin1(name);
	m_out += QLatin1Char('<') + tag;
	writeAttributes(node, rule);
	m_out += QLatin1Char('>');
	open.closing = QLatin1String("</") + tag + QLatin1Char('>');
	m_written.push_back(name);
	open.countsDepth = true;
	++m_depth;
	m_run = 0;
	return true;
}

void Serializer::writeAttributes(xmlNode *node, const ElementRule &rule) {
	for (const AttributeRule &attribute : rule.attributes) {
		const QString given = property(node, attribute.name);
		const QString value = given.isNull() ? QString() : checkedValue(attribute.value, given);
		if (value.isNull()) {
			continue;
		}
		m_out += QLatin1Char(' ') + QLatin1String(attribute.name) + QLatin1String("=\"");
		appendHtmlEscaped(m_out, value);
		m_out += QLatin1Char('"');
	}
}

void Serializer::writeImage(xmlNode *node, const ElementRule &rule) {
	if (m_images >= OutsideHtml::maxImages || m_depth >= OutsideHtml::maxDepth) {
		return;
	}
	QByteArray bytes;
	if (!OutsideHtml::decodeDataUrl(property(node, "src"), bytes)) {
		return;
	}
	const OutsideHtml::ImageHeader header = OutsideHtml::inspectImage(bytes);
	if (header.format.isEmpty()) {
		return;
	}
	const qint64 pixels = qint64(header.size.width()) * header.size.height();
	if (m_imagePixels + pixels > OutsideHtml::maxImagePixels) {
		return;
	}
	++m_images;
	m_imagePixels += pixels;
	const QString data = QString::fromLatin1(bytes.toBase64());
	m_out += QLatin1String("<img src=\"data:image/") + QString::fromLatin1(header.format) + QLatin1String(";base64,");
	m_out += data;
	m_imageCharacters += data.size();
	m_out += QLatin1Char('"');
	writeAttributes(node, rule);
	m_out += QLatin1String(" />");
}

void Serializer::writeText(const QString &text) {
	// Nothing is written past the length bound: the text is refused then, however long the rest.
	const int room = std::max(0, OutsideHtml::maxTextLength - textLength() + 1);
	m_out.reserve(m_out.size() + std::min(int(text.size()), room) + 16);
	for (const QChar c : text) {
		if (textLength() > OutsideHtml::maxTextLength) {
			return;
		}
		const ushort u = c.unicode();
		if (u == 0x200B && m_run >= OutsideHtml::longestRun) {
			// Where this writer would insert one: a canonical text reduces to itself.
			++m_insertedBreaks;
			m_run = 0;
		} else if (u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == 0x200B) {
			m_run = 0;
		} else if (++m_run > OutsideHtml::longestRun && !c.isLowSurrogate()) {
			// Never between the two halves of a character.
			m_out += QChar(0x200B);
			++m_insertedBreaks;
			m_run = 1;
		}
		switch (u) {
		case '&':
			m_out += QLatin1String("&amp;");
			break;
		case '<':
			m_out += QLatin1String("&lt;");
			break;
		case '>':
			m_out += QLatin1String("&gt;");
			break;
		case 0xFFFC:
			// The object replacement character stands for images in a text document.
			m_out += QChar(QChar::ReplacementCharacter);
			break;
		default:
			m_out += c;
		}
	}
}

bool Serializer::fitsTable(const QByteArray &part) const {
	const QByteArray parent = m_written.empty() ? QByteArray() : m_written.back();
	if (part == "table") {
		// Not where a reader would end the link or the table part first.
		return parent != "a" && parent != "table" && parent != "tr" && parent != "tbody" && parent != "thead" &&
		       parent != "tfoot";
	}
	if (part == "tr") {
		return parent == "table" || parent == "tbody" || parent == "thead" || parent == "tfoot";
	}
	if (part == "td" || part == "th") {
		return parent == "tr";
	}
	return parent == "table";
}

bool Serializer::allowedLink(const QString &href) const {
	const QUrl url(href, QUrl::TolerantMode);
	return url.isValid() && m_allowedSchemes.contains(url.scheme());
}

} // namespace

OutsideHtml::Result OutsideHtml::reduce(const QString &html, const QStringList &allowedSchemes) {
	Result result;
	if (html.size() > maxInputLength) {
		return result;
	}
	if (html.trimmed().isEmpty()) {
		result.html = html.toHtmlEscaped();
		result.accepted = true;
		return result;
	}
	static const bool initialised = [] {
		xmlInitParser();
		return true;
	}();
	Q_UNUSED(initialised);
	// An explicit body keeps the parser from wrapping leading text in a paragraph of its own.
	const QByteArray utf8 = QByteArrayLiteral("<html><body>") + html.toUtf8();
	std::unique_ptr< htmlParserCtxt, XmlContextFree > context(htmlNewParserCtxt());
	if (!context) {
		return result;
	}
	const int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC;
	std::unique_ptr< xmlDoc, XmlDocFree > doc(
	    htmlCtxtReadMemory(context.get(), utf8.constData(), utf8.size(), nullptr, "UTF-8", options));
	// The parser stops (and disables its callbacks) at its nesting limit or when memory runs out:
	// such a text is refused rather than shown cut.
	if (!doc || context->disableSAX) {
		return result;
	}
	xmlNode *body = findBody(xmlDocGetRootElement(doc.get()));
	Serializer serializer(allowedSchemes);
	if (body && !serializer.write(body->children)) {
		return result;
	}
	result.html = serializer.take();
	result.accepted = true;
	return result;
}

OutsideHtml::ImageHeader OutsideHtml::inspectImage(const QByteArray &bytes) {
	// The format is told by its signature, and only the matching reader looks at the bytes.
	QByteArray format;
	if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
		format = "png";
	} else if (bytes.startsWith("\xff\xd8\xff")) {
		format = "jpeg";
	} else if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) {
		format = "gif";
	} else if (bytes.startsWith("BM")) {
		format = "bmp";
	} else {
		return {};
	}
	QBuffer buffer;
	buffer.setData(bytes);
	buffer.open(QIODevice::ReadOnly);
	QImageReader reader(&buffer, format);
	reader.setDecideFormatFromContent(false);
	const QSize size = reader.size();
	if (!reader.canRead() || !size.isValid() || size.isEmpty() || size.width() > maxImageEdge ||
	    size.height() > maxImageEdge) {
		return {};
	}
	return {format, size};
}

bool OutsideHtml::decodeDataUrl(const QString &url, QByteArray &bytes) {
	if (!url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
		return false;
	}
	const int comma = url.indexOf(QLatin1Char(','));
	if (comma < 0) {
		return false;
	}
	const QString header = url.mid(5, comma - 5).trimmed();
	const QByteArray body = QByteArray::fromPercentEncoding(url.mid(comma + 1).toLatin1());
	// The lenient decoder skips line breaks and other characters outside the alphabet.
	bytes = header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive) ? QByteArray::fromBase64(body) : body;
	return true;
}
