#ifndef DRENOT_UI_ADMIN_BANEDITOR_H_
#define DRENOT_UI_ADMIN_BANEDITOR_H_

#include <QtWidgets/QDialog>

#include "proto/Palvor.pb.h"

/// The editor of the server's ban list, opened with the list the server sent. This version keeps
/// the list and shows how many entries it holds; the editing controls come with the
/// administration dialogs.
class BanEditor : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(BanEditor)

public:
	explicit BanEditor(const PalvorProto::BanList &bans, QWidget *parent = nullptr);
	~BanEditor() override;

	const PalvorProto::BanList &banList() const { return m_bans; }

private:
	const PalvorProto::BanList m_bans;
};

#endif
