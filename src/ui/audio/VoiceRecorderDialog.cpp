/*
 * Lets the user record the voice traffic of the current server connection and shows how long the
 * recording has run. The constructor builds the form and fills it from the global settings, and
 * connectSlotsByName wires the on_* slots by object name. Start checks the connection, the server
 * version and that no recorder exists yet. It then creates a VoiceRecorder, publishes it
 * atomically in the server handler's recorder slot and connects its signals. That slot is the
 * shared state: stop, the timer, reset and close all read it through recorderOf, and reset empties
 * it. Closing writes the form back into the settings.
 */
#include "ui/audio/VoiceRecorderDialog.h"

#include "audio/Audio.h"
#include "audio/AudioOutput.h"
#include "audio/VoiceRecorder.h"
#include "core/LogDispatch.h"
#include "core/Timer.h"
#include "net/ServerHandler.h"
#include "platform/MessageBox.h"
#include "settings/GlobalState.h"
#include "ui/widgets/PVComboBox.h"

#include <QtCore/QDir>
#include <QtCore/QTime>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

namespace {

// Threshold for the packed serverVersion check in on_qpbStart_clicked; a connection reporting a
// smaller value is refused recording.
constexpr std::uint64_t kFirstRecordableServer = (1ULL << 48) | (2ULL << 32) | (3ULL << 16);

// Returns an empty pointer when there is no global state, so callers only need to test the
// handler.
ServerHandlerPtr currentConnection() {
	return g_globalState ? g_globalState->serverHandler : ServerHandlerPtr();
}

// The slot is read with atomic_load because this dialog replaces it with atomic_store; an empty
// result means either no handler or no recording on it.
std::shared_ptr< VoiceRecorder > recorderOf(const ServerHandlerPtr &handler) {
	return handler ? std::atomic_load(&handler->recorder) : std::shared_ptr< VoiceRecorder >();
}

} // namespace

VoiceRecorderDialog::VoiceRecorderDialog(QWidget *parent) : QDialog(parent) {
	// The object name must match on_qtTimer_timeout for connectSlotsByName to wire the slot; at
	// 200 ms the elapsed label is redrawn five times a second.
	qtTimer = new QTimer(this);
	qtTimer->setObjectName(QStringLiteral("qtTimer"));
	qtTimer->setInterval(200);
	// The widgets must exist before the settings are written into them below.
	buildForm();

	const Settings &settings = g_globalState->settings;
	qleTargetDirectory->setText(settings.recording_path);
	qleFilename->setText(settings.recording_file);
	// Any stored mode other than Multichannel selects Downmix.
	if (settings.recording_mode == Settings::RecordingMode::Multichannel) {
		qrbMultichannel->setChecked(true);
	} else {
		qrbDownmix->setChecked(true);
	}

	// arg fills only the numbered markers %1 to %5; "%user", "%date" and the others stay as
	// literal text in the tooltip.
	const QString tooltip =
	    QStringLiteral("<html><head/><body><p>%1</p><table width=\"100%\">"
	                   "<tr><td width=\"25%\">%user</td><td>%2</td></tr>"
	                   "<tr><td>%date</td><td>%3</td></tr>"
	                   "<tr><td>%time</td><td>%4</td></tr>"
	                   "<tr><td>%host</td><td>%5</td></tr>"
	                   "</table></body></html>")
	        .arg(tr("Valid variables are:"), tr("Inserts the user's name"), tr("Inserts the current date"),
	             tr("Inserts the current time"), tr("Inserts the hostname"));
	qleTargetDirectory->setToolTip(tooltip);
	qleFilename->setToolTip(tooltip);

	for (int i = 0; i < VoiceRecorder::kFormatCount; ++i) {
		qcbFormat->addItem(VoiceRecorder::formatDescription(i));
	}
	// An out-of-range stored format, for example -1, is corrected to 0 in the settings themselves,
	// so setCurrentIndex always gets a valid index.
	if (g_globalState->settings.recording_format < 0 ||
	    g_globalState->settings.recording_format >= VoiceRecorder::kFormatCount) {
		g_globalState->settings.recording_format = 0;
	}
	qcbFormat->setCurrentIndex(g_globalState->settings.recording_format);

	// Must run after buildForm and the timer creation, because it matches slots against the object
	// names of existing children.
	QMetaObject::connectSlotsByName(this);
}

