#ifndef DRENOT_APP_PALVORAPPLICATION_H_
#define DRENOT_APP_PALVORAPPLICATION_H_

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>

class QSessionManager;

/// The client's application object. Besides being the QApplication it saves the settings and disarms
/// the quit question when the desktop session ends, opens files the desktop hands to it, and answers
/// where the versioned resources (plugins, themes) live.
class PalvorApplication : public QApplication, public QAbstractNativeEventFilter {
	Q_OBJECT
	Q_DISABLE_COPY(PalvorApplication)

public:
	PalvorApplication(int &argc, char **argv);
	~PalvorApplication() override;

	bool event(QEvent *event) override;
	/// Always false: every message continues to Qt (global input is read by the shortcut engine's
	/// own reader, not from the window system's messages).
	bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

	/// PALVOR_VERSION_ROOT when it is set and not empty (unchecked), else the executable's folder.
	static QString applicationVersionRootPath();

	/// What event() does with a file the desktop asks to open: the main window opens it, when there is one.
	static void openFile(const QUrl &url);
	/// What onCommitDataRequest() does: with a main window, records a normal quit, saves the settings
	/// and lets the window quit without asking.
	static void commitSessionData();

public slots:
	void onCommitDataRequest(QSessionManager &manager);
};

#endif
