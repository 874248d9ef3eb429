#ifndef DRENOT_UI_CONFIG_CONFIGDIALOG_H_
#define DRENOT_UI_CONFIG_CONFIGDIALOG_H_

#include "settings/Settings.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtWidgets/QDialog>

#include <mutex>

class ConfigWidget;
class QAbstractButton;
class QDialogButtonBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

/// The settings dialog: one page per registered page factory (see ConfigRegistrar), lowest priority
/// first, listed on the left; the selected page on the right; page buttons (Reset, Restore Defaults,
/// "Defaults (All)") and dialog buttons (OK, Cancel, Apply) below.
///
/// Every page edits the dialog's private copy of the settings; nothing reaches the program before
/// Apply or OK. Apply writes onto the live settings only what the pages own, so that what changed
/// meanwhile elsewhere (mute, deafen, volumes, transmit mode, shortcuts) stays. OK also saves the
/// settings file; Cancel changes nothing. GUI thread only; the opener runs the dialog modally.
class ConfigDialog : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(ConfigDialog)
public:
	explicit ConfigDialog(QWidget *parent = nullptr);
	~ConfigDialog() override;

	/// The page of the dialog that exists now with this name (`getName()`); null when none. Any thread.
	static ConfigWidget *pageByName(const QString &name);

signals:
	/// Ends every Apply and OK.
	void settingsAccepted();

public slots:
	void on_pageButtonBox_clicked(QAbstractButton *button);
	void on_dialogButtonBox_clicked(QAbstractButton *button);
	void on_qlwIcons_currentItemChanged(QListWidgetItem *current, QListWidgetItem *previous);
	void apply();
	void accept() override;

private:
	void buildForm();
	void addPage(ConfigWidget *page, unsigned int index);
	void updateListView();
	void updateTabOrder();
	/// The page shown now; null when none.
	ConfigWidget *currentPage() const;

	static std::mutex pagesByNameMutex;
	static QHash< QString, ConfigWidget * > pagesByName;

	QHash< ConfigWidget *, QWidget * > pageContainers;
	QMap< unsigned int, ConfigWidget * > pagesByIndex;
	QMap< QListWidgetItem *, ConfigWidget * > pagesByListItem;
	Settings settingsCopy;

	QListWidget *qlwIcons = nullptr;
	QStackedWidget *qswPages = nullptr;
	QDialogButtonBox *pageButtonBox = nullptr;
	QDialogButtonBox *dialogButtonBox = nullptr;
	QPushButton *resetButton = nullptr;
	QPushButton *restoreButton = nullptr;
	QPushButton *restoreAllButton = nullptr;
};

#endif
