#ifndef DRENOT_UI_LOG_HTMLESCAPE_H_
#define DRENOT_UI_LOG_HTMLESCAPE_H_

#include <QtCore/QString>

/// Appends c to out as HTML text or attribute content: the four characters that can end either
/// (`&`, `<`, `>`, `"`) as entities, the rest as they are.
inline void appendHtmlEscaped(QString &out, QChar c) {
	switch (c.unicode()) {
	case '&':
		out += QLatin1String("&amp;");
		break;
	case '<':
		out += QLatin1String("&lt;");
		break;
	case '>':
		out += QLatin1String("&gt;");
		break;
	case '"':
		out += QLatin1String("&quot;");
		break;
	default:
		out += c;
	}
}

/// appendHtmlEscaped for every character of text.
inline void appendHtmlEscaped(QString &out, const QString &text) {
	out.reserve(out.size() + text.size());
	for (const QChar c : text) {
		appendHtmlEscaped(out, c);
	}
}

#endif
