#ifndef DRENOT_UI_CONFIG_LOOKCONFIG_H_
#define DRENOT_UI_CONFIG_LOOKCONFIG_H_

#include "core/Debouncer.h"
#include "settings/ThemeInfo.h"
#include "ui/config/ConfigWidget.h"

#include <QtCore/QDir>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class PVComboBox;
class QCheckBox;
class QComboBox;
class QFileSystemWatcher;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

/// What the user-interface page needs from the layers above the settings dialog; the composition root
/// fills it in.
struct LookConfigServices {
	/// The themes that can be chosen, read anew on every call.
	std::function< ThemeMap() > themes;
	/// Where the user's own themes go; the page watches it when it exists.
	std::function< QDir() > userThemesDirectory;
	/// The folder of the interface translations, files "palvor_<code>.qm".
	QString translationsDirectory = QStringLiteral(":/");
	/// Enables or disables the title bars of the main window's log and chat docks.
	std::function< void(bool enabled) > setDockTitleBarsEnabled;
	/// The clock of the theme folder's reload delay; null for the monotonic clock.
	Debouncer::Clock clock;
};

/// The user-interface settings page: layout, theme and language, application behaviour, tray icon,
/// search actions, channel tree, talking window and the channel separator. Language, theme and the
/// users-above-channels option take effect after a restart, which the page records in the settings'
/// run-time restart flag.
class LookConfig : public ConfigWidget {
	Q_OBJECT
	Q_DISABLE_COPY(LookConfig)
public:
	static const QString name;
	/// Delay after the last change in the user themes folder before the theme list is read again.
	static constexpr int themeReloadDelayMs = 200;

	LookConfig(Settings &settings, LookConfigServices services);
	~LookConfig() override;

	QString title() const override;
	const QString &getName() const override;
	QIcon icon() const override;

	/// The language code of a translation file name ("palvor_tr.qm" gives "tr").
	static QString languageCodeOfFile(const QString &fileName);
	/// The language list's text for a code: its native language name and the code, else the code.
	static QString languageEntryText(const QString &code);

public slots:
	void accept() const override;
	void save() const override;
	void load(const Settings &record) override;
	void themeDirectoryChanged();
	void on_qcbAbbreviateChannelNames_stateChanged(int state);
	void on_qcbUsersAlwaysVisible_stateChanged(int state);

private:
	void buildForm();
	void fillLanguageList();
	void fillThemeList(const std::optional< ThemeInfo::StyleInfo > &selected);
	void watchThemeDirectory();

	LookConfigServices m_services;
	std::unique_ptr< QFileSystemWatcher > themeDirWatcher;
	std::unique_ptr< Debouncer > themeReloadTimer;

	// A theme or language that the lists do not offer keeps its stored value until the user picks
	// another entry: these hold the stored values while no entry was picked by hand.
	std::optional< std::pair< QString, QString > > m_unlistedTheme;
	std::optional< QString > m_unlistedLanguage;
	bool m_themePicked = false;
	bool m_languagePicked = false;

	QGroupBox *qgbLayout = nullptr;
	QLabel *qlLClassic = nullptr;
	QLabel *qlLStacked = nullptr;
	QLabel *qlLHybrid = nullptr;
	QLabel *qlLCustom = nullptr;
	QRadioButton *qrbLClassic = nullptr;
	QRadioButton *qrbLStacked = nullptr;
	QRadioButton *qrbLHybrid = nullptr;
	QRadioButton *qrbLCustom = nullptr;

	QGroupBox *qgbLookFeel = nullptr;
	QLabel *qliTheme = nullptr;
	QLabel *qlThemesDirectory = nullptr;
	PVComboBox *qcbTheme = nullptr;
	QLabel *qliLanguage = nullptr;
	PVComboBox *qcbLanguage = nullptr;
	QCheckBox *qcbHighContrast = nullptr;
	QCheckBox *qcbShowTransmitModeComboBox = nullptr;

	QGroupBox *qgbApplication = nullptr;
	QLabel *qliAlwaysOnTop = nullptr;
	PVComboBox *qcbAlwaysOnTop = nullptr;
	QCheckBox *qcbShowContextMenuInMenuBar = nullptr;
	QLabel *qliQuitBehavior = nullptr;
	PVComboBox *qcbQuitBehavior = nullptr;
	QCheckBox *qcbEnableDeveloperMenu = nullptr;
	QCheckBox *qcbLockLayout = nullptr;

	QGroupBox *qgbTray = nullptr;
	QCheckBox *qcbHideTray = nullptr;
	QCheckBox *qcbStateInTray = nullptr;

	QGroupBox *qgbSearch = nullptr;
	QLabel *qlSearchUserAction = nullptr;
	QComboBox *qcbSearchUserAction = nullptr;
	QLabel *qlSearchChannelAction = nullptr;
	QComboBox *qcbSearchChannelAction = nullptr;

	QGroupBox *qgbChannel = nullptr;
	QLabel *qliChannelDrag = nullptr;
	PVComboBox *qcbChannelDrag = nullptr;
	QLabel *qliUserDrag = nullptr;
	PVComboBox *qcbUserDrag = nullptr;
	QLabel *qliExpand = nullptr;
	PVComboBox *qcbExpand = nullptr;
	QCheckBox *qcbUsersTop = nullptr;
	QCheckBox *qcbShowUserCount = nullptr;
	QCheckBox *qcbShowVolumeAdjustments = nullptr;
	QCheckBox *qcbShowNicknamesOnly = nullptr;
	QCheckBox *qcbChatBarUseSelection = nullptr;
	QCheckBox *qcbFilterHidesEmptyChannels = nullptr;

	QGroupBox *groupBox = nullptr;
	QCheckBox *qcbUsersAlwaysVisible = nullptr;
	QCheckBox *qcbLocalUserVisible = nullptr;
	QCheckBox *qcbAbbreviateChannelNames = nullptr;
	QCheckBox *qcbAbbreviateCurrentChannel = nullptr;
	QCheckBox *qcbShowLocalListeners = nullptr;
	QLabel *qlRelFontSize = nullptr;
	QSpinBox *qsbRelFontSize = nullptr;
	QLabel *qlSilentUserLifetime = nullptr;
	QSpinBox *qsbSilentUserLifetime = nullptr;
	QLabel *qlChannelHierarchyDepth = nullptr;
	QSpinBox *qsbChannelHierarchyDepth = nullptr;
	QLabel *qlMaxNameLength = nullptr;
	QSpinBox *qsbMaxNameLength = nullptr;
	QLabel *qlPrefixCharCount = nullptr;
	QSpinBox *qsbPrefixCharCount = nullptr;
	QLabel *qlPostfixCharCount = nullptr;
	QSpinBox *qsbPostfixCharCount = nullptr;
	QLabel *qlAbbreviationReplacement = nullptr;
	QLineEdit *qleAbbreviationReplacement = nullptr;

	QGroupBox *qgbChannelHierarchyString = nullptr;
	QLabel *qlChannelSeparator = nullptr;
	QLineEdit *qleChannelSeparator = nullptr;
};

#endif
