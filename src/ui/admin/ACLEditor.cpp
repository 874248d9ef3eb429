#include "ui/admin/ACLEditor.h"

#include "ui/admin/SummaryLayout.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <algorithm>

ACLEditor::ACLEditor(int channelId, const PalvorProto::ACL &acl, QWidget *parent)
    : QDialog(parent), m_channelId(channelId), m_acl(acl), m_summary(addSummaryLayout(this)) {
	setObjectName(QStringLiteral("ACLEditor"));
	setWindowTitle(tr("Edit ACL"));
	updateSummary();
}

ACLEditor::ACLEditor(int parentChannelId, QWidget *parent)
    : QDialog(parent), m_channelId(parentChannelId), m_adding(true) {
	setObjectName(QStringLiteral("ACLEditor"));
	setWindowTitle(tr("Add channel"));
	auto *layout = new QFormLayout(this);
	qleChannelName = new QLineEdit(this);
	qleChannelName->setObjectName(QStringLiteral("qleChannelName"));
	qcbChannelTemporary = new QCheckBox(tr("Temporary"), this);
	qcbChannelTemporary->setObjectName(QStringLiteral("qcbChannelTemporary"));
	auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
	QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
	ok->setEnabled(false);
	connect(qleChannelName, &QLineEdit::textChanged, ok,
	        [ok](const QString &name) { ok->setEnabled(!name.trimmed().isEmpty()); });
	connect(buttons, &QDialogButtonBox::accepted, this, &ACLEditor::accept);
	connect(buttons, &QDialogButtonBox::rejected, this, &ACLEditor::reject);
	layout->addRow(tr("Name"), qleChannelName);
	layout->addRow(QString(), qcbChannelTemporary);
	layout->addRow(buttons);
}

ACLEditor::~ACLEditor() = default;

void ACLEditor::accept() {
	if (m_adding) {
		const QString name = qleChannelName->text().trimmed();
		if (name.isEmpty()) {
			return;
		}
		emit channelCreationRequested(static_cast< unsigned int >(m_channelId), name, qcbChannelTemporary->isChecked());
	}
	QDialog::accept();
}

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
	if (!m_summary) {
		return;
	}
	m_summary->setText(tr("%1 groups, %2 access entries, %3 known user names")
	                       .arg(m_acl.groups_size())
	                       .arg(m_acl.acls_size())
	                       .arg(m_userNames.size()));
}

#include "moc_ACLEditor.cpp"
