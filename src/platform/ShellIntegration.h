#ifndef DRENOT_PLATFORM_SHELLINTEGRATION_H_
#define DRENOT_PLATFORM_SHELLINTEGRATION_H_

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

// The Windows shell's taskbar integration (jump list entries, the application user model id). The
// desktops here have no such list; the calls keep their shape, succeed and are recorded so that
// tests can read what the program asked for.

/// A shell link: an executable with arguments and a title.
class ShellLink {
public:
	/// A new link object; never null here.
	static std::unique_ptr< ShellLink > create();

	void setPath(const QString &path) { m_path = path; }
	void setArguments(const QString &arguments) { m_arguments = arguments; }

	/// The link's property store: the title is set there and committed.
	bool setTitleProperty(const QString &title);
	bool commitProperties();

	QString path() const { return m_path; }
	QString arguments() const { return m_arguments; }
	QString title() const { return m_committedTitle; }

private:
	ShellLink() = default;

	QString m_path;
	QString m_arguments;
	QString m_pendingTitle;
	QString m_committedTitle;
};

/// Adds the link to the shell's recent documents.
void SHAddToRecentDocs(const ShellLink &link);

/// Sets the identifier under which the taskbar groups the program's windows; true on success.
bool SetCurrentProcessExplicitAppUserModelID(const QString &id);

/// What was recorded.
namespace ShellRecorder {

struct RecentEntry {
	QString path;
	QString arguments;
	QString title;
};

QList< RecentEntry > recentDocuments();
QString appUserModelId();
void clear();

} // namespace ShellRecorder

#endif
