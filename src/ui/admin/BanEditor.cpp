#include "ui/admin/BanEditor.h"

#include "ui/admin/SummaryLayout.h"

#include <QtWidgets/QLabel>

BanEditor::BanEditor(const PalvorProto::BanList &bans, QWidget *parent) : QDialog(parent), m_bans(bans) {
	setObjectName(QStringLiteral("BanEditor"));
	setWindowTitle(tr("Ban List"));
	addSummaryLayout(this)->setText(tr("%n ban(s)", nullptr, m_bans.bans_size()));
}

BanEditor::~BanEditor() = default;

#include "moc_BanEditor.cpp"
