/*
 * Tests that a killed save never leaves a half-written file. It starts the save child again and
 * again and kills it at a random moment after its first save. The child alternates between two
 * known documents. After each kill, the main file, and the .back file when it exists, must hold
 * exactly one of the two documents and parse as JSON. The test kills at least five times and goes
 * on up to 60 times while under about two seconds.
 */
#include "CrashDocuments.h"
#include "SettingsDiskFixture.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QThread>

#include <signal.h>

namespace {

using SettingsCrashTest = SettingsDiskTest;

// A save killed at any moment leaves the settings file and its backup each either as they were or
// as the new complete document, never half-written.
TEST_F(SettingsCrashTest, KilledSaveLeavesACompleteDocument) {
	const QByteArray documents[] = {crashDocument(0), crashDocument(1)};
	const QString path = settingsPath();
	// A fixed seed makes the sequence of kill delays the same on every run.
	QRandomGenerator random(20261215);

	QElapsedTimer elapsed;
	elapsed.start();
	int kills = 0;
	while (kills < 5 || (elapsed.elapsed() < 2000 && kills < 60)) {
		QProcess child;
		child.setProgram(QStringLiteral(DRENOT_SAVE_CHILD));
		child.setArguments({path});
		child.start();
		ASSERT_TRUE(child.waitForStarted(5000));
		// The child prints its line only after the first save, so the main file exists in full
		// before any kill.
		ASSERT_TRUE(child.waitForReadyRead(10000)) << "the child did not finish its first save";

		// A delay of 1 to 14999 microseconds, so the kills fall at varying points within a save.
		QThread::usleep(random.bounded(1, 15000));
		::kill(static_cast< pid_t >(child.processId()), SIGKILL);
		ASSERT_TRUE(child.waitForFinished(5000));
		++kills;

		for (const QString &file : {path, path + QStringLiteral(".back")}) {
			// The main file must exist after the first save. The backup is checked only when
			// present.
			if (file != path && !QFileInfo::exists(file)) {
				continue;
			}
			const QByteArray text = readText(file);
			EXPECT_TRUE(text == documents[0] || text == documents[1])
			    << file.toStdString() << " holds " << text.size() << " bytes after kill " << kills;
			EXPECT_NO_THROW(static_cast< void >(nlohmann::json::parse(text.cbegin(), text.cend())));
		}
		// Stops after the first failing round.
		if (HasFailure()) {
			break;
		}
	}
}

} // namespace
