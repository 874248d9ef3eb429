#ifndef DRENOT_PLUGINS_PLUGINERROR_H_
#define DRENOT_PLUGINS_PLUGINERROR_H_

#include <QtCore/QException>
#include <QtCore/QString>

#include <stdexcept>

/// A library that cannot be loaded, or that is no plugin (a UTF-8 message).
class PluginError : public std::runtime_error {
public:
	using std::runtime_error::runtime_error;
};

/// A plugin bundle whose manifest cannot be read (a UTF-8 message).
class PluginManifestException : public std::runtime_error {
public:
	using std::runtime_error::runtime_error;
};

/// A plugin file that cannot be installed; the message is translated. Copies share the message.
class PluginInstallException : public QException {
public:
	explicit PluginInstallException(const QString &message) : m_message(message) {}

	const QString &getMessage() const { return m_message; }

private:
	QString m_message;
};

#endif
