#include "branding/Branding.h"

#include <QtCore/QRegularExpression>

namespace Drenot {

std::atomic< bool > turkishInterface{false};

namespace {

const QLatin1String upstreamWord("Palvor");
const QLatin1String upstreamLower("palvor");
const QLatin1String productWord("Drenot");
const QLatin1String productLower("drenot");
constexpr int upstreamWordSize = 6;

bool isAsciiLetterOrDigit(QChar c) {
	const ushort u = c.unicode();
	return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

bool isAsciiLetter(QChar c) {
	const ushort u = c.unicode();
	return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isWordChar(QChar c) {
	if (c.unicode() < 0x80) {
		return isAsciiLetterOrDigit(c) || c == QLatin1Char('_');
	}
	return c.isLetterOrNumber();
}

bool isLetter(QChar c) {
	if (c.unicode() < 0x80) {
		return isAsciiLetter(c);
	}
	return c.isLetter();
}

/// The word may start at d: what precedes it does not make it part of a name, path or address.
bool leftBoundary(const QString &text, int d) {
	if (d == 0) {
		return true;
	}
	const QChar before = text.at(d - 1);
	if (isWordChar(before)) {
		return false;
	}
	switch (before.unicode()) {
	case '.':
	case '/':
	case ':':
	case '=':
	case '@':
	case '\\':
		return false;
	default:
		return true;
	}
}

/// The word may end at e: it is not continued by a name, nor by a file ending or path part.
bool rightBoundary(const QString &text, int e) {
	if (e >= text.size()) {
		return true;
	}
	const QChar after = text.at(e);
	if (isWordChar(after)) {
		return false;
	}
	if (after == QLatin1Char('.') || after == QLatin1Char('/') || after == QLatin1Char('\\')) {
		return e + 1 >= text.size() || !isWordChar(text.at(e + 1));
	}
	return true;
}

/// Position d does not lie inside a markup tag.
bool outsideMarkup(const QString &text, int d) {
	const int open = text.lastIndexOf(QLatin1Char('<'), d);
	if (open < 0) {
		return true;
	}
	return text.lastIndexOf(QLatin1Char('>'), d) > open;
}

QChar harmonized(QChar c) {
	switch (c.unicode()) {
	case 0x0131: // dotless i
		return QLatin1Char('i');
	case 'a':
		return QLatin1Char('e');
	case 'u':
		return QChar(0x00FC);
	case 'o':
		return QChar(0x00F6);
	default:
		return c;
	}
}

/// Replaces the matches of the expression that do not lie inside a markup tag, so attribute
/// values and tag names keep the upstream word.
QString replaceOutsideMarkup(const QString &text, const QRegularExpression &expression, const QString &replacement) {
	QString output;
	int kept = 0;
	QRegularExpressionMatchIterator matches = expression.globalMatch(text);
	while (matches.hasNext()) {
		const QRegularExpressionMatch match = matches.next();
		if (!outsideMarkup(text, match.capturedStart())) {
			continue;
		}
		output.append(text.midRef(kept, match.capturedStart() - kept));
		output.append(replacement);
		kept = match.capturedEnd();
	}
	if (kept == 0) {
		return text;
	}
	output.append(text.midRef(kept));
	return output;
}

} // namespace

/// Bends a Turkish case suffix written after the product name at e ("'a", "'dan", "'un", "'ın")
/// to the front vowels of "Drenot", appending it to output; returns where copying continues.
int harmonizeSuffix(const QString &text, int e, QString &output) {
	if (e + 1 >= text.size()) {
		return e;
	}
	const QChar apostrophe = text.at(e);
	if ((apostrophe != QLatin1Char('\'') && apostrophe != QChar(0x2019)) || !isLetter(text.at(e + 1))) {
		return e;
	}
	output.append(apostrophe);
	int pos = e + 1;
	while (pos < text.size() && isLetter(text.at(pos))) {
		output.append(harmonized(text.at(pos)));
		++pos;
	}
	return pos;
}

/// Removes what of the upstream product's mail addresses, links and lower-case name survives
/// the word pass.
QString cleanBrandedHtml(QString text) {
	text.replace(QLatin1Char('@') + QLatin1String(upstreamWebDomain), QStringLiteral("@example.com"));

	static const QRegularExpression link(QStringLiteral("<a\\s+href=\"https?://[^\"]*(?:%1|%2)[^\"]*\"[^>]*>(.*?)</a>")
	                                         .arg(QRegularExpression::escape(QLatin1String(upstreamWebDomain)),
	                                              QRegularExpression::escape(QLatin1String(upstreamCodeOrganisation))),
	                                     QRegularExpression::DotMatchesEverythingOption);
	static const QRegularExpression tag(QStringLiteral("<[^>]*>"));

	QRegularExpressionMatch match = link.match(text);
	while (match.hasMatch()) {
		const QString content = match.captured(1);
		QString plain = content;
		plain.remove(tag);
		const bool namesUpstream = plain.contains(upstreamLower, Qt::CaseInsensitive);
		const int start = match.capturedStart();
		text.replace(start, match.capturedLength(), namesUpstream ? QString() : content);
		match = link.match(text, start);
	}

	// "\z" is the very end of the text; without the Unicode option \w and \s are ASCII.
	static const QRegularExpression lowerWord(QStringLiteral("(?<![\\w./:@-])palvor(?=\\z|[ ,]|-rpc|\\.(?:\\z|\\s))"));
	text = replaceOutsideMarkup(text, lowerWord, productLower);

	// The Turkish genitive of the lower-case name, as a whole word.
	static const QRegularExpression lowerGenitive(QStringLiteral("(?<!\\w)palvor'\u0131n(?!\\w)"),
	                                              QRegularExpression::UseUnicodePropertiesOption);
	text = replaceOutsideMarkup(text, lowerGenitive, QStringLiteral("drenot'in"));
	return text;
}

QString brand(const QString &text) {
	if (!text.contains(upstreamWord, Qt::CaseInsensitive)) {
		return text;
	}

	const bool turkish = turkishInterface.load();
	QString output;
	output.reserve(text.size());

	int kept = 0;
	int d = text.indexOf(upstreamWord, 0, Qt::CaseSensitive);
	while (d >= 0) {
		const int e = d + upstreamWordSize;
		if (leftBoundary(text, d) && rightBoundary(text, e) && outsideMarkup(text, d)) {
			output.append(text.midRef(kept, d - kept));
			output.append(productWord);
			kept = e;
			if (turkish) {
				kept = harmonizeSuffix(text, e, output);
			}
		}
		d = text.indexOf(upstreamWord, qMax(e, kept), Qt::CaseSensitive);
	}
	output.append(text.midRef(kept));

	return cleanBrandedHtml(std::move(output));
}

void setTurkishInterfaceFor(const QLocale &locale) {
	turkishInterface.exchange(locale.language() == QLocale::Turkish);
}

bool isDevelopmentBuild() {
	return QLatin1String(version) == QLatin1String("0.0.0");
}

QString displayVersion() {
	if (isDevelopmentBuild()) {
		return turkishInterface.load() ? QStringLiteral("geli\u015Ftirme s\u00FCr\u00FCm\u00FC")
		                               : brand(QStringLiteral("development build"));
	}
	return QString::fromLatin1(version);
}

QString themeStyleDisplayName(const QString &name) {
	const bool turkish = turkishInterface.load();
	if (name == QLatin1String("Palvor")) {
		return turkish ? QStringLiteral("Klasik") : brand(QStringLiteral("Classic"));
	}
	if (name == QLatin1String("Lite")) {
		return turkish ? QStringLiteral("A\u00E7\u0131k") : brand(QStringLiteral("Lite"));
	}
	if (name == QLatin1String("Dark")) {
		return turkish ? QStringLiteral("Koyu") : brand(QStringLiteral("Dark"));
	}
	return name;
}

QString bilingual(const QString &turkish, const QString &english) {
	return turkishInterface.load() ? turkish : brand(english);
}

} // namespace Drenot