VoiceRecorderDialog::~VoiceRecorderDialog() {
	// Empties any recorder slot on the handler and announces that recording is off.
	reset();
}

void VoiceRecorderDialog::buildForm() {
	setObjectName(QStringLiteral("VoiceRecorderDialog"));
	setWindowTitle(tr("Recorder"));
	setWindowIcon(QIcon(QStringLiteral(":/actions/media-record.svg")));
	resize(450, 255);

	qgbControl = new QGroupBox(tr("Control"), this);
	qgbControl->setObjectName(QStringLiteral("qgbControl"));
	qlTime = new QLabel(QStringLiteral("00:00:00"), qgbControl);
	qlTime->setObjectName(QStringLiteral("qlTime"));
	QFont timeFont = qlTime->font();
	timeFont.setPointSize(20);
	timeFont.setBold(false);
	qlTime->setFont(timeFont);
	qlTime->setAlignment(Qt::AlignCenter);
	qpbStart = new QPushButton(tr("&Start"), qgbControl);
	qpbStart->setObjectName(QStringLiteral("qpbStart"));
	qpbStop = new QPushButton(tr("S&top"), qgbControl);
	qpbStop->setObjectName(QStringLiteral("qpbStop"));
	// Stop starts disabled; start and reset toggle the two buttons together.
	qpbStop->setEnabled(false);
	auto *controlLayout = new QHBoxLayout(qgbControl);
	controlLayout->addWidget(qlTime);
	controlLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	controlLayout->addWidget(qpbStart);
	controlLayout->addWidget(qpbStop);

	qgbOutput = new QGroupBox(tr("Output"), this);
	qgbOutput->setObjectName(QStringLiteral("qgbOutput"));
	qlOutputFormat = new QLabel(tr("Output format"), qgbOutput);
	qlOutputFormat->setObjectName(QStringLiteral("qlOutputFormat"));
	qcbFormat = new PVComboBox(qgbOutput);
	qcbFormat->setObjectName(QStringLiteral("qcbFormat"));
	qcbFormat->setAccessibleName(tr("Output format"));
	qlOutputFormat->setBuddy(qcbFormat);
	qlTargetDirectory = new QLabel(tr("Target directory"), qgbOutput);
	qlTargetDirectory->setObjectName(QStringLiteral("qlTargetDirectory"));
	qleTargetDirectory = new QLineEdit(qgbOutput);
	qleTargetDirectory->setObjectName(QStringLiteral("qleTargetDirectory"));
	qleTargetDirectory->setAccessibleDescription(
	    tr("This field contains the directory path to store any voice recordings in. Use the \"browse\" button to "
	       "open a file dialog."));
	qlTargetDirectory->setBuddy(qleTargetDirectory);
	qpbTargetDirectoryBrowse = new QPushButton(tr("&Browse..."), qgbOutput);
	qpbTargetDirectoryBrowse->setObjectName(QStringLiteral("qpbTargetDirectoryBrowse"));
	auto *directoryRow = new QHBoxLayout();
	directoryRow->addWidget(qleTargetDirectory);
	directoryRow->addWidget(qpbTargetDirectoryBrowse);
	qlFilename = new QLabel(tr("Filename"), qgbOutput);
	qlFilename->setObjectName(QStringLiteral("qlFilename"));
	qleFilename = new QLineEdit(qgbOutput);
	qleFilename->setObjectName(QStringLiteral("qleFilename"));
	qleFilename->setAccessibleDescription(
	    tr("This field contains the filename any voice recording is saved as. Various variables can be used to "
	       "augment the filename. For example %time for the current time."));
	qlFilename->setBuddy(qleFilename);
	auto *outputLayout = new QFormLayout(qgbOutput);
	outputLayout->addRow(qlOutputFormat, qcbFormat);
	outputLayout->addRow(qlTargetDirectory, directoryRow);
	outputLayout->addRow(qlFilename, qleFilename);

	qgbMode = new QGroupBox(tr("Mode"), this);
	qgbMode->setObjectName(QStringLiteral("qgbMode"));
	qrbDownmix = new QRadioButton(tr("Downmix"), qgbMode);
	qrbDownmix->setObjectName(QStringLiteral("qrbDownmix"));
	// Only a default; the constructor selects the button that matches the saved mode.
	qrbDownmix->setChecked(true);
	qrbMultichannel = new QRadioButton(tr("Multichannel"), qgbMode);
	qrbMultichannel->setObjectName(QStringLiteral("qrbMultichannel"));
	auto *modeLayout = new QVBoxLayout(qgbMode);
	modeLayout->addWidget(qrbDownmix);
	modeLayout->addWidget(qrbMultichannel);
	modeLayout->addStretch();

	auto *grid = new QGridLayout(this);
	grid->addWidget(qgbControl, 0, 0, 1, 2);
	grid->addWidget(qgbOutput, 1, 0);
	grid->addWidget(qgbMode, 1, 1);
}

