#ifndef DRENOT_UI_MAIN_MAINWINDOWFORM_H_
#define DRENOT_UI_MAIN_MAINWINDOWFORM_H_

#include "ui/log/ChatbarTextEdit.h"

#include <QtCore/QList>

class QAction;
class QDockWidget;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;
class UserView;
class QWidget;

namespace Ui {

/// The main window's form: its actions, menus, tool bar and docks. setupUi builds them (object
/// names as the members), retranslateUi sets their texts.
class MainWindow {
public:
	QAction *qaQuit, *qaHide, *qaServerConnect, *qaServerDisconnect, *qaServerBanList, *qaServerInformation;
	QAction *qaUserKick, *qaUserMute, *qaUserBan, *qaUserDeaf, *qaUserLocalIgnore, *qaUserLocalMute;
	QAction *qaUserTextMessage, *qaUserLocalNickname;
	QAction *qaChannelAdd, *qaChannelRemove, *qaChannelACL, *qaChannelLink, *qaChannelUnlink, *qaChannelUnlinkAll;
	QAction *qaAudioReset, *qaAudioMute, *qaAudioDeaf, *qaAudioTTS, *qaAudioStats, *qaAudioUnlink;
	QAction *qaConfigDialog, *qaFilterToggle, *qaAudioWizard, *qaDeveloperConsole, *qaPositionalAudioViewer;
	QAction *qaHelpWhatsThis, *qaHelpAbout, *qaHelpAboutSpeex, *qaHelpAboutQt, *qaHelpVersionCheck;
	QAction *qaChannelSendMessage, *qaChannelCopyURL, *qaConfigMinimal, *qaConfigHideFrame, *qaConfigCert;
	QAction *qaUserRegister, *qaUserFriendAdd, *qaUserFriendRemove, *qaUserFriendUpdate, *qaServerUserList;
	QAction *qaServerTexture, *qaServerTokens, *qaServerTextureRemove, *qaUserCommentReset, *qaUserTextureReset;
	QAction *qaChannelJoin, *qaChannelHide, *qaChannelPin, *qaUserCommentView, *qaUserInformation;
	QAction *qaSelfComment, *qaSelfRegister, *qaUserPrioritySpeaker, *qaSelfPrioritySpeaker, *qaRecording;
	QAction *qaShow, *qaChannelListen, *qaTalkingUIToggle, *qaUserJoin, *qaUserMove, *qaUserLocalIgnoreTTS;
	QAction *qaSearch;

	UserView *qtvUsers;
	QMenuBar *menubar;
	QMenu *qmServer, *qmSelf, *qmConfig, *qmHelp;
	QDockWidget *qdwLog;
	LogTextBrowser *qteLog;
	QDockWidget *qdwChat;
	ChatbarTextEdit *qteChat;
	QToolBar *qtIconToolbar;
	QDockWidget *qdwMinimalViewNote;
	QWidget *dockWidgetContents;
	QHBoxLayout *horizontalLayout;
	QLabel *label;

	/// Builds every object with the window as parent, labels them and connects the window's
	/// on_<object>_<signal> slots by name.
	void setupUi(QMainWindow *window);
	/// Sets every text of the form (through the product's branding).
	void retranslateUi(QMainWindow *window);

	/// The form's 68 actions, in the form's order.
	QList< QAction * > formActions() const;
};

} // namespace Ui

#endif
