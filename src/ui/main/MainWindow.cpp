#include "ui/main/MainWindow.h"

#include "branding/Branding.h"
#include "core/ExitCodes.h"
#include "core/PostedEvents.h"
#include "core/Timer.h"
#include "model/Channel.h"
#include "model/ChannelListenerManager.h"
#include "model/UserModel.h"
#include "model/UserTreeIcons.h"
#include "net/ServerHandler.h"
#include "net/ServerHandlerMessageEvent.h"
#include "platform/MessageBox.h"
#include "settings/DefaultServer.h"
#include "settings/GlobalState.h"
#include "ui/log/Log.h"
#include "ui/main/UserTreeWindowServices.h"
#include "ui/main/UserView.h"
#include "ui/widgets/UserLocalVolumeSlider.h"
#include "web/UsageReport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace {

bool isConnected() {
	return g_globalState && g_globalState->serverHandler && g_globalState->serverHandler->isRunning();
}

/// What the user tree model asks of the tree view.
class TreeViewState : public UserTreeViewState {
public:
	explicit TreeViewState(QTreeView *view) : m_view(view) {}
	QItemSelectionModel *selectionModel() const override { return m_view->selectionModel(); }
	bool isExpanded(const QModelIndex &index) const override { return m_view->isExpanded(index); }

private:
	QTreeView *m_view;
};

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
	// The root channel exists for the window's whole life; the server's channels hang below it.
	Channel::add(0, tr("Root"));
	buildForm();
	QMetaObject::connectSlotsByName(this);
	setWindowTitle(QStringLiteral("Drenot"));
	updateWindowTitle();
	usage = new Usage(this);
#ifdef DRENOT_DEVELOPMENT_BUILD
	restartPending = !qEnvironmentVariableIsEmpty("DRENOT_TEST_RESTART_PENDING");
#endif
}

MainWindow::~MainWindow() {
	// The model empties the tree below the root, which must still exist then.
	delete userModel;
	userModel = nullptr;
	Channel::destroy(Channel::get(0));
}

void MainWindow::buildForm() {
	setObjectName(QStringLiteral("MainWindow"));

	QWidget *central = new QWidget(this);
	central->setObjectName(QStringLiteral("qwCentral"));
	QVBoxLayout *layout = new QVBoxLayout(central);
	qteLog = new QTextBrowser(central);
	qteLog->setObjectName(QStringLiteral("qteLog"));
	qteLog->setOpenLinks(false);
	layout->addWidget(qteLog);
	qtvUsers = new UserView(central);
	qtvUsers->setObjectName(QStringLiteral("qtvUsers"));
	qtvUsers->setHeaderHidden(true);
	qtvUsers->setDragDropMode(QAbstractItemView::DragDrop);
	qtvUsers->setDefaultDropAction(Qt::MoveAction);
	qtvUsers->setDropIndicatorShown(true);
	layout->addWidget(qtvUsers);
	setCentralWidget(central);
	buildUserTree();

	qaServerConnect = new QAction(tr("&Connect"), this);
	qaServerConnect->setObjectName(QStringLiteral("qaServerConnect"));
	qaServerDisconnect = new QAction(tr("&Disconnect"), this);
	qaServerDisconnect->setObjectName(QStringLiteral("qaServerDisconnect"));
	qaServerDisconnect->setEnabled(false);
	qaRecording = new QAction(tr("Recording"), this);
	qaRecording->setObjectName(QStringLiteral("qaRecording"));
	qaRecording->setEnabled(false);
	qaQuit = new QAction(tr("&Quit Palvor"), this);
	qaQuit->setObjectName(QStringLiteral("qaQuit"));
	qaAudioMute = new QAction(tr("&Mute Self"), this);
	qaAudioMute->setObjectName(QStringLiteral("qaAudioMute"));
	qaAudioMute->setCheckable(true);
	qaAudioDeaf = new QAction(tr("&Deafen Self"), this);
	qaAudioDeaf->setObjectName(QStringLiteral("qaAudioDeaf"));
	qaAudioDeaf->setCheckable(true);

	QMenu *serverMenu = menuBar()->addMenu(tr("&Server"));
	serverMenu->addAction(qaServerConnect);
	serverMenu->addAction(qaServerDisconnect);
	serverMenu->addSeparator();
	serverMenu->addAction(qaQuit);
	QMenu *selfMenu = menuBar()->addMenu(tr("&Self"));
	selfMenu->addAction(qaAudioMute);
	selfMenu->addAction(qaAudioDeaf);

	reconnectTimer = new QTimer(this);
	reconnectTimer->setObjectName(QStringLiteral("Reconnect"));
	reconnectTimer->setInterval(10000);
	reconnectTimer->setSingleShot(true);

	if (g_globalState) {
		qaAudioMute->setChecked(g_globalState->settings.mute);
		qaAudioDeaf->setChecked(g_globalState->settings.deaf);
	}
}