// The icon arrives as an int and is cast back to QMessageBox::Icon; callers pass enum values.
void VoiceRecorderDialog::showBox(int icon, const QString &text) {
	MessageBoxSpec box;
	box.icon = static_cast< QMessageBox::Icon >(icon);
	box.title = tr("Recorder");
	box.text = text;
	box.parent = this;
	MessageBox::show(box);
}

QPair< QString, QString > VoiceRecorderDialog::splitFileName(const QString &field, const QString &defaultExtension) {
	// The suffix follows the last point of the last component, so "meeting.part.ogg" keeps
	// "meeting.part" as its base.
	const int lastSlash = field.lastIndexOf(QLatin1Char('/'));
	const int lastPoint = field.lastIndexOf(QLatin1Char('.'));
	QString base = field;
	QString suffix;
	// A point in a directory part is ignored: in "rec.d/meeting" the point is at 3 and the slash
	// at 5, so the whole field stays the base and the suffix becomes the default. With no point
	// and no slash, both indices are -1 and nothing is split.
	if (lastPoint > lastSlash) {
		base = field.left(lastPoint);
		suffix = field.mid(lastPoint + 1);
	}
	if (suffix.isEmpty()) {
		suffix = defaultExtension;
	}
	// ".ogg" gives an empty base and becomes ("%user", "ogg"); "notes/" becomes "notes/%user" with
	// the default suffix.
	if (base.isEmpty() || base.endsWith(QLatin1Char('/'))) {
		base += QStringLiteral("%user");
	}
	return {base, suffix};
}

