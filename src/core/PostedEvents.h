#ifndef DRENOT_CORE_POSTEDEVENTS_H_
#define DRENOT_CORE_POSTEDEVENTS_H_

#include <QtCore/QEvent>
#include <QtCore/QString>
#include <QtCore/QUrl>

/// Carries a text from any thread to the main window, which shows it in the log.
class MessageBoxEvent : public QEvent {
public:
	static constexpr QEvent::Type kType = static_cast< QEvent::Type >(1939);

	explicit MessageBoxEvent(const QString &text) : QEvent(kType), text(text) {}

	const QString text;
};

/// Carries a URL to the main window, which opens it.
class OpenURLEvent : public QEvent {
public:
	static constexpr QEvent::Type kType = static_cast< QEvent::Type >(1940);

	explicit OpenURLEvent(const QUrl &url) : QEvent(kType), url(url) {}

	const QUrl url;
};

#endif
