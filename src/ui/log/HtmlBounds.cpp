/*
 * Measures HTML from outside without building a document. depth replays the tags on a stack of
 * open element names, with skipTag reading each tag and closeImplied popping elements that
 * browsers close implicitly. textLength takes the inline "data:" attribute values out of the
 * length. longestRun counts the non-space characters outside tags. accepts checks depth and
 * textLength against the limits in HtmlBounds; the functions share no state.
 */
#include "ui/log/HtmlBounds.h"

#include <QtCore/QStringList>
#include <QtCore/QVector>

namespace {

// "!doctype" is listed because isNameChar keeps the "!" in a declaration's name; this way a
// declaration never counts as an open element.
bool isVoidElement(const QString &name) {
	static const QStringList voids = {
	    QStringLiteral("area"),  QStringLiteral("base"), QStringLiteral("br"),       QStringLiteral("col"),
	    QStringLiteral("embed"), QStringLiteral("hr"),   QStringLiteral("img"),      QStringLiteral("input"),
	    QStringLiteral("link"),  QStringLiteral("meta"), QStringLiteral("param"),    QStringLiteral("source"),
	    QStringLiteral("track"), QStringLiteral("wbr"),  QStringLiteral("!doctype"),
	};
	return voids.contains(name);
}

bool isNameChar(QChar c) {
	return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(':') ||
	       c == QLatin1Char('!');
}

/// Closes what opening `name` implicitly closes, the way browsers and Qt's importer do for the
/// elements that are commonly left open.
void closeImplied(QVector< QString > &open, const QString &name) {
	// Only the innermost open element is checked, so each rule closes at most one level of the
	// stack.
	auto topIs = [&open](std::initializer_list< const char * > names) {
		if (open.isEmpty()) {
			return false;
		}
		for (const char *candidate : names) {
			if (open.last() == QLatin1String(candidate)) {
				return true;
			}
		}
		return false;
	};
	if (name == QLatin1String("p") || name == QLatin1String("li") || name == QLatin1String("dt") ||
	    name == QLatin1String("dd") || name == QLatin1String("option")) {
		// For example, with open = [ul, li, p] a new li pops p and then li, leaving [ul] before li
		// is pushed.
		if (topIs({"p"})) {
			open.removeLast();
		}
		// A new p closes a paragraph but never a list item; only li, dt, dd and option close those
		// four.
		if (name != QLatin1String("p") && topIs({"li", "dt", "dd", "option"})) {
			open.removeLast();
		}
	} else if (name == QLatin1String("td") || name == QLatin1String("th")) {
		if (topIs({"p"})) {
			open.removeLast();
		}
		if (topIs({"td", "th"})) {
			open.removeLast();
		}
	} else if (name == QLatin1String("tr")) {
		if (topIs({"p"})) {
			open.removeLast();
		}
		if (topIs({"td", "th"})) {
			open.removeLast();
		}
		if (topIs({"tr"})) {
			open.removeLast();
		}
	}
}

/// Scans one tag starting at `<`; returns the index after it (or the end of the text).
int skipTag(const QString &html, int at, QString &name, bool &closing, bool &selfClosed) {
	const int length = html.size();
	int i = at + 1;
	closing = i < length && html.at(i) == QLatin1Char('/');
	if (closing) {
		++i;
	}
	const int nameStart = i;
	// The name stops at the first character isNameChar refuses, so "<br/>" gives "br", and the
	// loop below finds the "/" before ">".
	while (i < length && isNameChar(html.at(i))) {
		++i;
	}
	name = html.mid(nameStart, i - nameStart).toLower();
	QChar quote;
	selfClosed = false;
	for (; i < length; ++i) {
		const QChar c = html.at(i);
		// Quotes are tracked so that a ">" inside an attribute value does not end the tag; an
		// unclosed quote runs to the end of the text.
		if (!quote.isNull()) {
			if (c == quote) {
				quote = QChar();
			}
		} else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
			quote = c;
		} else if (c == QLatin1Char('>')) {
			selfClosed = i > at && html.at(i - 1) == QLatin1Char('/');
			return i + 1;
		}
	}
	return length;
}

} // namespace

