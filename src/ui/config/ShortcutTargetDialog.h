#ifndef DRENOT_UI_CONFIG_SHORTCUTTARGETDIALOG_H_
#define DRENOT_UI_CONFIG_SHORTCUTTARGETDIALOG_H_

#include "settings/ShortcutTarget.h"
#include "ui/config/ShortcutServices.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>

class PVComboBox;
class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

/// The "Whisper Target" dialog: edits whom a whisper or shout binding speaks to, the current
/// selection, a list of users (friends and connected users) or a channel given by id or relative to
/// the own channel, with its flags. Values in through the constructor, out through `target()` once
/// accepted. GUI thread only.
class ShortcutTargetDialog : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(ShortcutTargetDialog)
public:
	ShortcutTargetDialog(const ShortcutTarget &target, const ShortcutServices &services, QWidget *parent = nullptr);

	/// The edited target; changed only by an accepted dialog (and by the kind chooser).
	const ShortcutTarget &target() const { return m_target; }

public slots:
	void accept() override;
	void on_qcbTarget_currentIndexChanged(int index);
	void on_qpbAdd_clicked();
	void on_qpbRemove_clicked();

private:
	void buildForm();
	void fillUserChoice(const ShortcutServices &services);
	void fillChannelTree(const ShortcutServices &services);
	QTreeWidgetItem *addChannelItem(QTreeWidgetItem *parent, const QString &name, int value);

	ShortcutTarget m_target;
	/// Certificate hash to the name shown for it.
	QHash< QString, QString > m_names;
	/// Channel value (id or relative value) to its tree item.
	QMap< int, QTreeWidgetItem * > m_channelItems;

	PVComboBox *qcbTarget = nullptr;
	QStackedWidget *qswStack = nullptr;
	QWidget *qwSelectionPage = nullptr;
	QWidget *qwUserPage = nullptr;
	QWidget *qwChannelPage = nullptr;
	QCheckBox *qcbShoutLinks = nullptr;
	QCheckBox *qcbShoutSubchans = nullptr;
	QListWidget *qlwUsers = nullptr;
	PVComboBox *qcbUser = nullptr;
	QPushButton *qpbAdd = nullptr;
	QPushButton *qpbRemove = nullptr;
	QTreeWidget *qtwChannels = nullptr;
	QLineEdit *qleGroup = nullptr;
	QCheckBox *qcbLinks = nullptr;
	QCheckBox *qcbChildren = nullptr;
	QGroupBox *qgbModifiers = nullptr;
	QCheckBox *qcbForceCenter = nullptr;
	QDialogButtonBox *qbbButtons = nullptr;
};

/// The cell editor of a whisper or shout target: the target's description in a read-only line
/// and a "..." button that opens the target dialog. Its value is the `target` user property.
class ShortcutTargetWidget : public QFrame {
	Q_OBJECT
	Q_DISABLE_COPY(ShortcutTargetWidget)
	Q_PROPERTY(ShortcutTarget target READ target WRITE setTarget USER true)
public:
	explicit ShortcutTargetWidget(ShortcutServices services, QWidget *parent = nullptr);

	ShortcutTarget target() const { return m_target; }
	void setTarget(const ShortcutTarget &target);

	/// The text of a target: "Current selection", the users' names (sorted, by character code),
	/// "Empty" for no users, or the channel ("Root", "↑ Subchannel #3", a channel's name, "Invalid").
	static QString describeTarget(const ShortcutTarget &target, const ShortcutServices &services);

public slots:
	void on_qtbEdit_clicked();

private:
	const ShortcutServices m_services;
	ShortcutTarget m_target;
	QLineEdit *m_description = nullptr;
	QToolButton *m_edit = nullptr;
};

#endif
