/*
 * Records what the program hands the shell (recent-document links and the app user model id) in
 * one process-wide store behind a mutex, and gives it back through ShellRecorder.
 */
#include "platform/ShellIntegration.h"

#include <mutex>

namespace {

struct Record {
	std::mutex mutex;
	QList< ShellRecorder::RecentEntry > recent;
	QString appUserModelId;
};

// Created on first use; a function-local static is initialized once even with concurrent callers.
Record &record() {
	static Record instance;
	return instance;
}

} // namespace

std::unique_ptr< ShellLink > ShellLink::create() {
	return std::unique_ptr< ShellLink >(new ShellLink());
}

bool ShellLink::setTitleProperty(const QString &title) {
	m_pendingTitle = title;
	return true;
}

// Only a committed title is returned by title() and recorded by SHAddToRecentDocs; a title set
// afterwards waits for the next commit.
bool ShellLink::commitProperties() {
	m_committedTitle = m_pendingTitle;
	return true;
}

void SHAddToRecentDocs(const ShellLink &link) {
	Record &r = record();
	std::lock_guard< std::mutex > lock(r.mutex);
	r.recent.append({link.path(), link.arguments(), link.title()});
}

bool SetCurrentProcessExplicitAppUserModelID(const QString &id) {
	Record &r = record();
	std::lock_guard< std::mutex > lock(r.mutex);
	r.appUserModelId = id;
	return true;
}

namespace ShellRecorder {

QList< RecentEntry > recentDocuments() {
	Record &r = record();
	std::lock_guard< std::mutex > lock(r.mutex);
	return r.recent;
}

QString appUserModelId() {
	Record &r = record();
	std::lock_guard< std::mutex > lock(r.mutex);
	return r.appUserModelId;
}

void clear() {
	Record &r = record();
	std::lock_guard< std::mutex > lock(r.mutex);
	r.recent.clear();
	r.appUserModelId.clear();
}

} // namespace ShellRecorder