int HtmlBounds::depth(const QString &html) {
	QVector< QString > open;
	int deepest = 0;
	const int length = html.size();
	for (int i = 0; i < length;) {
		// A "<" not followed by a letter, "/" or "!" is plain text, as in "a < b", and is stepped
		// over.
		if (html.at(i) != QLatin1Char('<') || i + 1 >= length ||
		    !(html.at(i + 1).isLetter() || html.at(i + 1) == QLatin1Char('/') || html.at(i + 1) == QLatin1Char('!'))) {
			++i;
			continue;
		}
		if (html.midRef(i, 4) == QLatin1String("<!--")) {
			const int end = html.indexOf(QLatin1String("-->"), i + 4);
			// An unterminated comment swallows the rest of the text.
			i = end < 0 ? length : end + 3;
			continue;
		}
		QString name;
		bool closing = false;
		bool selfClosed = false;
		i = skipTag(html, i, name, closing, selfClosed);
		// A tag without a name, such as "</ >", neither opens nor closes anything.
		if (name.isEmpty()) {
			continue;
		}
		if (closing) {
			// An end tag closes the nearest open element of its name and everything opened after
			// it; an end tag with no open match changes nothing.
			const int index = open.lastIndexOf(name);
			if (index >= 0) {
				open.resize(index);
			}
			continue;
		}
		if (selfClosed || isVoidElement(name)) {
			continue;
		}
		closeImplied(open, name);
		open.append(name);
		// For example, "<table><tr><td>x" leaves [table, tr, td], so the depth is 3.
		deepest = qMax(deepest, open.size());
	}
	return deepest;
}

int HtmlBounds::textLength(const QString &html) {
	int setAside = 0;
	int from = 0;
	while (true) {
		const int data = html.indexOf(QLatin1String("data:"), from, Qt::CaseInsensitive);
		if (data < 0) {
			break;
		}
		// Only an attribute value that starts with "data:" is set aside.
		int start = data;
		// Stepping back over white space finds what precedes the value, so both src="data:x" and
		// src= data:x are recognised.
		while (start > 0 && html.at(start - 1).isSpace()) {
			--start;
		}
		const QChar before = start > 0 ? html.at(start - 1) : QChar();
		int end = data;
		if (before == QLatin1Char('"') || before == QLatin1Char('\'')) {
			// A quoted value ends at its closing quote, so src="data:abc" sets aside the 8
			// characters of data:abc.
			end = html.indexOf(before, data);
			if (end < 0) {
				end = html.size();
			}
		} else if (before == QLatin1Char('=')) {
			while (end < html.size() && !html.at(end).isSpace() && html.at(end) != QLatin1Char('>')) {
				++end;
			}
		} else {
			// Any other "data:" is ordinary text and counts in full; the search resumes after it.
			end = data + 5;
			from = end;
			continue;
		}
		setAside += end - data;
		from = end;
	}
	return html.size() - setAside;
}

int HtmlBounds::longestRun(const QString &html) {
	int longest = 0;
	int run = 0;
	bool inTag = false;
	QChar quote;
	for (int i = 0; i < html.size(); ++i) {
		const QChar c = html.at(i);
		// Inside a tag the run is neither reset nor extended, so "ab<b>cd" gives a run of 4.
		if (inTag) {
			if (!quote.isNull()) {
				if (c == quote) {
					quote = QChar();
				}
			} else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
				quote = c;
			} else if (c == QLatin1Char('>')) {
				inTag = false;
			}
		} else if (c == QLatin1Char('<') && i + 1 < html.size() &&
		           (html.at(i + 1).isLetter() || html.at(i + 1) == QLatin1Char('/') ||
		            html.at(i + 1) == QLatin1Char('!'))) {
			inTag = true;
		} else if (c.isSpace()) {
			run = 0;
		} else {
			longest = qMax(longest, ++run);
		}
	}
	return longest;
}

bool HtmlBounds::accepts(const QString &html) {
	// longestRun is not part of acceptance.
	return textLength(html) <= maxTextLength && depth(html) <= maxDepth;
}
