#ifndef DRENOT_UI_AUDIO_VOICERECORDERDIALOG_H_
#define DRENOT_UI_AUDIO_VOICERECORDERDIALOG_H_

#include <QtWidgets/QDialog>

#include <memory>

class PVComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class ServerHandler;
class VoiceRecorder;

/// The user's control over recording the current connection: mode, format, target folder and
/// file-name template, start and stop, and the elapsed time. While its recorder exists the server
/// is told that the user records. Closing the dialog in any way ends the recording; only a close
/// request asks first and stores the fields in the settings.
class VoiceRecorderDialog : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(VoiceRecorderDialog)
public:
	explicit VoiceRecorderDialog(QWidget *parent = nullptr);
	~VoiceRecorderDialog() override;

	/// The base name and the suffix a start uses for a file-name field: the suffix is what follows
	/// the last point of the last component (the format's extension when empty), the base what
	/// precedes it ("%user" when empty).
	static QPair< QString, QString > splitFileName(const QString &field, const QString &defaultExtension);

public slots:
	void on_qpbStart_clicked();
	void on_qpbStop_clicked();
	void on_qtTimer_timeout();
	void on_qpbTargetDirectoryBrowse_clicked();
	void onRecorderStopped();
	void onRecorderStarted();
	void onRecorderError(int code, const QString &text);
	void reset(bool resetTimer = true);

protected:
	void closeEvent(QCloseEvent *event) override;

private:
	void buildForm();
	void showBox(int icon, const QString &text);

	QTimer *qtTimer = nullptr;
	QGroupBox *qgbControl = nullptr;
	QLabel *qlTime = nullptr;
	QPushButton *qpbStart = nullptr;
	QPushButton *qpbStop = nullptr;
	QGroupBox *qgbOutput = nullptr;
	QLabel *qlOutputFormat = nullptr;
	PVComboBox *qcbFormat = nullptr;
	QLabel *qlTargetDirectory = nullptr;
	QLineEdit *qleTargetDirectory = nullptr;
	QPushButton *qpbTargetDirectoryBrowse = nullptr;
	QLabel *qlFilename = nullptr;
	QLineEdit *qleFilename = nullptr;
	QGroupBox *qgbMode = nullptr;
	QRadioButton *qrbDownmix = nullptr;
	QRadioButton *qrbMultichannel = nullptr;
};

#endif
