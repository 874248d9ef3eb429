#include "audio/AudioOutputSample.h"
#include "audio/SoundFile.h"
#include "branding/Branding.h"

#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

QString AudioOutputSample::chooseSoundFile(const QString &currentFile) {
	const QString fileName = QFileDialog::getOpenFileName(nullptr, tr("Choose sound file"), currentFile,
	                                                      QStringLiteral("*.wav *.ogg *.ogv *.oga *.flac *.aiff"));
	if (fileName.isEmpty()) {
		return QString();
	}
	SoundFile *file = loadSoundFile(fileName);
	if (!file) {
		QMessageBox::critical(
		    nullptr, tr("Invalid sound file"),
		    Drenot::brand(tr("The file '%1' cannot be used by Palvor. Please select a file with a compatible "
		                     "format and encoding."))
		        .arg(fileName.toHtmlEscaped()));
		return QString();
	}
	delete file;
	return fileName;
}