void VoiceRecorderDialog::on_qpbStart_clicked() {
	ServerHandlerPtr handler = currentConnection();
	// A session id of 0 counts as not connected; reset also clears any recorder left on the
	// handler.
	if (!handler || g_globalState->sessionId == 0) {
		showBox(QMessageBox::Critical, tr("Unable to start recording. Not connected to a server."));
		reset();
		return;
	}
	if (handler->serverVersion.load() < kFirstRecordableServer) {
		showBox(QMessageBox::Critical,
		        tr("The server you are currently connected to is version 1.2.2 or older. For privacy reasons, "
		           "recording on servers of versions older than 1.2.3 is not possible.\nPlease contact your server "
		           "administrator for further information."));
		return;
	}
	// Only one recorder may exist per handler.
	if (recorderOf(handler)) {
		showBox(QMessageBox::Information, tr("There is already a recorder active for this server."));
		return;
	}
	const int index = qcbFormat->currentIndex();
	// -1 means the combo box holds no selection.
	if (index == -1) {
		showBox(QMessageBox::Critical, tr("Please select a recording format."));
		return;
	}

	QString folder = qleTargetDirectory->text();
	if (folder.isEmpty()) {
		// The browse dialog runs synchronously; if it is cancelled the field stays empty and start
		// returns without a message.
		on_qpbTargetDirectoryBrowse_clicked();
		folder = qleTargetDirectory->text();
		if (folder.isEmpty()) {
			return;
		}
	}

	const QPair< QString, QString > parts =
	    splitFileName(qleFilename->text(), VoiceRecorder::formatDefaultExtension(index));
	// The field keeps only the base, without its suffix, and this is what close saves. The suffix
	// is taken again at each start, from the field or from the format default.
	qleFilename->setText(parts.first);

	AudioOutputPtr output = g_globalState->audioOutput;
	if (!output) {
		return;
	}

	VoiceRecorder::Config config;
	config.sampleRate = static_cast< int >(output->currentMixerFrequency());
	// A relative folder is resolved against the process working directory, and the path is stored
	// with forward slashes.
	config.fileName = QDir::fromNativeSeparators(
	    QDir(QDir(folder).absolutePath()).absoluteFilePath(parts.first + QLatin1Char('.') + parts.second));
	config.mixDownMode = qrbDownmix->isChecked();
	config.recordingFormat = index;
	config.route = Audio::voiceRoute();

	// If the mixer reports 0 Hz, the problem is logged and the dialog is rejected instead of
	// starting a recorder.
	if (config.sampleRate == 0) {
		LogDispatch::logOrDefer(LogDispatch::Warning,
		                        tr("Unable to start recording - the audio output is miconfigured (0Hz sample rate)"));
		reject();
		return;
	}

	// The server is told recording is on before the recorder becomes visible to other readers of
	// the slot.
	handler->announceRecordingState(true);
	auto recorder = std::make_shared< VoiceRecorder >(config);
	std::atomic_store(&handler->recorder, recorder);
	// The connections are made before start, so no signal from the running recorder can be emitted
	// before it is connected.
	connect(recorder.get(), &VoiceRecorder::recording_started, this, &VoiceRecorderDialog::onRecorderStarted);
	connect(recorder.get(), &VoiceRecorder::recording_stopped, this, &VoiceRecorderDialog::onRecorderStopped);
	connect(recorder.get(), &VoiceRecorder::error, this, &VoiceRecorderDialog::onRecorderError);
	recorder->start(QThread::InheritPriority);

	// These controls stay locked until reset re-enables them.
	qpbStart->setDisabled(true);
	qpbStop->setEnabled(true);
	qpbStop->setFocus();
	qgbMode->setDisabled(true);
	qgbOutput->setDisabled(true);
}

void VoiceRecorderDialog::on_qpbStop_clicked() {
	ServerHandlerPtr handler = currentConnection();
	std::shared_ptr< VoiceRecorder > recorder = recorderOf(handler);
	if (!recorder) {
		reset();
		return;
	}
	// The timer stops at once, so the label freezes. The button reads "Stopping" until
	// recording_stopped arrives and onRecorderStopped calls reset(false), which keeps the final
	// time visible.
	qtTimer->stop();
	recorder->stop(false);
	qpbStop->setEnabled(false);
	qpbStop->setText(tr("Stopping"));
}

