// Where the settings file lives, how it is replaced without ever leaving a broken file behind, and
// how it is read at start-up with its fall-backs and the check for a run that did not end normally.

#include "settings/GlobalState.h"
#include "settings/Settings.h"
#include "settings/SettingsFileReader.h"
#include "settings/SettingsPrompts.h"

#include "branding/Branding.h"
#include "core/LogDispatch.h"
#include "identity/Identity.h"
#include "platform/NativeSettings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryFile>
#include <QtCore/QtDebug>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString settingsFileName = QStringLiteral("palvor_settings.json");
const QString backupSuffix = QStringLiteral(".back");
const QString registryMarker = QStringLiteral(":::::REGISTRY:::::");
constexpr const char jsonExtension[] = ".json";

QStringList legacyFileNames() {
	return {QStringLiteral("palvor.conf"), QStringLiteral("Palvor.conf"), QStringLiteral("palvor.ini"),
	        QStringLiteral("Palvor.ini")};
}

QString configLocation() {
	return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QStringList candidateDirectories() {
	return {
	    QCoreApplication::applicationDirPath(),
	    QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation),
	    configLocation(),
	    QStandardPaths::writableLocation(QStandardPaths::ConfigLocation),
	    QFileInfo(NativeSettings::userStoreFileName()).absolutePath(),
	};
}

QString backupPathOf(const QString &path) {
	return path + backupSuffix;
}

#ifdef Q_OS_UNIX
/// Makes a rename in dir survive a power cut.
void syncDirectory(const QString &dir) {
	const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd >= 0) {
		::fsync(fd);
		::close(fd);
	}
}
#endif

/// Atomically puts target in place of a uniquely named temporary file. The temporary file is
/// kept (for the caller to remove) when this fails.
bool replaceFile(QTemporaryFile &temporary, const QString &target, QString &error) {
#ifdef Q_OS_UNIX
	const QByteArray from = QFile::encodeName(temporary.fileName());
	const QByteArray to = QFile::encodeName(target);
	if (::rename(from.constData(), to.constData()) != 0) {
		error = QString::fromLocal8Bit(std::strerror(errno));
		return false;
	}
	temporary.setAutoRemove(false);
	syncDirectory(QFileInfo(target).absolutePath());
	return true;
#else
	QFile::remove(target);
	if (!temporary.rename(target)) {
		error = temporary.errorString();
		return false;
	}
	temporary.setAutoRemove(false);
	return true;
#endif
}

/// Writes content to a new owner-only temporary file beside target and flushes it to the disk.
bool writeTemporary(QTemporaryFile &temporary, const QString &target, const QByteArray &content) {
	temporary.setFileTemplate(target + QStringLiteral(".XXXXXX.tmp"));
	if (!temporary.open()) {
		return false;
	}
	// QTemporaryFile creates its files owner-only; state it, the file holds user data.
	temporary.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
	if (temporary.write(content) != content.size() || !temporary.flush()) {
		return false;
	}
#ifdef Q_OS_UNIX
	if (::fsync(temporary.handle()) != 0) {
		return false;
	}
#endif
	temporary.close();
	return temporary.error() == QFile::NoError;
}

/// The file that writing path changes: path itself, or the file at the end of its chain of
/// symbolic links (also when that file does not exist yet). A save replaces that file, so the
/// links stay links.
QString linkTargetOf(const QString &path) {
	// Bounded like the system's own resolution, so a loop of links cannot hold the save up.
	constexpr int maxLinks = 40;
	QFileInfo info(path);
	for (int followed = 0; followed < maxLinks && info.isSymLink(); ++followed) {
		info = QFileInfo(info.symLinkTarget());
	}
	return info.absoluteFilePath();
}

