#ifndef DRENOT_UI_ADMIN_USERINFORMATION_H_
#define DRENOT_UI_ADMIN_USERINFORMATION_H_

#include <QtWidgets/QDialog>

#include "proto/Palvor.pb.h"

class QLabel;

/// The statistics of one connected user as the server reports them. This version keeps the last
/// report and shows its packet counts and ping; the full set of pages comes with the information
/// dialogs.
class UserInformation : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(UserInformation)

public:
	explicit UserInformation(const PalvorProto::UserStats &stats, QWidget *parent = nullptr);
	~UserInformation() override;

	/// Takes a newer report of the same user.
	void updateFromUserStats(const PalvorProto::UserStats &stats);

	unsigned int session() const { return m_stats.session(); }
	const PalvorProto::UserStats &stats() const { return m_stats; }
	/// How many reports the dialog has shown, the first included.
	int updates() const { return m_updates; }

private:
	PalvorProto::UserStats m_stats;
	int m_updates = 0;
	QLabel *m_summary;
};

#endif
