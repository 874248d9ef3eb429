/*
 * Converts chat text to HTML in one left-to-right pass: at each position the rules are tried in a
 * fixed order, the first that matches writes its HTML and moves the position past what it
 * consumed, and otherwise one character is escaped. Rules search ahead with NextFinder objects
 * held in the shared MarkdownPass, which cache their last answer so repeated searches stay linear.
 * Line breaks are rewritten only after the pass, with code-block breaks hidden behind a marker
 * until then.
 */
#include "ui/log/Markdown.h"

#include "ui/log/HtmlEscape.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QTextDocument>

#include <memory>

namespace {

/// Stands in for a line break inside a code block until single line breaks have been removed.
const QLatin1String kCodeBlockLineBreak("%<\\!!linebreak!!//>@");

/// Finds the next character of a kind at or after a position. The converter asks with positions
/// that almost always grow, so each character is looked at about once over a whole conversion.
class NextFinder {
public:
	NextFinder(const QString &text, bool (*matches)(QChar)) : m_text(text), m_matches(matches) {}

	/// Index of the first matching character at or after `position`, or the text's length.
	int from(int position) {
		// A query before the previous one scans only the gap up to it. A match there becomes the
		// answer; with none, the cached answer is still the first match at or after the new
		// position. Bold asks from o + 2 and italic then from o + 1, so this case does occur.
		if (position < m_from) {
			for (int i = position; i < m_from; ++i) {
				if (m_matches(m_text.at(i))) {
					m_from = position;
					m_at = i;
					return i;
				}
			}
			m_from = position;
			return m_at;
		}
		// Between the previous query and its cached answer nothing matches, so that answer holds.
		if (position <= m_at) {
			return m_at;
		}
		// Scans forward from the new position; reaching the end returns the text's length.
		int i = position;
		while (i < m_text.size() && !m_matches(m_text.at(i))) {
			++i;
		}
		m_from = position;
		m_at = i;
		return i;
	}

private:
	const QString &m_text;
	bool (*m_matches)(QChar);
	// Position of the last query and its answer; the starting -1 is below any real position, so
	// the first query always scans.
	int m_from = 0;
	int m_at = -1;
};

bool isStar(QChar c) {
	return c == QLatin1Char('*');
}
bool isTilde(QChar c) {
	return c == QLatin1Char('~');
}
bool isLineFeed(QChar c) {
	return c == QLatin1Char('\n');
}
bool isCloseParen(QChar c) {
	return c == QLatin1Char(')');
}
bool isBracket(QChar c) {
	return c == QLatin1Char('[') || c == QLatin1Char(']');
}
bool isBacktickOrLineFeed(QChar c) {
	return c == QLatin1Char('`') || c == QLatin1Char('\n');
}
bool isAsciiLetter(QChar c) {
	const ushort u = c.unicode();
	return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
bool isHexDigit(QChar c) {
	const ushort u = c.unicode();
	return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}
bool isAddressCharacter(QChar c) {
	const ushort u = c.unicode();
	if (u >= 0x80) {
		return false;
	}
	if (isAsciiLetter(c) || (u >= '0' && u <= '9')) {
		return true;
	}
	return QByteArrayLiteral("-._~:/?#[]@!$&'()*+,;=").contains(static_cast< char >(u));
}

QString escaped(const QString &text) {
	QString out;
	appendHtmlEscaped(out, text);
	return out;
}

/// True when the address names its own scheme ("mailto:", "https://", ...).
bool hasScheme(const QString &address) {
	// A scheme is a letter followed by letters, digits, '+', '-' or '.', and ended by ':'. For
	// example, "mailto:a" passes, while "a.org/b:c" fails at '/'.
	if (address.isEmpty() || !isAsciiLetter(address.at(0))) {
		return false;
	}
	for (int i = 1; i < address.size(); ++i) {
		const QChar c = address.at(i);
		if (c == QLatin1Char(':')) {
			return true;
		}
		if (!isAsciiLetter(c) && !c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char('-') &&
		    c != QLatin1Char('.')) {
			return false;
		}
	}
	return false;
}

/// One conversion: the text read, the HTML written so far and the position reached.
class MarkdownPass {
public:
	explicit MarkdownPass(const QString &text)
	    : in(text), stars(text, isStar), tildes(text, isTilde), lineFeeds(text, isLineFeed),
	      closeParens(text, isCloseParen), brackets(text, isBracket), codeEnds(text, isBacktickOrLineFeed),
	      lastFence(text.lastIndexOf(QLatin1String("```"))) {
		out.reserve(text.size() + text.size() / 4);
	}

	/// The address as plain text: character references decoded, tags dropped, the way the text
	/// document reads it; then escaped again for the attribute.
	QString hrefFromHtml(const QString &address) {
		bool plain = true;
		for (QChar c : address) {
			const ushort u = c.unicode();
			// Only control characters, spaces, non-ASCII characters, '<' and '&' can change under
			// HTML decoding. Without them the address is used as written and no document is built.
			if (u <= 0x20 || u >= 0x7f || u == '<' || u == '&') {
				plain = false;
				break;
			}
		}
		if (plain) {
			return escaped(address);
		}
		// Created on first need and reused by later links of the same conversion.
		if (!document) {
			document = std::make_unique< QTextDocument >();
		}
		document->setHtml(address);
		return escaped(document->toPlainText());
	}

	bool atLineStart() const { return offset == 0 || in.at(offset - 1) == QLatin1Char('\n'); }
	bool startsWithAt(int position, QLatin1String what) const {
		return position + what.size() <= in.size() && in.midRef(position, what.size()) == what;
	}

	const QString &in;
	QString out;
	int offset = 0;
	NextFinder stars;
	NextFinder tildes;
	NextFinder lineFeeds;
	NextFinder closeParens;
	NextFinder brackets;
	NextFinder codeEnds;
	// Position of the last "```" in the whole text, or -1; every code block ends there.
	const int lastFence;
	// Bounds of the run of ASCII letters starting where the plain-link rule last looked, cached so
	// a word is not rescanned at each of its letters.
	int letterRunStart = -1;
	int letterRunEnd = -1;
	std::unique_ptr< QTextDocument > document;
};

// Every rule ends here: its HTML is appended and the position jumps past the consumed input.
void replaceMatch(MarkdownPass &pass, int matchEnd, const QString &html) {
	pass.out += html;
	pass.offset = matchEnd;
}

// "# Title" at the start of a line: a heading of the level given by the number of "#" (at most 6).
bool markdownProcessHeader(MarkdownPass &pass) {
	if (!pass.atLineStart()) {
		return false;
	}
	const QString &in = pass.in;
	int i = pass.offset;
	while (i < in.size() && in.at(i) == QLatin1Char('#')) {
		++i;
	}
	const int level = i - pass.offset;
	// Example: "## Hi" gives level 2 and title "Hi", while "#Hi", "####### Hi" and a line of only
	// "#" are left to the other rules.
	if (level == 0 || level > 6 || i >= in.size() || in.at(i) != QLatin1Char(' ')) {
		return false;
	}
	// The title runs to the line feed, which is left in place for the line-break handling at the
	// end.
	const int end = pass.lineFeeds.from(i + 1);
	const QString title = escaped(in.mid(i + 1, end - i - 1).trimmed());
	replaceMatch(pass, end, QStringLiteral("<h%1>%2</h%1>").arg(level).arg(title));
	return true;
}

// "[text](address)"
bool markdownProcessLink(MarkdownPass &pass) {
	const QString &in = pass.in;
	const int o = pass.offset;
	if (in.at(o) != QLatin1Char('[')) {
		return false;
	}
	const int close = pass.brackets.from(o + 1);
	// The first bracket after "[" must be "]" followed directly by "(", and the text between must
	// not be empty. For "[a[b](c)" this fails at position 0 and matches at the second "[".
	if (close == o + 1 || close + 1 >= in.size() || in.at(close) != QLatin1Char(']') ||
	    in.at(close + 1) != QLatin1Char('(')) {
		return false;
	}
	const int addressStart = close + 2;
	const int addressEnd = pass.closeParens.from(addressStart);
	// Without a ")" there is no link, and an empty address is refused too.
	if (addressEnd == addressStart || addressEnd >= in.size()) {
		return false;
	}
	QString address = in.mid(addressStart, addressEnd - addressStart);
	if (!hasScheme(address)) {
		address.prepend(QLatin1String("http://"));
	}
	const QString text = escaped(in.mid(o + 1, close - o - 1));
	replaceMatch(pass, addressEnd + 1, QStringLiteral("<a href=\"%1\">%2</a>").arg(pass.hrefFromHtml(address), text));
	return true;
}

// A non-empty run without the delimiter's character, between an opening and a closing delimiter.
bool processDelimited(MarkdownPass &pass, QLatin1String delimiter, NextFinder &finder, const char *element) {
	const QString &in = pass.in;
	const int o = pass.offset;
	if (!pass.startsWithAt(o, delimiter)) {
		return false;
	}
	const int innerStart = o + delimiter.size();
	// The finder stops at the first delimiter character, so the inner text never contains it.
	const int innerEnd = finder.from(innerStart);
	// Example: in "**a*" bold fails because only one star follows "a", and italic fails at 0
	// because a star follows at once. At position 1 italic matches, giving "*<i>a</i>".
	if (innerEnd == innerStart || !pass.startsWithAt(innerEnd, delimiter)) {
		return false;
	}
	replaceMatch(
	    pass, innerEnd + delimiter.size(),
	    QStringLiteral("<%1>%2</%1>").arg(QLatin1String(element), escaped(in.mid(innerStart, innerEnd - innerStart))));
	return true;
}

// "**bold**"
bool markdownProcessBold(MarkdownPass &pass) {
	return processDelimited(pass, QLatin1String("**"), pass.stars, "b");
}

// "*italic*"
bool markdownProcessItalic(MarkdownPass &pass) {
	return processDelimited(pass, QLatin1String("*"), pass.stars, "i");
}

// "~~struck~~"
bool markdownProcessStrikethrough(MarkdownPass &pass) {
	return processDelimited(pass, QLatin1String("~~"), pass.tildes, "s");
}

// Length of a quote marker without its space: 1 for "> ", 4 for the escaped form "&gt; ", and 0
// when there is none.
int quoteMarkerLength(const MarkdownPass &pass, int position) {
	if (pass.startsWithAt(position, QLatin1String("> "))) {
		return 1;
	}
	if (pass.startsWithAt(position, QLatin1String("&gt; "))) {
		return 4;
	}
	return 0;
}

// "> quoted" lines, continued by every following line that starts with "> " as well.
bool markdownProcessQuote(MarkdownPass &pass) {
	if (!pass.atLineStart()) {
		return false;
	}
	const QString &in = pass.in;
	const int marker = quoteMarkerLength(pass, pass.offset);
	if (marker == 0) {
		return false;
	}
	// Starts just past the marker's space.
	int end = pass.offset + marker + 1;
	bool any = false;
	for (;;) {
		// Text on the current line: jump to its line feed.
		if (end < in.size() && in.at(end) != QLatin1Char('\n')) {
			end = pass.lineFeeds.from(end);
			any = true;
		} else if (end < in.size()) {
			// At a line feed the quote continues only if the next line starts with a marker; then
			// the feed, the marker and its space are skipped.
			const int next = quoteMarkerLength(pass, end + 1);
			if (next == 0) {
				break;
			}
			end += 1 + next + 1;
			any = true;
		} else {
			break;
		}
	}
	// A lone "> " at the end of the text, or one on an otherwise empty line with no quote line
	// after it, is not a quote.
	if (!any) {
		return false;
	}
	QString quote = in.mid(pass.offset, end - pass.offset);
	// Turning "&gt;" into ">" first gives every line the same two-character "> " prefix for the
	// removal below. Any "&gt;" inside the quoted text is turned as well.
	quote.replace(QLatin1String("&gt;"), QLatin1String(">"));
	QStringList lines = quote.split(QLatin1Char('\n'));
	for (QString &line : lines) {
		line.remove(0, 2);
	}
	// Line feeds inside the quote become "<br/>" here, so the final pass does not turn them into
	// spaces.
	QString body = escaped(lines.join(QLatin1Char('\n')));
	body.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
	replaceMatch(pass, end, QStringLiteral("<div><i>%1</i></div>").arg(body));
	return true;
}

// "```" and the rest of its line, then everything up to the last "```" of the message.
bool markdownProcessCodeBlock(MarkdownPass &pass) {
	const QString &in = pass.in;
	const int o = pass.offset;
	if (!pass.startsWithAt(o, QLatin1String("```"))) {
		return false;
	}
	const int lineEnd = pass.lineFeeds.from(o + 3);
	// The opening fence needs a line feed after it; the rest of its line is dropped.
	if (lineEnd >= in.size()) {
		return false;
	}
	const int bodyStart = lineEnd + 1;
	// If there is no "```" after the opening line, there is no block.
	if (pass.lastFence < bodyStart) {
		return false;
	}
	// The body runs to the last fence of the whole message, so any fences in between become part
	// of it.
	QString body = escaped(in.mid(bodyStart, pass.lastFence - bodyStart));
	int lead = 0;
	// Leading line breaks and trailing whitespace are trimmed; a body made only of these is no
	// block.
	while (lead < body.size() && (body.at(lead) == QLatin1Char('\r') || body.at(lead) == QLatin1Char('\n'))) {
		++lead;
	}
	int trail = body.size();
	while (trail > lead && body.at(trail - 1).isSpace()) {
		--trail;
	}
	if (trail == lead) {
		return false;
	}
	body = body.mid(lead, trail - lead);
	// Marked so that the final replacements keep these line breaks instead of turning them into
	// spaces or "<br/>".
	body.replace(QLatin1Char('\n'), kCodeBlockLineBreak);
	// One line break after the closing fence is consumed with it.
	int end = pass.lastFence + 3;
	if (pass.startsWithAt(end, QLatin1String("\r\n"))) {
		end += 2;
	} else if (end < in.size() && (in.at(end) == QLatin1Char('\n') || in.at(end) == QLatin1Char('\r'))) {
		end += 1;
	}
	replaceMatch(pass, end, QStringLiteral("<pre>%1</pre>").arg(body));
	return true;
}

// "`code`" within one line.
bool markdownProcessInlineCode(MarkdownPass &pass) {
	const QString &in = pass.in;
	const int o = pass.offset;
	if (in.at(o) != QLatin1Char('`')) {
		return false;
	}
	const int end = pass.codeEnds.from(o + 1);
	// The first backtick or line feed decides: inline code may not cross a line and may not be
	// empty.
	if (end == o + 1 || end >= in.size() || in.at(end) != QLatin1Char('`')) {
		return false;
	}
	replaceMatch(pass, end + 1, QStringLiteral("<code>%1</code>").arg(escaped(in.mid(o + 1, end - o - 1))));
	return true;
}

// "scheme://..." or "www...." written without markup.
bool markdownProcessPlainLink(MarkdownPass &pass) {
	const QString &in = pass.in;
	const int o = pass.offset;
	// Recomputed only when the position leaves the cached run, so each letter is scanned about
	// once. Inside a run, the cached end still tells whether "://" follows.
	if (o >= pass.letterRunEnd || o < pass.letterRunStart) {
		pass.letterRunStart = o;
		pass.letterRunEnd = o;
		while (pass.letterRunEnd < in.size() && isAsciiLetter(in.at(pass.letterRunEnd))) {
			++pass.letterRunEnd;
		}
	}
	int i = -1;
	if (pass.letterRunEnd > o && pass.startsWithAt(pass.letterRunEnd, QLatin1String("://"))) {
		i = pass.letterRunEnd + 3;
	} else if (o + 4 <= in.size() && in.midRef(o, 4).compare(QLatin1String("www."), Qt::CaseInsensitive) == 0) {
		i = o + 4;
	}
	if (i < 0) {
		return false;
	}
	const int addressStart = i;
	while (i < in.size()) {
		if (isAddressCharacter(in.at(i))) {
			++i;
		} else if (in.at(i) == QLatin1Char('%') && i + 2 < in.size() && isHexDigit(in.at(i + 1)) &&
		           isHexDigit(in.at(i + 2))) {
			i += 3;
		} else {
			break;
		}
	}
	if (i == addressStart) {
		return false;
	}
	QString address = in.mid(o, i - o);
	if (address.startsWith(QLatin1String("www"), Qt::CaseInsensitive)) {
		address.prepend(QLatin1String("https://"));
	}
	replaceMatch(pass, i, QStringLiteral("<a href=\"%1\">%2</a>").arg(pass.hrefFromHtml(address), escaped(address)));
	return true;
}

// "\x": the character x, taken literally.
bool markdownProcessEscape(MarkdownPass &pass) {
	const QString &in = pass.in;
	const int o = pass.offset;
	// A backslash at the end or before a line feed stays literal. For example, "\*a*" yields the
	// literal "*a*", because italic then finds no inner text after the remaining star.
	if (in.at(o) != QLatin1Char('\\') || o + 1 >= in.size() || in.at(o + 1) == QLatin1Char('\n')) {
		return false;
	}
	int length = 1;
	// A character outside the basic plane is two UTF-16 units and is taken whole.
	if (in.at(o + 1).isHighSurrogate() && o + 2 < in.size() && in.at(o + 2).isLowSurrogate()) {
		length = 2;
	}
	replaceMatch(pass, o + 1 + length, escaped(in.mid(o + 1, length)));
	return true;
}

void markdownEscapeCharacter(MarkdownPass &pass) {
	appendHtmlEscaped(pass.out, pass.in.at(pass.offset));
	++pass.offset;
}

} // namespace

QString markdownToHtml(const QString &text) {
	MarkdownPass pass(text);
	while (pass.offset < text.size()) {
		// Order matters: headings and quotes match only at a line start, and bold is tried before
		// italic, which on "**a**" would give "*<i>a</i>*".
		if (markdownProcessHeader(pass) || markdownProcessLink(pass) || markdownProcessBold(pass) ||
		    markdownProcessItalic(pass) || markdownProcessStrikethrough(pass) || markdownProcessQuote(pass) ||
		    markdownProcessCodeBlock(pass) || markdownProcessInlineCode(pass) || markdownProcessPlainLink(pass) ||
		    markdownProcessEscape(pass)) {
			continue;
		}
		markdownEscapeCharacter(pass);
	}

	// An empty line is two consecutive line breaks. For example, "a\n\nb" becomes "a<br/>b" and
	// "a\nb" becomes "a b".
	static const QRegularExpression emptyLine(QStringLiteral("(\\r\\n|\\n|\\r)(\\r\\n|\\n|\\r)"));
	static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\n|\\r"));
	QString html = std::move(pass.out);
	// Runs before the single-break replacement, which would otherwise turn both breaks into
	// spaces.
	html.replace(emptyLine, QStringLiteral("<br/>"));
	html.replace(lineBreak, QStringLiteral(" "));
	// Runs last, so code-block line breaks survive as real line feeds inside "<pre>".
	html.replace(kCodeBlockLineBreak, QStringLiteral("\n"));
	return html;
}