/// Keeps the current content of the settings file as the backup at backupPath, replacing an older
/// backup in one step, so that the settings file itself stays in place until the new one replaces it.
bool makeBackup(const QString &path, const QString &backupPath, QString &error) {
	QFile current(path);
	if (!current.open(QIODevice::ReadOnly)) {
		error = current.errorString();
		return false;
	}
	const QByteArray content = current.readAll();
	if (current.error() != QFile::NoError) {
		error = current.errorString();
		return false;
	}
	current.close();

	QTemporaryFile temporary;
	if (!writeTemporary(temporary, backupPath, content)) {
		error = temporary.errorString();
		return false;
	}
	return replaceFile(temporary, backupPath, error);
}

/// The locale that decides the language of the start-up prompts.
QLocale promptLocale(const QString &language) {
	if (!language.isEmpty()) {
		const QLocale chosen(language);
		if (chosen.language() != QLocale::C) {
			return chosen;
		}
	}
	return QLocale::system();
}

/// At start-up the live record is loaded, and no error of the reader may end the program there.
/// A record loaded for another caller (a file the user opens) passes every error to that caller,
/// a broken or oversized text included, so that it can tell the user the file was not taken.
bool isStartupLoad(const Settings *record) {
	return !g_globalState || record == &g_globalState->settings;
}

/// A new record with the run-time state of current, into which a file can be loaded as if the
/// program had just started.
Settings defaultsKeepingRunTimeState(const Settings &current) {
	Settings fresh;
	fresh.suppressIdentity = current.suppressIdentity;
	fresh.loopMode = current.loopMode;
	fresh.loopPacketLoss = current.loopPacketLoss;
	fresh.loopMaxDelay = current.loopMaxDelay;
	fresh.requireRestartToApply = current.requireRestartToApply;
	fresh.shortcutsHoldServerBindings = current.shortcutsHoldServerBindings;
	fresh.settingsLocation = current.settingsLocation;
	fresh.backupCreatedThisRun = current.backupCreatedThisRun;
	fresh.rejectedSettingsFiles = current.rejectedSettingsFiles;
	return fresh;
}

enum class CopyResult { Copied, NameTaken, Failed };

/// Copies the file at path to a new owner-only file named target; a file of that name is never
/// replaced.
CopyResult copyToNewFile(const QString &path, const QString &target, QString &error) {
	QFile source(path);
	if (!source.open(QIODevice::ReadOnly)) {
		error = source.errorString();
		return CopyResult::Failed;
	}
#ifdef Q_OS_UNIX
	const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (fd < 0) {
		error = QString::fromLocal8Bit(std::strerror(errno));
		return errno == EEXIST ? CopyResult::NameTaken : CopyResult::Failed;
	}
	QFile copy;
	copy.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
#else
	if (QFileInfo::exists(target)) {
		return CopyResult::NameTaken;
	}
	QFile copy(target);
	copy.open(QIODevice::WriteOnly);
	copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
#endif
	constexpr qint64 chunkSize = 1024 * 1024;
	bool ok = copy.isOpen();
	for (QByteArray chunk; ok && !(chunk = source.read(chunkSize)).isEmpty();) {
		ok = copy.write(chunk) == chunk.size();
	}
	ok = ok && source.error() == QFile::NoError && copy.flush();
#ifdef Q_OS_UNIX
	ok = ok && ::fsync(copy.handle()) == 0;
#endif
	if (!ok) {
		error = source.error() != QFile::NoError ? source.errorString() : copy.errorString();
		copy.close();
		QFile::remove(target);
		return CopyResult::Failed;
	}
	copy.close();
	return CopyResult::Copied;
}

/// Keeps a settings file that cannot be read at all under a new name beside it, so that no later
/// save or backup of this or a later run can take it away: "<file>.rejected-<date>", with a
/// number added when a file of that name exists already. The name of the copy; empty when there
/// was nothing to keep or the copy failed (which is logged).
QString keepRejectedCopy(const QString &path) {
	const QFileInfo info(path);
	if (!info.isFile() || info.size() == 0) {
		return QString();
	}
	const QString base =
	    info.absoluteFilePath() + QStringLiteral(".rejected-") + QDate::currentDate().toString(Qt::ISODate);
	QString error;
	for (int number = 1; number <= 1000; ++number) {
		const QString candidate = number == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(number);
		switch (copyToNewFile(path, candidate, error)) {
		case CopyResult::Copied:
			return candidate;
		case CopyResult::NameTaken:
			continue;
		case CopyResult::Failed:
			break;
		}
		break;
	}
	qWarning("Settings: could not keep the unreadable settings file %s: %s", qUtf8Printable(path),
	         qUtf8Printable(error));
	return QString();
}

