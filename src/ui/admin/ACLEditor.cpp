#include "ui/admin/ACLEditor.h"

#include "ui/admin/SummaryLayout.h"

#include <QtWidgets/QLabel>

#include <algorithm>

ACLEditor::ACLEditor(int channelId, const PalvorProto::ACL &acl, QWidget *parent)
    : QDialog(parent), m_channelId(channelId), m_acl(acl), m_summary(addSummaryLayout(this)) {
	setObjectName(QStringLiteral("ACLEditor"));
	setWindowTitle(tr("Edit ACL"));
	updateSummary();
}

ACLEditor::~ACLEditor() = default;

void ACLEditor::applyQueryUsersReply(const PalvorProto::QueryUsers &reply) {
	const int pairs = std::min(reply.ids_size(), reply.names_size());
	for (int i = 0; i < pairs; ++i) {
		const int id = static_cast< int >(reply.ids(i));
		const QString name = QString::fromStdString(reply.names(i));
		m_userNames.insert(id, name);
		m_userIds.insert(name.toLower(), id);
	}
	updateSummary();
}

void ACLEditor::updateSummary() {
	m_summary->setText(tr("%1 groups, %2 access entries, %3 known user names")
	                       .arg(m_acl.groups_size())
	                       .arg(m_acl.acls_size())
	                       .arg(m_userNames.size()));
}

#include "moc_ACLEditor.cpp"
