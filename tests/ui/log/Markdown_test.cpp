/*
 * Checks markdownToHtml in three ways. A table maps fixed inputs to the expected chat HTML. A
 * randomised test compares the converter with referenceMarkdown, a slow regular-expression model
 * of the same rules. A timing test gives long, repetitive inputs that must each convert within 500
 * ms.
 */
#include "ui/log/Markdown.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtGui/QTextDocument>

#include <gtest/gtest.h>

namespace {

// One row of the table: a UTF-8 input and the exact HTML expected for it.
struct MarkdownCase {
	const char *input;
	const char *html;
};

class MarkdownTable : public ::testing::TestWithParam< MarkdownCase > {};

TEST_P(MarkdownTable, ConvertsToTheChatHtml) {
	const MarkdownCase &c = GetParam();
	EXPECT_EQ(markdownToHtml(QString::fromUtf8(c.input)).toStdString(), std::string(c.html)) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MarkdownTable,
    ::testing::Values(
        MarkdownCase{"**word**", "<b>word</b>"}, MarkdownCase{"*word*", "<i>word</i>"},
        MarkdownCase{"**a*b**", "*<i>a</i>b**"}, MarkdownCase{"~~gone~~", "<s>gone</s>"},
        MarkdownCase{"# Title ", "<h1>Title</h1>"}, MarkdownCase{"###### Six", "<h6>Six</h6>"},
        MarkdownCase{"####### Seven", "####### Seven"}, MarkdownCase{"a # b", "a # b"},
        MarkdownCase{"x\n## <Sub>", "x <h2>&lt;Sub&gt;</h2>"},
        MarkdownCase{"[text](example.com)", "<a href=\"http://example.com\">text</a>"},
        MarkdownCase{"[t](HTTPS://x.org)", "<a href=\"HTTPS://x.org\">t</a>"},
        MarkdownCase{"[t](mailto:a@b.c)", "<a href=\"mailto:a@b.c\">t</a>"},
        MarkdownCase{"[t](ftp://host/f)", "<a href=\"ftp://host/f\">t</a>"},
        MarkdownCase{"[t](httpfoo.com)", "<a href=\"http://httpfoo.com\">t</a>"},
        MarkdownCase{"[<i>](x\"onclick=y)", "<a href=\"http://x&quot;onclick=y\">&lt;i&gt;</a>"},
        MarkdownCase{"[t](a&lt;b)", "<a href=\"http://a&lt;b\">t</a>"},
        MarkdownCase{"[t](a&amp;b)", "<a href=\"http://a&amp;b\">t</a>"},
        MarkdownCase{"[a[b](c)", "[a<a href=\"http://c\">b</a>"}, MarkdownCase{"[](c)", "[](c)"},
        MarkdownCase{"www.example.com", "<a href=\"https://www.example.com\">https://www.example.com</a>"},
        MarkdownCase{"see http://a.b/c?d=1&e=2 now",
                     "see <a href=\"http://a.b/c?d=1&amp;e=2\">http://a.b/c?d=1&amp;e=2</a> now"},
        MarkdownCase{"xhttp://a%41%zz", "<a href=\"xhttp://a%41\">xhttp://a%41</a>%zz"},
        MarkdownCase{"http:// x", "http:// x"}, MarkdownCase{"a\nb", "a b"}, MarkdownCase{"a\n\nb", "a<br/>b"},
        MarkdownCase{"a\n\n\nb", "a<br/> b"}, MarkdownCase{"a\n\n\n\nb", "a<br/><br/>b"},
        MarkdownCase{"> one\n> two\nthree", "<div><i>one<br/>two</i></div> three"},
        MarkdownCase{"&gt; quoted", "<div><i>quoted</i></div>"}, MarkdownCase{"x > y", "x &gt; y"},
        MarkdownCase{"```\nline1\nline2\n```", "<pre>line1\nline2</pre>"},
        MarkdownCase{"```c\n<**a**>\n```\nafter", "<pre>&lt;**a**&gt;</pre>after"}, MarkdownCase{"```\n```", "``` ```"},
        MarkdownCase{"`**x** <y>`", "<code>**x** &lt;y&gt;</code>"}, MarkdownCase{"`a\nb`", "`a b`"},
        MarkdownCase{"<b>&\"", "&lt;b&gt;&amp;&quot;"}, MarkdownCase{"\\*x\\*", "*x*"}, MarkdownCase{"\\<", "&lt;"},
        MarkdownCase{"a\\\nb", "a\\ b"}, MarkdownCase{"", ""}));

// The rules written directly as anchored regular expressions over a text rewritten in place: slow,
// but plainly right. The converter must give the same HTML for every input.
QString referenceMarkdown(QString text) {
	// Escapes the four characters that matter in HTML text and attributes; every other character
	// passes through unchanged.
	const auto escape = [](const QString &s) {
		QString out;
		for (QChar c : s) {
			if (c == '<') {
				out += "&lt;";
			} else if (c == '>') {
				out += "&gt;";
			} else if (c == '&') {
				out += "&amp;";
			} else if (c == '"') {
				out += "&quot;";
			} else {
				out += c;
			}
		}
		return out;
	};
	// Decodes entities in an address by having QTextDocument parse it as HTML, then escapes the
	// result. So "a&lt;b" comes back as "a&lt;b", and a bare & becomes &amp;.
	const auto plain = [&escape](const QString &html) {
		QTextDocument document;
		document.setHtml(html);
		return escape(document.toPlainText());
	};
	static const QRegularExpression::PatternOption multi = QRegularExpression::MultilineOption;
	static const QRegularExpression header(QStringLiteral("^(#+) (.*)"), multi);
	static const QRegularExpression link(QStringLiteral("\\[([^\\]\\[]+)\\]\\(([^\\)]+)\\)"));
	static const QRegularExpression bold(QStringLiteral("\\*\\*([^*]+)\\*\\*"));
	static const QRegularExpression italic(QStringLiteral("\\*([^*]+)\\*"));
	static const QRegularExpression strike(QStringLiteral("~~([^~]+)~~"));
	// A run of lines that each start with "> " or "&gt; "; a newline continues the match only when
	// the next line starts the same way.
	static const QRegularExpression quote(QStringLiteral("^(>|&gt;) (.|\\n(>|&gt;) )+"), multi);
	static const QRegularExpression code(QStringLiteral("```.*\\n((?:[^`]|``?[^`]?)*)```(\\r\\n|\\n|\\r)?"));
	static const QRegularExpression inlineCode(QStringLiteral("`([^`\\n]+)`"));
	static const QRegularExpression plainLink(
	    QStringLiteral("([a-zA-Z]+://|[wW][wW][wW]\\.)([A-Za-z0-9-._~:/?#\\[\\]@!$&'()*+,;=]|%[a-fA-F0-9]{2})+"));
	static const QRegularExpression escapeRule(QStringLiteral("\\\\(.)"));
	static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));

	// Scans left to right. At each offset, the first rule that matches anchored there is replaced
	// by its HTML, and scanning resumes after the inserted HTML, so output is never parsed again.
	int offset = 0;
	while (offset < text.size()) {
		const auto at = [&](const QRegularExpression &re) {
			return re.match(text, offset, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
		};
		QString html;
		QRegularExpressionMatch m;
		// Rules are tried in priority order: header with at most six hashes, link, bold, italic,
		// strike, then quote. The ^ of the multiline patterns means "a # b" is no header.
		if ((m = at(header)).hasMatch() && m.capturedLength(1) <= 6) {
			html = QStringLiteral("<h%1>%2</h%1>").arg(m.capturedLength(1)).arg(escape(m.captured(2).trimmed()));
		} else if ((m = at(link)).hasMatch()) {
			QString address = m.captured(2);
			if (!scheme.match(address).hasMatch()) {
				address.prepend("http://");
			}
			html = QStringLiteral("<a href=\"%1\">%2</a>").arg(plain(address), escape(m.captured(1)));
		} else if ((m = at(bold)).hasMatch()) {
			html = "<b>" + escape(m.captured(1)) + "</b>";
		} else if ((m = at(italic)).hasMatch()) {
			html = "<i>" + escape(m.captured(1)) + "</i>";
		} else if ((m = at(strike)).hasMatch()) {
			html = "<s>" + escape(m.captured(1)) + "</s>";
		} else if ((m = at(quote)).hasMatch()) {
			QString q = m.captured(0);
			q.replace("&gt;", ">");
			QStringList lines = q.split('\n');
			for (QString &line : lines) {
				line.remove(0, 2);
			}
			html = "<div><i>" + escape(lines.join('\n')).replace("\n", "<br/>") + "</i></div>";
		}
		// Code blocks are tried only when none of the rules above matched. An empty body yields no
		// HTML, so "```\n```" falls through and comes out as "``` ```".
		if (html.isEmpty() && (m = at(code)).hasMatch()) {
			QString body = escape(m.captured(1));
			while (!body.isEmpty() && (body.front() == '\r' || body.front() == '\n')) {
				body.remove(0, 1);
			}
			while (!body.isEmpty() && body.back().isSpace()) {
				body.chop(1);
			}
			if (!body.isEmpty()) {
				html = "<pre>" + body.replace("\n", "%<\\!!linebreak!!//>@") + "</pre>";
			}
		}
		if (html.isEmpty()) {
			if ((m = at(inlineCode)).hasMatch()) {
				html = "<code>" + escape(m.captured(1)) + "</code>";
			} else if ((m = at(plainLink)).hasMatch()) {
				QString address = m.captured(0);
				if (address.startsWith("www", Qt::CaseInsensitive)) {
					address.prepend("https://");
				}
				html = QStringLiteral("<a href=\"%1\">%2</a>").arg(plain(address), escape(address));
			} else if ((m = at(escapeRule)).hasMatch()) {
				html = escape(m.captured(1));
			} else {
				m = QRegularExpressionMatch();
			}
		}
		// When no rule matches, exactly one character is escaped and consumed.
		const int length = m.hasMatch() ? m.capturedLength(0) : 1;
		if (!m.hasMatch()) {
			html = escape(text.mid(offset, 1));
		}
		text.replace(offset, length, html);
		offset += html.size();
	}
	// After the scan, each pair of line endings becomes <br/>, then any remaining single one
	// becomes a space.
	text.replace(QRegularExpression(QStringLiteral("(\\r\\n|\\n|\\r)(\\r\\n|\\n|\\r)")), "<br/>");
	text.replace(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")), " ");
	text.replace("%<\\!!linebreak!!//>@", "\n");
	return text;
}

// Runs 8000 random inputs of 0 to 23 characters drawn from the characters the rules react to. The
// fixed seed makes any failure repeatable, and the failure message shows the input with its line
// endings made visible.
TEST(Markdown, MatchesTheRulesWrittenAsRegularExpressions) {
	const QString alphabet = QStringLiteral("*~`[]()#> \n\r\\wWht:/.&g;a%4\"<");
	QRandomGenerator random(26);
	for (int round = 0; round < 8000; ++round) {
		QString input;
		const int length = random.bounded(24);
		for (int i = 0; i < length; ++i) {
			input += alphabet.at(random.bounded(alphabet.size()));
		}
		ASSERT_EQ(markdownToHtml(input).toStdString(), referenceMarkdown(input).toStdString())
		    << QString(input).replace('\n', "\\n").replace('\r', "\\r").toStdString();
	}
}

// Each input must convert in under 500 ms and must give non-empty output.
TEST(Markdown, AdversarialInputsConvertInLinearTime) {
	const std::vector< QString > inputs = {
	    QString(100000, QLatin1Char('`')),
	    QStringLiteral("```x\n").repeated(20000),
	    QStringLiteral("[x](").repeated(25000),
	    QStringLiteral("[").repeated(50000) + QStringLiteral("]("),
	    QString(100000, QLatin1Char('a')),
	    QString(100000, QLatin1Char('*')),
	    QStringLiteral("*a").repeated(50000),
	    QStringLiteral("~~a").repeated(33000),
	    QStringLiteral("> ").repeated(50000),
	    QStringLiteral("> a\n").repeated(25000),
	    QString(100000, QLatin1Char('#')),
	    QStringLiteral("http://").repeated(14000),
	    QStringLiteral("[a](b&amp;c)").repeated(2000),
	};
	for (const QString &input : inputs) {
		QElapsedTimer timer;
		timer.start();
		const QString html = markdownToHtml(input);
		// Only the first 12 characters of the input are printed to identify which case failed.
		EXPECT_LT(timer.elapsed(), 500) << input.left(12).toStdString();
		EXPECT_FALSE(html.isEmpty());
	}
}

} // namespace