/// The identity a settings file that cannot be read still holds; none when it holds none that
/// can be used.
Settings::KeyPair salvageIdentity(const QString &path) {
	const QByteArray text = SettingsFileReader::salvageIdentityText(path);
	if (text.isEmpty()) {
		return Settings::KeyPair();
	}
	const Settings::KeyPair identity = Identity::importPkcs12(QByteArray::fromBase64(text), QString());
	return Identity::validate(identity) ? identity : Settings::KeyPair();
}

/// Tells the user, through the log once it exists, where an unreadable settings file was kept.
void reportRejectedFile(const QString &path, const QString &copy, const QString &reason, bool identityKept) {
	QString text =
	    QCoreApplication::translate("Settings", "The settings file %1 could not be read (%2), so its settings were not "
	                                            "used. The file is kept unchanged as %3.")
	        .arg(path.toHtmlEscaped(), reason.toHtmlEscaped(), copy.toHtmlEscaped());
	if (identityKept) {
		text += QLatin1Char(' ') + QCoreApplication::translate("Settings", "Your certificate was taken over from it.");
	}
	LogDispatch::logOrDefer(LogDispatch::Warning, text);
}

} // namespace

QString Settings::findSettingsLocation(bool legacy, bool *found) {
	const QStringList names = legacy ? legacyFileNames() : QStringList{settingsFileName};
	const QStringList dirs = candidateDirectories();

	QString location;
	for (const QString &name : names) {
		for (const QString &dir : dirs) {
			if (dir.isEmpty()) {
				continue;
			}
			const QFileInfo info(QStringLiteral("%1/%2").arg(dir, name));
			if (info.exists() && info.permission(QFile::WriteUser)) {
				location = info.absoluteFilePath();
				break;
			}
		}
	}

	if (found) {
		*found = !location.isEmpty();
	}
	if (location.isEmpty()) {
		location = QStringLiteral("%1/%2").arg(configLocation(), names.first());
	}
	return location;
}

void Settings::save(const QString &path) {
	if (!path.endsWith(QLatin1String(jsonExtension))) {
		throw std::invalid_argument("Expected settings file to have \".json\" extension");
	}

	QByteArray content;
	try {
		nlohmann::json document;
		toJson(document);
		content = QByteArray::fromStdString(document.dump(4, ' ', false, nlohmann::json::error_handler_t::replace));
		content.append('\n');
	} catch (const std::exception &error) {
		qWarning("Failed at building the settings document: %s", error.what());
		return;
	}

	// Through a symbolic link the file it names is replaced; the backup stays beside the path the
	// load looks at.
	const QFileInfo target(linkTargetOf(path));
	const QString backupPath = linkTargetOf(backupPathOf(QFileInfo(path).absoluteFilePath()));
	QDir dir = target.absoluteDir();
	if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) {
		qWarning("Failed to create directory for settings at %s", qUtf8Printable(dir.absolutePath()));
	}

	// The new document goes to a unique file beside the settings file first; only a complete,
	// flushed file ever replaces the settings file, in one rename.
	QTemporaryFile temporary;
	if (!writeTemporary(temporary, target.absoluteFilePath(), content)) {
		qWarning("Failed at writing temporary settings file: %s", qUtf8Printable(temporary.fileName()));
		return;
	}

	if (target.exists() && !backupCreatedThisRun) {
		QString error;
		if (!makeBackup(target.absoluteFilePath(), backupPath, error)) {
			qWarning("Failed at renaming settings file to backup file: %s", qUtf8Printable(error));
		}
		backupCreatedThisRun = true;
	}

	QString error;
	if (!replaceFile(temporary, target.absoluteFilePath(), error)) {
		qWarning("Failed at moving settings from %s to %s - reason: %s", qUtf8Printable(temporary.fileName()),
		         qUtf8Printable(path), qUtf8Printable(error));
	}
}

