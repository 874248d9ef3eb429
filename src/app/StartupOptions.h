#ifndef DRENOT_APP_STARTUPOPTIONS_H_
#define DRENOT_APP_STARTUPOPTIONS_H_

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

/// What the command line asks of this run.
struct StartupOptions {
	bool allowMultiple = false;
	bool noIdentity = false;
	bool customJackName = false;
	bool rpcMode = false;
	QString rpcCommand;
	bool printTranslationDirs = false;
	/// A "palvor" URL or a local file to open after start-up.
	QUrl launchUrl;
	/// Where the automatic identity backup is looked for and written.
	QString certificateDirectory;
	QStringList extraTranslationDirs;
	QStringList pluginFilesToInstall;
	QString localeOverride;
	/// The settings file given with "--config"/"-c"; empty for the usual search.
	QString configFile;
};

#endif