void MainWindow::buildUserTree() {
	if (!g_globalState) {
		return;
	}
	registerUserTreeIcons();
	userModel = new UserModel(*g_globalState, qtvUsers);
	m_userTreeServices = std::make_unique< UserTreeWindowServices >(this);
	userModel->setServices(m_userTreeServices.get());
	qtvUsers->setModel(userModel);
	userLocalVolumeSlider = new UserLocalVolumeSlider(this, g_globalState->database);
	connect(userLocalVolumeSlider->volumeSlider, &QSlider::sliderReleased, userLocalVolumeSlider,
	        &UserLocalVolumeSlider::on_VolumeSlider_sliderReleased);
	m_userTreeState = std::make_unique< TreeViewState >(qtvUsers);
	userModel->setViewState(m_userTreeState.get());

	QTreeView *view = qtvUsers;
	connect(userModel, &UserModel::expandRequested, view, &QTreeView::expand);
	connect(userModel, &UserModel::collapseRequested, view, &QTreeView::collapse);
	connect(userModel, &UserModel::scrollToRequested, view,
	        [view](const QModelIndex &index) { view->scrollTo(index, QAbstractItemView::EnsureVisible); });
	connect(this, &MainWindow::userAddedChannelListener, userModel, &UserModel::addChannelListener);
	connect(this, &MainWindow::userRemovedChannelListener, userModel,
	        qOverload< ClientUser *, Channel * >(&UserModel::removeChannelListener));
	if (g_globalState->channelListenerManager) {
		connect(g_globalState->channelListenerManager.get(), &ChannelListenerManager::localVolumeAdjustmentsChanged,
		        userModel, &UserModel::on_channelListenerLocalVolumeAdjustmentChanged);
	}
}

void MainWindow::updateWindowTitle() {
	if (g_globalState && !g_globalState->windowTitlePostfix.isEmpty()) {
		setWindowTitle(windowTitle() + QStringLiteral(" | ") + g_globalState->windowTitlePostfix);
	}
}

void MainWindow::openUrl(const QUrl &url) {
	Log::log(Log::Information, tr("Opening URL %1").arg(url.toString(QUrl::RemovePassword).toHtmlEscaped()));
	if (url.scheme() == QLatin1String("file")) {
		mergeSettingsFile(url.toLocalFile());
	} else if (Drenot::hasFixedServer()) {
		openFixedServerUrl(url);
	} else if (url.scheme() != QLatin1String("palvor")) {
		Log::log(Log::Warning, tr("URL scheme is not 'palvor'"));
	} else {
		openServerUrl(url);
	}
}

void MainWindow::mergeSettingsFile(const QString &path) {
	QFile file(path);
	if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
		Log::log(Log::Warning, tr("File does not exist"));
		return;
	}
	file.close();

	try {
		// Applied over a copy of the live settings, so that keys the file does not mention, the
		// identity and the run-time state keep their values. The load raises every error of the
		// file, one too large or too deeply nested included, and the live settings stay as they
		// are. From then on the settings belong to the opened file, which the next save backs up.
		Settings merged = g_globalState->settings;
		merged.backupCreatedThisRun = false;
		merged.load(path);
		g_globalState->settings = std::move(merged);
		Log::log(Log::Warning, tr("Settings merged from file."));
	} catch (const std::exception &) {
		Log::log(Log::Warning, tr("Invalid settings file encountered."));
	}
}

void MainWindow::postMessageBox(const QString &text) {
	QCoreApplication::postEvent(this, new MessageBoxEvent(text));
}