void Settings::save() {
	const QString path = settingsLocation.isEmpty() ? findSettingsLocation() : settingsLocation;
	try {
		save(path);
	} catch (const std::exception &error) {
		qWarning("Settings not saved to %s: %s", qUtf8Printable(path), error.what());
	}
}

void Settings::load(const QString &path) {
	const bool isBackup = path.endsWith(backupSuffix);
	settingsLocation = isBackup ? path.left(path.size() - backupSuffix.size()) : path;

	bool applied = false;
	QString failure;
	try {
		// The size and nesting limits are checked before anything recursive runs on the document.
		const nlohmann::json document = SettingsFileReader::readFile(path);

		// Applied to a copy, so that a document the reader rejects half-way leaves nothing behind.
		Settings updated = *this;
		updated.fromJson(document);
		*this = std::move(updated);
		applied = true;
	} catch (const std::exception &error) {
		if (!isStartupLoad(this)) {
			palvor_has_quit_normally = false;
			throw;
		}
		failure = QString::fromUtf8(error.what());
	} catch (...) {
		if (!isStartupLoad(this)) {
			palvor_has_quit_normally = false;
			throw;
		}
		failure = QStringLiteral("unknown error");
	}

	if (!applied) {
		qWarning().nospace() << "Failed to load settings from " << path
		                     << " due to invalid format: " << qUtf8Printable(failure);
		// Kept before anything is saved, together with the identity it holds.
		const QString copy = keepRejectedCopy(path);
		const KeyPair salvaged = salvageIdentity(path);
		if (!copy.isEmpty()) {
			rejectedSettingsFiles.append(copy);
		}

		const QString backupPath = backupPathOf(path);
		if (!isBackup && QFileInfo::exists(backupPath)) {
			qWarning() << "Falling back to backup" << backupPath;
			// The backup is what this run stands on: no save of the run may replace it with the
			// invalid file, so the run counts as having made its backup already.
			backupCreatedThisRun = true;
			load(backupPath);
		}
		// The rejected file is the newer one: its identity wins over the backup's.
		const bool identityKept = Identity::validate(salvaged);
		if (identityKept) {
			qWarning() << "Settings: the identity was taken over from the unreadable file" << path;
			certificate = salvaged;
			identityUnreadable = false;
		} else if (!copy.isEmpty()) {
			identityUnreadable = true;
		}
		if (!copy.isEmpty()) {
			reportRejectedFile(path, copy, failure, identityKept);
		}
		palvor_has_quit_normally = false;
		return;
	}

	if (!palvor_has_quit_normally) {
		Drenot::setTurkishInterfaceFor(promptLocale(language));

		const QString backupPath = backupPathOf(path);
		if (isBackup) {
			SettingsPrompts::warnBackupAlsoBroken(settingsLocation, path);
		} else if (QFileInfo(backupPath).isFile() && SettingsPrompts::askLoadBackup()) {
			qWarning() << "Loading backup settings from" << backupPath;
			// The backup replaces what the suspect file set; it is not merged over it.
			*this = defaultsKeepingRunTimeState(*this);
			load(backupPath);
		}
	}

	palvor_has_quit_normally = false;
}

void Settings::load() {
	bool found = false;
	const QString path = findSettingsLocation(false, &found);
	if (found) {
		qInfo() << "Loading settings from" << path;
		load(path);
		return;
	}

	const QString backupPath = backupPathOf(path);
	if (QFileInfo::exists(backupPath)) {
		qInfo() << "Loading backup settings from" << backupPath;
		load(backupPath);
		return;
	}

	const QString legacyPath = findSettingsLocation(true, &found);
	if (found) {
		qInfo() << "Loading settings from legacy settings file" << legacyPath;
		legacyLoad(legacyPath);
		return;
	}

	qInfo() << "Loading legacy settings from the registry";
	legacyLoad(registryMarker);
}
