#ifndef DRENOT_UI_ADMIN_ACLEDITOR_H_
#define DRENOT_UI_ADMIN_ACLEDITOR_H_

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include "proto/Palvor.pb.h"

class QCheckBox;
class QLabel;
class QLineEdit;

/// The access-control editor of one channel, opened with the access list the server sent. This
/// version keeps the list and the user names the server resolves for it and shows a summary; the
/// editing pages come with the administration dialogs. In its add-channel form it asks for the new
/// channel's name and whether it is temporary.
class ACLEditor : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(ACLEditor)

public:
	ACLEditor(int channelId, const PalvorProto::ACL &acl, QWidget *parent = nullptr);
	/// The add-channel form for a new sub-channel of parentChannelId.
	ACLEditor(int parentChannelId, QWidget *parent);
	~ACLEditor() override;

	/// Stores the id and name pairs of a QueryUsers reply in the name caches; pairs beyond the
	/// shorter of the two lists are ignored.
	void applyQueryUsersReply(const PalvorProto::QueryUsers &reply);

	/// In the add-channel form: OK with a name asks for the channel (channelCreationRequested).
	void accept() override;

	/// Whether the new channel is temporary; in the add-channel form only.
	QCheckBox *qcbChannelTemporary = nullptr;
	QLineEdit *qleChannelName = nullptr;

	bool addsChannel() const { return m_adding; }
	int channelId() const { return m_channelId; }
	const PalvorProto::ACL &acl() const { return m_acl; }
	/// The user name the server gave for a registered user id; empty when unknown.
	QString userName(int userId) const { return m_userNames.value(userId); }
	/// The registered user id the server gave for a name (compared case-insensitively); -1 when unknown.
	int userId(const QString &name) const { return m_userIds.value(name.toLower(), -1); }

signals:
	void channelCreationRequested(unsigned int parentChannelId, const QString &name, bool temporary);

private:
	void updateSummary();

	const int m_channelId;
	const PalvorProto::ACL m_acl;
	QHash< int, QString > m_userNames;
	QHash< QString, int > m_userIds;
	QLabel *m_summary = nullptr;
	const bool m_adding = false;
};

#endif
