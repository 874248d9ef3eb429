#ifndef DRENOT_TESTS_TEMPENVIRONMENT_H_
#define DRENOT_TESTS_TEMPENVIRONMENT_H_

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

/// Points HOME and the XDG folders at a fresh temporary folder for the lifetime of the object and
/// restores the previous values afterwards, so tests never touch the real user's files.
class TempEnvironment {
public:
	TempEnvironment();
	~TempEnvironment();

	TempEnvironment(const TempEnvironment &) = delete;
	TempEnvironment &operator=(const TempEnvironment &) = delete;

	/// The temporary home folder.
	QString home() const;
	/// A path below the temporary home folder.
	QString path(const QString &relative) const;

	/// Sets an environment variable until the object is destroyed.
	void set(const char *name, const QByteArray &value);

private:
	QTemporaryDir m_dir;
	QHash< QByteArray, QByteArray > m_saved;
	QHash< QByteArray, bool > m_wasSet;
};

#endif
