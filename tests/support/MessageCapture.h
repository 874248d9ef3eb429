#ifndef DRENOT_TESTS_SUPPORT_MESSAGECAPTURE_H_
#define DRENOT_TESTS_SUPPORT_MESSAGECAPTURE_H_

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

/// Collects the program's diagnostics while it exists.
class MessageCapture {
public:
	MessageCapture();
	~MessageCapture();

	MessageCapture(const MessageCapture &) = delete;
	MessageCapture &operator=(const MessageCapture &) = delete;

	const QStringList &lines() const { return m_lines; }
	/// True when a line starts with prefix.
	bool contains(const QString &prefix) const;
	/// Index of the first line that starts with prefix, -1 if none.
	int indexOf(const QString &prefix) const;

private:
	static void handler(QtMsgType, const QMessageLogContext &, const QString &message);
	static MessageCapture *s_active;

	QStringList m_lines;
	QtMessageHandler m_previous;
};

#endif
