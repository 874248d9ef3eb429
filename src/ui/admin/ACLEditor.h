#ifndef DRENOT_UI_ADMIN_ACLEDITOR_H_
#define DRENOT_UI_ADMIN_ACLEDITOR_H_

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include "proto/Palvor.pb.h"

class QLabel;

/// The access-control editor of one channel, opened with the access list the server sent. This
/// version keeps the list and the user names the server resolves for it and shows a summary; the
/// editing pages come with the administration dialogs.
class ACLEditor : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(ACLEditor)

public:
	ACLEditor(int channelId, const PalvorProto::ACL &acl, QWidget *parent = nullptr);
	~ACLEditor() override;

	/// Stores the id and name pairs of a QueryUsers reply in the name caches; pairs beyond the
	/// shorter of the two lists are ignored.
	void applyQueryUsersReply(const PalvorProto::QueryUsers &reply);

	int channelId() const { return m_channelId; }
	const PalvorProto::ACL &acl() const { return m_acl; }
	/// The user name the server gave for a registered user id; empty when unknown.
	QString userName(int userId) const { return m_userNames.value(userId); }
	/// The registered user id the server gave for a name (compared case-insensitively); -1 when unknown.
	int userId(const QString &name) const { return m_userIds.value(name.toLower(), -1); }

private:
	void updateSummary();

	const int m_channelId;
	const PalvorProto::ACL m_acl;
	QHash< int, QString > m_userNames;
	QHash< QString, int > m_userIds;
	QLabel *m_summary;
};

#endif
