#ifndef DRENOT_UI_LOG_MARKDOWN_H_
#define DRENOT_UI_LOG_MARKDOWN_H_

#include <QtCore/QString>

/// Turns the chat bar's plain text into the HTML of a chat message. A small fixed set of rules
/// (headings, links, bold, italic, strike-through, quotes, code blocks, inline code, bare
/// addresses, backslash escapes) is applied in one pass from left to right; everything else is
/// HTML-escaped. An empty line becomes one "<br/>", a single line break a space. The HTML a rule
/// writes is never looked at again, so rules do not nest.
///
/// Reentrant; runs in time linear in the length of the text (plus the cost of decoding the
/// character references in link addresses).
QString markdownToHtml(const QString &text);

#endif