void MainWindow::customEvent(QEvent *event) {
	if (event->type() == MessageBoxEvent::kType) {
		Log::log(Log::Information, static_cast< MessageBoxEvent * >(event)->text);
	} else if (event->type() == OpenURLEvent::kType) {
		openUrl(static_cast< OpenURLEvent * >(event)->url);
	} else if (event->type() == ServerHandlerMessageEvent::EventType) {
		const auto *message = static_cast< ServerHandlerMessageEvent * >(event);
		dispatchControlMessage(static_cast< unsigned int >(message->type), message->qbaMsg);
	} else {
		QMainWindow::customEvent(event);
	}
}

void MainWindow::on_qaServerConnect_triggered(bool autoConnect) {
	if (Drenot::hasFixedServer()) {
		desiredChannel.clear();
		connectToFixedServer();
		return;
	}
	// The server browser chooses the server; it joins this action once it exists.
	qDebug("MainWindow: connect requested (auto-connect %s)", autoConnect ? "on" : "off");
}

void MainWindow::on_qaQuit_triggered() {
	forceQuit = true;
	close();
}

void MainWindow::on_qaAudioMute_triggered() {
	Settings &settings = g_globalState->settings;
	const bool mute = qaAudioMute->isChecked();
	if (!mute && settings.deaf) {
		settings.deaf = false;
		qaAudioDeaf->setChecked(false);
		settings.mute = false;
		Log::log(Log::YouSelfUndeafened, tr("Unmuted and undeafened."));
		return;
	}
	settings.mute = mute;
	Log::log(mute ? Log::YouSelfMuted : Log::YouSelfUnmuted, mute ? tr("Muted.") : tr("Unmuted."));
}

void MainWindow::on_qaAudioDeaf_triggered() {
	Settings &settings = g_globalState->settings;
	const bool deaf = qaAudioDeaf->isChecked();
	settings.deaf = deaf;
	if (deaf) {
		settings.mute = true;
		qaAudioMute->setChecked(true);
		Log::log(Log::YouSelfDeafened, tr("Muted and deafened."));
	} else {
		if (settings.unmute_on_undeaf) {
			settings.mute = false;
			qaAudioMute->setChecked(false);
		}
		Log::log(Log::YouSelfUndeafened, tr("Undeafened."));
	}
}

void MainWindow::on_PushToTalk_triggered(bool down, QVariant) {
	g_globalState->previousVoiceTarget = 0;
	if (down) {
		const std::uint64_t now = monotonicMicroseconds();
		g_globalState->pushToTalkInterval = now - g_globalState->lastPushToTalkTime;
		g_globalState->lastPushToTalkTime = now;
		++g_globalState->pushToTalkCount;
	} else if (g_globalState->pushToTalkCount > 0) {
		QTimer::singleShot(static_cast< int >(g_globalState->settings.ptt_hold), this, &MainWindow::pttReleased);
	}
}

void MainWindow::pttReleased() {
	if (g_globalState->pushToTalkCount > 0) {
		--g_globalState->pushToTalkCount;
	}
}

bool MainWindow::askBeforeQuitting() const {
	switch (g_globalState->settings.quit_behavior) {
	case Settings::QuitBehavior::AlwaysAsk:
		return true;
	case Settings::QuitBehavior::AskWhenConnected:
		return isConnected();
	default:
		return false;
	}
}

void MainWindow::closeEvent(QCloseEvent *event) {
	if (!forceQuit && g_globalState) {
		const Settings::QuitBehavior behavior = g_globalState->settings.quit_behavior;
		if (behavior == Settings::QuitBehavior::AlwaysMinimize ||
		    (behavior == Settings::QuitBehavior::MinimizeWhenConnected && isConnected())) {
			showMinimized();
			event->ignore();
			return;
		}
		if (askBeforeQuitting()) {
			MessageBoxSpec box;
			box.icon = QMessageBox::Question;
			box.title = QStringLiteral("Drenot");
			box.text = Drenot::brand(tr("Are you sure you want to close Palvor?"));
			box.buttons = QMessageBox::Yes | QMessageBox::No;
			box.defaultButton = QMessageBox::No;
			box.parent = this;
			if (MessageBox::show(box) != QMessageBox::Yes) {
				event->ignore();
				return;
			}
		}
	}

	if (g_globalState) {
		g_globalState->settings.window_geometry = saveGeometry();
		g_globalState->settings.window_state = saveState();
		g_globalState->quit = true;
	}
	event->accept();
	QCoreApplication::exit(restartPending ? ExitCodes::kRestart : 0);
}

#include "moc_MainWindow.cpp"
