#ifndef DRENOT_UI_CONFIG_LOGCONFIG_H_
#define DRENOT_UI_CONFIG_LOGCONFIG_H_

#include "ui/config/ConfigWidget.h"

class MultiColumnTreeWidget;
class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QTreeWidgetItem;
class SemanticSlider;

/// The messages settings page: per message type of the log, which notifications it gives (log view,
/// pop-up, highlight, speech, limit, sound) and which sound file it plays; beside the table the
/// text-to-speech options, the message volumes, the chat log options and the notification limit.
class LogConfig : public ConfigWidget {
	Q_OBJECT
	Q_DISABLE_COPY(LogConfig)
public:
	static const QString name;

	/// Table columns of the notification flags and the sound file path.
	enum Column {
		ColumnType = 0,
		ColumnConsole = 1,
		ColumnNotification = 2,
		ColumnHighlight = 3,
		ColumnTTS = 4,
		ColumnLimit = 5,
		ColumnSoundfile = 6,
		ColumnPath = 7,
	};

	explicit LogConfig(Settings &settings);

	QString title() const override;
	const QString &getName() const override;
	QIcon icon() const override;

	/// The flag a check-box column stands for; 0 for the other columns.
	static int flagOfColumn(int column);

public slots:
	void accept() const override;
	void save() const override;
	void load(const Settings &record) override;
	void on_qtwMessages_itemChanged(QTreeWidgetItem *item, int column);
	void on_qtwMessages_itemClicked(QTreeWidgetItem *item, int column);
	void on_qtwMessages_itemDoubleClicked(QTreeWidgetItem *item, int column);
	void on_qsNotificationVolume_valueChanged(int value);
	void on_qsCueVolume_valueChanged(int value);
	void on_qsTTSVolume_valueChanged(int value);
	void on_qsbNotificationVolume_valueChanged(int value);
	void on_qsbCueVolume_valueChanged(int value);
	void on_qsbTTSVolume_valueChanged(int value);
	void browseForAudioFile();

private:
	void buildForm();
	void buildTable();
	void updateSelectAllButtons();
	/// The cell's accessible description follows its check state.
	void describeCheckState(QTreeWidgetItem *item, int column);

	QTreeWidgetItem *allMessagesItem = nullptr;
	/// Set while load() fills the table: the exclusivity of speech and sound applies to changes made
	/// by hand only.
	bool m_loading = false;

	MultiColumnTreeWidget *qtwMessages = nullptr;
	QGroupBox *qgbTTS = nullptr;
	QCheckBox *qcbEnableTTS = nullptr;
	QCheckBox *qcbNoScope = nullptr;
	QCheckBox *qcbNoAuthor = nullptr;
	QLabel *qlThreshold = nullptr;
	QSpinBox *qsbThreshold = nullptr;
	QCheckBox *qcbReadBackOwn = nullptr;
	QGroupBox *qgbMessageVolume = nullptr;
	QLabel *qlTTSVolume = nullptr;
	SemanticSlider *qsTTSVolume = nullptr;
	QSpinBox *qsbTTSVolume = nullptr;
	QLabel *qlNotificationVolume = nullptr;
	SemanticSlider *qsNotificationVolume = nullptr;
	QSpinBox *qsbNotificationVolume = nullptr;
	QLabel *qlCueVolume = nullptr;
	SemanticSlider *qsCueVolume = nullptr;
	QSpinBox *qsbCueVolume = nullptr;
	QGroupBox *qgbMaxBlocks = nullptr;
	QLabel *qlMaxBlocks = nullptr;
	QSpinBox *qsbMaxBlocks = nullptr;
	QCheckBox *qcb24HourClock = nullptr;
	QLabel *qlChatMessageMargins = nullptr;
	QSpinBox *qsbChatMessageMargins = nullptr;
	QGroupBox *qgbMisc = nullptr;
	QCheckBox *qcbWhisperFriends = nullptr;
	QLabel *label_2 = nullptr;
	QSpinBox *qsbMessageLimitUsers = nullptr;
	QLabel *label = nullptr;
};

#endif