void VoiceRecorderDialog::on_qtTimer_timeout() {
	ServerHandlerPtr handler = currentConnection();
	if (!handler) {
		reset();
		return;
	}
	// A lost session keeps the displayed time, while a missing handler clears it.
	if (g_globalState->sessionId == 0) {
		reset(false);
		return;
	}
	std::shared_ptr< VoiceRecorder > recorder = recorderOf(handler);
	if (!recorder) {
		reset();
		return;
	}
	// clockStart is compared against monotonicMicroseconds, and dividing by 1000 gives
	// milliseconds. The value wraps at 24 h because QTime holds a single day, so 25 h (90,000,000
	// ms) shows as 01:00:00.
	const std::uint64_t elapsedMs = (monotonicMicroseconds() - recorder->clockStart()) / 1000;
	const QTime time = QTime(0, 0).addMSecs(static_cast< int >(elapsedMs % (24ULL * 3600 * 1000)));
	qlTime->setText(time.toString(QStringLiteral("hh:mm:ss")));
}

void VoiceRecorderDialog::on_qpbTargetDirectoryBrowse_clicked() {
	// Cancelling returns an empty string, which leaves the current field unchanged.
	const QString dir = QFileDialog::getExistingDirectory(this, tr("Select target directory"), QString(),
	                                                      QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
	if (!dir.isEmpty()) {
		qleTargetDirectory->setText(dir);
	}
}

void VoiceRecorderDialog::onRecorderStopped() {
	reset(false);
}

void VoiceRecorderDialog::onRecorderStarted() {
	qlTime->setText(QStringLiteral("00:00:00"));
	qtTimer->start();
}

// The error code is ignored; only the text is shown, and the elapsed time stays on the label.
void VoiceRecorderDialog::onRecorderError(int code, const QString &text) {
	Q_UNUSED(code);
	showBox(QMessageBox::Critical, text);
	reset(false);
}

// With resetTimer false, the last elapsed time stays on the label.
void VoiceRecorderDialog::reset(bool resetTimer) {
	qtTimer->stop();
	ServerHandlerPtr handler = currentConnection();
	// Recording off is announced only when a recorder was present, so repeated resets do not
	// announce it again.
	if (recorderOf(handler)) {
		std::atomic_store(&handler->recorder, std::shared_ptr< VoiceRecorder >());
		handler->announceRecordingState(false);
	}
	qpbStart->setEnabled(true);
	qpbStart->setFocus();
	qpbStop->setEnabled(false);
	qpbStop->setText(tr("S&top"));
	qgbMode->setEnabled(true);
	qgbOutput->setEnabled(true);
	if (resetTimer) {
		qlTime->setText(QStringLiteral("00:00:00"));
	}
}

void VoiceRecorderDialog::closeEvent(QCloseEvent *event) {
	ServerHandlerPtr handler = currentConnection();
	std::shared_ptr< VoiceRecorder > recorder = recorderOf(handler);
	// Only a running recorder prompts. No or Escape ignores the event, which keeps the dialog open
	// and saves nothing.
	if (recorder && recorder->isRunning()) {
		MessageBoxSpec box;
		box.icon = QMessageBox::Warning;
		box.title = tr("Recorder still running");
		box.text = tr("Closing the recorder without stopping it will discard unwritten audio. Do you really want "
		              "to close the recorder?");
		box.buttons = QMessageBox::Yes | QMessageBox::No;
		box.defaultButton = QMessageBox::No;
		box.escapeButton = QMessageBox::No;
		box.parent = this;
		if (MessageBox::show(box) != QMessageBox::Yes) {
			event->ignore();
			return;
		}
		// stop(true) is used on this path; the reset below then empties the handler's slot.
		recorder->stop(true);
	}
	Settings &settings = g_globalState->settings;
	settings.recording_path = qleTargetDirectory->text();
	settings.recording_file = qleFilename->text();
	settings.recording_mode =
	    qrbDownmix->isChecked() ? Settings::RecordingMode::Mixdown : Settings::RecordingMode::Multichannel;
	// An empty combo box is stored as format 0.
	settings.recording_format = qcbFormat->currentIndex() == -1 ? 0 : qcbFormat->currentIndex();
	reset();
	event->accept();
	// The base handler runs after the event has been accepted.
	QDialog::closeEvent(event);
}

#include "moc_VoiceRecorderDialog.cpp"
