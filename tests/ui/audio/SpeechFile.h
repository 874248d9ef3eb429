#ifndef DRENOT_TESTS_UI_AUDIO_SPEECHFILE_H_
#define DRENOT_TESTS_UI_AUDIO_SPEECHFILE_H_

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>

#include <gtest/gtest.h>

/// Spoken test sentences for the virtual microphone, made by the session tests' speech helper
/// (espeak-ng and sox).
namespace SpeechFile {

inline bool toolsInstalled() {
	return !QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty() &&
	       !QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty();
}

/// Two sentences, each followed by a pause of 1.5 s, over steady noise at -50 dBFS: a 48 kHz mono WAV
/// file at path. The path, or empty (with a failure) when it could not be made.
inline QString make(const QString &path) {
	QProcess python;
	python.start(QStringLiteral("/usr/bin/python3"),
	             {QStringLiteral("-c"),
	              QStringLiteral("import pathlib, sys\n"
	                             "sys.path.insert(0, '" DRENOT_SOURCE_DIR "/tests/support')\n"
	                             "import speech_audio\n"
	                             "speech_audio.make_sentences(pathlib.Path(sys.argv[1]), ['the quick brown fox jumps "
	                             "over the lazy dog', 'a second sentence follows after a pause'], pause=1.5, "
	                             "noise_db=-50.0)\n"),
	              path});
	if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
		ADD_FAILURE() << python.readAllStandardError().constData();
		return QString();
	}
	return path;
}

} // namespace SpeechFile

#endif
