#ifndef DRENOT_UI_MAIN_MAINWINDOW_H_
#define DRENOT_UI_MAIN_MAINWINDOW_H_

#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtWidgets/QMainWindow>

#include "ui/main/ModelPointers.h"

class QAction;
class QTextBrowser;

/// The client's main window.
class MainWindow : public QMainWindow {
	Q_OBJECT
	Q_DISABLE_COPY(MainWindow)

public:
	explicit MainWindow(QWidget *parent = nullptr);
	~MainWindow() override;

	/// Opens a "palvor" URL (connects to that server) or a "file" URL naming a settings file, whose
	/// settings then replace the live ones.
	virtual void openUrl(const QUrl &url);

	/// Shows a text in the log; callable from any thread.
	void postMessageBox(const QString &text);

	/// Appends " | " and the command line's title extension to the title, when there is one.
	void updateWindowTitle();

	/// The connection last asked for through openUrl(); empty while none was.
	QUrl requestedServerUrl() const { return m_requestedServerUrl; }

	/// The push-to-talk shortcut: a press and a release.
	void on_PushToTalk_triggered(bool down, QVariant data = QVariant());

	/// Set when the desktop session ends: the window then quits without asking.
	bool forceQuit = false;
	/// Set when a changed setting needs a restart: quitting then asks for one.
	bool restartPending = false;

	QAction *qaServerConnect = nullptr;
	QAction *qaQuit = nullptr;
	/// Checkable self-mute and self-deafen; triggering applies the checked state.
	QAction *qaAudioMute = nullptr;
	QAction *qaAudioDeaf = nullptr;
	/// The visible message log.
	QTextBrowser *qteLog = nullptr;

signals:
	void serverSynchronized();
	void userAddedChannelListener(ClientUser *user, Channel *channel);
	void userRemovedChannelListener(ClientUser *user, Channel *channel);

public slots:
	void on_qaServerConnect_triggered(bool autoConnect = false);
	void on_qaQuit_triggered();
	void on_qaAudioMute_triggered();
	void on_qaAudioDeaf_triggered();
	void pttReleased();

protected:
	void closeEvent(QCloseEvent *event) override;
	void customEvent(QEvent *event) override;

private:
	void buildForm();
	void mergeSettingsFile(const QString &path);
	void openServerUrl(const QUrl &url);
	/// Whether closing should ask first, given the quit behaviour.
	bool askBeforeQuitting() const;

	QUrl m_requestedServerUrl;
};

#endif
