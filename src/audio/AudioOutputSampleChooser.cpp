/*
 * Lets the user pick a sound file through the platform file dialog and accepts it only if
 * loadSoundFile can open and check it. A file that fails shows a critical message box with its
 * HTML-escaped name and then returns an empty text, as a cancel does. The opened file serves only
 * as a test and is deleted.
 */
#include "audio/AudioOutputSample.h"
#include "audio/SoundFile.h"
#include "branding/Branding.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

QString AudioOutputSample::chooseSoundFile(const QString &currentFile) {
	const QString fileName = chooseFileToOpen(nullptr, tr("Choose sound file"), currentFile,
	                                          QStringLiteral("*.wav *.ogg *.ogv *.oga *.flac *.aiff"));
	if (fileName.isEmpty()) {
		return QString();
	}
	SoundFile *file = loadSoundFile(fileName);
	if (!file) {
		MessageBoxSpec box;
		box.icon = QMessageBox::Critical;
		box.title = tr("Invalid sound file");
		box.text = Drenot::brand(tr("The file '%1' cannot be used by Palvor. Please select a file with a compatible "
		                            "format and encoding."))
		               .arg(fileName.toHtmlEscaped());
		MessageBox::show(box);
		return QString();
	}
	delete file;
	return fileName;
}
