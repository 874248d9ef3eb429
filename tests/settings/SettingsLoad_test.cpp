/*
 * Tests how a Settings record loads and saves its file on disk. The cases cover a clean start, a
 * normal exit, the question asked after an unclean exit (in English and Turkish), falling back to
 * the backup when the main file cannot be parsed, dropping single unreadable values, keeping
 * rejected files beside the original, and rescuing the identity from such a file. Each test writes
 * files through the disk fixture, answers the message boxes in advance with answerBoxes, then
 * calls load or save. It checks the loaded fields, the files left on disk, the recorded boxes, and
 * the log lines in m_messages. Tests that need the deferred warnings or rejected copies point
 * g_globalState at a local GlobalState for the duration of load and reset it to nullptr right
 * after.
 */
#include "SettingsDiskFixture.h"

#include "ChildProcess.h"

#include "core/LogDispatch.h"
#include "identity/Identity.h"
#include "settings/GlobalState.h"

#include <QtCore/QDate>

#include <algorithm>

namespace {

using SettingsLoadTest = SettingsDiskTest;

/// A settings file written by a run that did not end normally, and its backup.
class UncleanExitTest : public SettingsDiskTest {
protected:
	// The main file is saved without the normal-exit flag, so loading it counts as following an
	// unclean exit. The backup sets the flag, so it counts as clean. mute is only in the main file
	// and tts_volume 42 only in the backup, which shows which file the loaded values came from.
	void SetUp() override {
		SettingsDiskTest::SetUp();
		Settings main;
		main.language = QStringLiteral("en");
		main.mute = true; // the backup does not have it
		main.deaf = true;
		writeDocument(settingsPath(), main);

		Settings backup;
		backup.language = QStringLiteral("en");
		backup.deaf = false;
		backup.tts_volume = 42;
		backup.palvor_has_quit_normally = true;
		writeDocument(backupPath(), backup);
	}

	// Checks that exactly one box was shown. value(0) returns an empty object when none was
	// recorded, so the later field checks fail instead of reading outside the list.
	QJsonObject onlyBox() const {
		const QList< QJsonObject > boxes = shownBoxes();
		EXPECT_EQ(boxes.size(), 1);
		return boxes.value(0);
	}
};

// With no settings file at all, load leaves every default in place, asks nothing, mentions the
// registry, and records no location.
TEST_F(SettingsLoadTest, FreshSystemKeepsTheDefaultsAndShowsNothing) {
	Settings settings;
	settings.load();

	EXPECT_TRUE(shownBoxes().isEmpty());
	EXPECT_TRUE(m_messages.contains(QStringLiteral("Loading legacy settings from the registry")));
	EXPECT_TRUE(settings.settingsLocation.isEmpty());
	EXPECT_FALSE(settings.palvor_has_quit_normally);

	// The first save creates the main file. There is no earlier file to move into the backup's
	// place, so no backup appears.
	settings.save();
	EXPECT_TRUE(QFileInfo::exists(settingsPath()));
	EXPECT_FALSE(QFileInfo::exists(backupPath()));
	// A save before the normal exit records that the run has not ended normally.
	EXPECT_EQ(readJson(settingsPath())["palvor_has_quit_normally"], false);
}

// Repeated saves are followed by one with the normal-exit flag set. The next load asks no question
// and reads mute back. It still reports the flag as false, since the run that loads has not itself
// ended yet.
TEST_F(SettingsLoadTest, NormalExitIsRecordedAndNoQuestionAsked) {
	Settings first;
	first.mute = true;
	first.save();
	first.save();
	first.palvor_has_quit_normally = true;
	first.save();

	Settings next;
	next.load();
	EXPECT_TRUE(shownBoxes().isEmpty());
	EXPECT_TRUE(next.mute);
	EXPECT_FALSE(next.palvor_has_quit_normally);
	EXPECT_EQ(next.settingsLocation, settingsPath());
	EXPECT_TRUE(m_messages.contains(QStringLiteral("Loading settings from \"%1\"").arg(settingsPath())));
}

// Answering yes makes the load read the backup in place of the main file. The box's default button
// is "no", and the location stays the main path, so the next save writes there.
TEST_F(UncleanExitTest, YesRestoresTheBackupInsteadOfMergingIt) {
	answerBoxes("yes");
	Settings settings;
	settings.load();

	const QJsonObject box = onlyBox();
	EXPECT_EQ(box.value(QStringLiteral("title")).toString(), QStringLiteral("Potentially broken settings"));
	EXPECT_EQ(box.value(QStringLiteral("text")).toString(), QStringLiteral("Load backup settings?"));
	EXPECT_EQ(box.value(QStringLiteral("informativeText")).toString(),
	          QStringLiteral("It seems that Drenot did not perform a normal shutdown. If you did not intentionally "
	                         "kill the application, this could mean that the used settings caused a crash. Do you "
	                         "want to load the setting's backup instead?"));
	EXPECT_EQ(box.value(QStringLiteral("defaultButton")).toString(), QStringLiteral("no"));

	EXPECT_EQ(settings.tts_volume, 42);
	EXPECT_FALSE(settings.deaf);
	// The backup never stated mute, so true here would mean the main file's values were merged
	// under the backup's.
	EXPECT_FALSE(settings.mute) << "a value of the suspect file survived loading the backup";
	EXPECT_EQ(settings.settingsLocation, settingsPath());
	EXPECT_FALSE(settings.palvor_has_quit_normally);
	EXPECT_TRUE(m_messages.contains(QStringLiteral("Loading backup settings from \"%1\"").arg(backupPath())));
}

// Each load asks again and both answers keep the main file. That gives two boxes in total, one per
// pass of the loop.
TEST_F(UncleanExitTest, NoOrClosingKeepsTheFile) {
	for (const char *answer : {"no", "escape"}) {
		answerBoxes(answer);
		Settings settings;
		settings.load();
		EXPECT_TRUE(settings.mute) << answer;
		EXPECT_TRUE(settings.deaf) << answer;
		EXPECT_NE(settings.tts_volume, 42) << answer;
	}
	EXPECT_EQ(shownBoxes().size(), 2);
}

// The backup is rewritten without the normal-exit flag. After yes, a second notice box names both
// file paths, and the values are still taken from that backup.
TEST_F(UncleanExitTest, BrokenBackupToo) {
	Settings backup;
	backup.language = QStringLiteral("en");
	backup.tts_volume = 42;
	writeDocument(backupPath(), backup);

	answerBoxes("yes;ok");
	Settings settings;
	settings.load();

	const QList< QJsonObject > boxes = shownBoxes();
	ASSERT_EQ(boxes.size(), 2);
	const QJsonObject notice = boxes.at(1);
	EXPECT_EQ(notice.value(QStringLiteral("title")).toString(), QStringLiteral("Potentially broken settings"));
	EXPECT_EQ(notice.value(QStringLiteral("text")).toString(),
	          QStringLiteral("The backed-up settings also seem to have been saved without Drenot exiting normally "
	                         "(potentially indicating a crash)."));
	EXPECT_EQ(notice.value(QStringLiteral("informativeText")).toString(),
	          QStringLiteral("If you experience repeated crashes with these settings, you might have to manually "
	                         "delete the settings files at <pre>%1</pre> and <pre>%2</pre> in order to reset all "
	                         "settings to their default value.")
	              .arg(settingsPath(), backupPath()));
	EXPECT_EQ(settings.tts_volume, 42);
	EXPECT_EQ(settings.settingsLocation, settingsPath());
}

// "tr" is the default language, so the documents below do not even state it.
TEST_F(UncleanExitTest, TurkishByDefault) {
	Settings main;
	main.language = QStringLiteral("tr");
	writeDocument(settingsPath(), main);
	Settings backup;
	backup.language = QStringLiteral("tr");
	writeDocument(backupPath(), backup);
	ASSERT_FALSE(readText(settingsPath()).contains("language"));

	// The prepared answers match the Turkish button labels, "Evet" for the question and "ok" for
	// the notice.
	answerBoxes("Evet;ok");
	Settings settings;
	settings.load();

	const QList< QJsonObject > boxes = shownBoxes();
	ASSERT_EQ(boxes.size(), 2);
	const QJsonObject question = boxes.at(0);
	EXPECT_EQ(question.value(QStringLiteral("title")).toString(), QStringLiteral("Ayarlar bozuk olabilir"));
	EXPECT_EQ(question.value(QStringLiteral("text")).toString(), QStringLiteral("Ayarların yedeği yüklensin mi?"));
	EXPECT_EQ(question.value(QStringLiteral("informativeText")).toString(),
	          QStringLiteral("Drenot geçen sefer düzgün kapanmamış. Uygulamayı bilerek kapatmadıysan bunun sebebi "
	                         "ayarlar olabilir. Onun yerine ayarların yedeği yüklensin mi?"));
	QStringList labels;
	for (const QJsonValue &button : question.value(QStringLiteral("buttons")).toArray()) {
		labels.append(button.toObject().value(QStringLiteral("text")).toString());
	}
	// Checks the button order: the confirming button comes before the refusing one.
	EXPECT_EQ(labels, (QStringList{QStringLiteral("Evet"), QStringLiteral("Hayır")}));
	EXPECT_TRUE(Drenot::turkishInterface.load());

	const QJsonObject notice = boxes.at(1);
	EXPECT_EQ(notice.value(QStringLiteral("text")).toString(),
	          QStringLiteral("Ayarların yedeği de Drenot düzgün kapanmadan kaydedilmiş (uygulama çökmüş olabilir)."));
	EXPECT_EQ(notice.value(QStringLiteral("informativeText")).toString(),
	          QStringLiteral("Drenot bu ayarlarla tekrar tekrar çökerse, tüm ayarları sıfırlamak için <pre>%1</pre> "
	                         "ve <pre>%2</pre> dosyalarını elle silmen gerekebilir.")
	              .arg(settingsPath(), backupPath()));
}

// For an empty or unknown language, load must re-derive turkishInterface from the system locale.
// The flag is forced to true before each load so that a value merely left over from before would
// be caught. No answers are prepared, and each of the two loads shows one box.
TEST_F(UncleanExitTest, LanguageNamingNoLocaleFollowsTheSystem) {
	for (const char *language : {"", "zz-nonsense"}) {
		Settings main;
		main.language = QString::fromLatin1(language);
		writeDocument(settingsPath(), main);
		Drenot::turkishInterface.exchange(true);

		Settings settings;
		settings.load();
		EXPECT_EQ(Drenot::turkishInterface.load(), QLocale::system().language() == QLocale::Turkish) << language;
	}
	EXPECT_EQ(shownBoxes().size(), 2);
}

// A main file without the normal-exit flag raises no question when there is no backup to offer
// instead.
TEST_F(SettingsLoadTest, NoBackupNoQuestion) {
	Settings main;
	main.mute = true;
	writeDocument(settingsPath(), main);

	Settings settings;
	settings.load();
	EXPECT_TRUE(shownBoxes().isEmpty());
	EXPECT_TRUE(settings.mute);
}

// A truncated main file cannot be parsed, so the load logs the parse failure and then reads the
// backup without asking. The two indexOf checks confirm that the failure is logged before the
// fall-back.
TEST_F(SettingsLoadTest, CorruptFileFallsBackToTheBackup) {
	writeText(settingsPath(), "{ \"settings_version\": 1, \"audio\": { \"mute\": tru");
	Settings backup;
	backup.tts_volume = 42;
	backup.palvor_has_quit_normally = true;
	writeDocument(backupPath(), backup);

	Settings settings;
	settings.load();
	EXPECT_EQ(settings.tts_volume, 42);
	EXPECT_EQ(settings.settingsLocation, settingsPath());
	EXPECT_FALSE(settings.palvor_has_quit_normally);

	const int failed = m_messages.indexOf(QStringLiteral("Failed to load settings from \"%1\" due to invalid format: "
	                                                     "[json.exception.parse_error.")
	                                          .arg(settingsPath()));
	const int fallback = m_messages.indexOf(QStringLiteral("Falling back to backup \"%1\"").arg(backupPath()));
	EXPECT_GE(failed, 0);
	EXPECT_GT(fallback, failed);
	EXPECT_TRUE(shownBoxes().isEmpty());
}

// Each kind of invalid main file must cost exactly one failure line, throw nothing, and load the
// backup's values. The deep case nests 100000 arrays. The large case holds valid JSON padded past
// 16 MiB.
TEST_F(SettingsLoadTest, AfterFallingBackToTheBackupTheRunKeepsIt) {
	const QByteArray deep = QByteArray("{\"settings_version\": 1, \"overlay\": ") + QByteArray(100000, '[') +
	                        QByteArray(100000, ']') + QByteArray("}");
	QByteArray large("{\"settings_version\": 1, \"audio\": {\"mute\": true}}");
	large.append(QByteArray(16 * 1024 * 1024, ' '));
	struct Case {
		const char *kind;
		QByteArray text;
	};
	const Case cases[] = {
	    {"truncated", R"({"settings_version": 1, "audio": {"mute": tr)"},
	    {"no version", R"({"audio": {"mute": true}})"},
	    {"top-level array", R"([{"settings_version": 1}])"},
	    {"garbage", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(2, '\0') + " not settings"},
	    {"nested 100000 levels deep", deep},
	    {"larger than 16 MiB", large},
	};

	const QString failure =
	    QStringLiteral("Failed to load settings from \"%1\" due to invalid format: ").arg(settingsPath());
	Settings backup;
	backup.tts_volume = 42;
	backup.palvor_has_quit_normally = true;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.kind);
		writeText(settingsPath(), c.text);
		writeDocument(backupPath(), backup);
		const QByteArray goodBackup = readText(backupPath());
		// Counts earlier failure lines so that each case is checked for exactly one new one, even
		// though m_messages keeps growing across cases.
		const int failuresBefore = m_messages.lines().filter(failure).size();

		Settings settings;
		EXPECT_NO_THROW(settings.load());
		EXPECT_EQ(settings.tts_volume, 42);
		EXPECT_EQ(m_messages.lines().filter(failure).size(), failuresBefore + 1);

		// Neither the first save nor a later one puts the invalid file in the backup's place.
		settings.mute = true;
		settings.save();
		settings.save();
		EXPECT_EQ(readText(backupPath()), goodBackup);
		EXPECT_EQ(readJson(settingsPath())["audio"]["mute"], true);
		EXPECT_EQ(readJson(settingsPath())["tts"]["tts_volume"], 42);
	}
}

// An empty main file and a backup that is not JSON give two failures and one fall-back. The record
// keeps the values it had before load, shown here by mute staying true.
TEST_F(SettingsLoadTest, EmptyOrUnreadableFilesAreInvalidNeverFatal) {
	writeText(settingsPath(), "");
	writeText(backupPath(), "not json");

	Settings settings;
	settings.mute = true;
	EXPECT_NO_THROW(settings.load());
	EXPECT_TRUE(settings.mute);
	EXPECT_FALSE(settings.palvor_has_quit_normally);
	EXPECT_EQ(m_messages.lines().filter(QStringLiteral("Failed to load settings from")).size(), 2);
	EXPECT_EQ(m_messages.lines().filter(QStringLiteral("Falling back to backup")).size(), 1);

	// A backup given directly is not followed by a further fall-back.
	Settings direct;
	direct.load(backupPath());
	EXPECT_EQ(m_messages.lines().filter(QStringLiteral("Falling back to backup")).size(), 1);
	EXPECT_EQ(direct.settingsLocation, settingsPath());

	// A folder where the file should be is unreadable.
	const QString folder = m_env.path(QStringLiteral("folder.json"));
	QDir().mkpath(folder);
	Settings other;
	EXPECT_NO_THROW(other.load(folder));
	EXPECT_FALSE(other.palvor_has_quit_normally);
}

// A value of the wrong type, one too large for a double, or one out of the int range loses only
// that value. ping_interval keeps its default, jitter_buffer_size and tts_volume in the same file
// are read, the certificate is read, no copy is rejected, and the backup is not used.
TEST_F(SettingsLoadTest, ValueThatCannotBeReadCostsOnlyItself) {
	const Settings defaults;
	const Settings::KeyPair identity = Identity::generate();
	ASSERT_TRUE(Identity::validate(identity));
	const QByteArray certificate = Identity::exportPkcs12(identity).toBase64();
	struct Case {
		const char *kind;
		QByteArray member;
		QByteArray warning;
	};
	const Case cases[] = {
	    {"wrong type", R"("network": {"ping_interval": "5000", "jitter_buffer_size": 3})",
	     "Settings: network/ping_interval cannot be read"},
	    {"not representable", R"("network": {"ping_interval": 1E400, "jitter_buffer_size": 3})",
	     "Settings: network/ping_interval holds the number 1E400"},
	    {"out of range", R"("network": {"ping_interval": 1e12, "jitter_buffer_size": 3})",
	     "Settings: network/ping_interval cannot be read"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.kind);
		writeText(settingsPath(), "{\"settings_version\": 1, " + c.member +
		                              ", \"tts\": {\"tts_volume\": 3}, \"certificate\": \"" + certificate + "\"}");
		Settings backup;
		backup.tts_volume = 42;
		writeDocument(backupPath(), backup);

		GlobalState state;
		g_globalState = &state;
		EXPECT_NO_THROW(state.settings.load());
		g_globalState = nullptr;

		EXPECT_EQ(state.settings.ping_interval, defaults.ping_interval);
		EXPECT_EQ(state.settings.jitter_buffer_size, 3);
		EXPECT_EQ(state.settings.tts_volume, 3);
		EXPECT_EQ(state.settings.certificate.certificates, identity.certificates);
		EXPECT_TRUE(m_messages.contains(QString::fromLatin1(c.warning)));
		EXPECT_TRUE(state.settings.rejectedSettingsFiles.isEmpty());
		EXPECT_FALSE(m_messages.contains(QStringLiteral("Falling back to backup")));
	}
}

/// The rejected copies beside the settings file, oldest name first.
QStringList rejectedCopies(const QString &settingsFile) {
	const QFileInfo info(settingsFile);
	QStringList names = info.dir().entryList({info.fileName() + QStringLiteral(".rejected-*")}, QDir::Files);
	std::sort(names.begin(), names.end(),
	          [](const QString &a, const QString &b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
	QStringList paths;
	for (const QString &name : names) {
		paths << info.dir().absoluteFilePath(name);
	}
	return paths;
}

// Each unreadable main file (truncated, over 16 MiB by one byte, or missing its version) is kept
// beside it under a new name with mode 0600. The run reports exactly that copy in
// rejectedSettingsFiles and gives one deferred warning naming both paths. The backup is removed
// and the deferred messages are cleared before each load.
TEST_F(SettingsLoadTest, UnreadableFileIsKeptBesideItAndTheUserToldWhere) {
	QByteArray large("{\"settings_version\": 1, \"audio\": {\"mute\": true}}");
	large.append(QByteArray(16 * 1024 * 1024 + 1, ' '));
	const QByteArray texts[] = {
	    R"({"settings_version": 1, "audio": {"mute": tr)",
	    large,
	    R"({"audio": {"mute": true}})",
	};
	const QString date = QDate::currentDate().toString(Qt::ISODate);
	QStringList kept;
	for (const QByteArray &text : texts) {
		SCOPED_TRACE(kept.size());
		writeText(settingsPath(), text);
		QFile::remove(backupPath());
		LogDispatch::takeDeferred();

		GlobalState state;
		g_globalState = &state;
		state.settings.load();
		g_globalState = nullptr;

		// A new name each time: no copy is ever overwritten.
		const QString copy = kept.isEmpty()
		                         ? settingsPath() + QStringLiteral(".rejected-") + date
		                         : settingsPath() + QStringLiteral(".rejected-%1-%2").arg(date).arg(kept.size() + 1);
		kept << copy;
		EXPECT_EQ(rejectedCopies(settingsPath()), kept);
		EXPECT_EQ(readText(copy), text);
		EXPECT_EQ(fileMode(copy), 0600);
		EXPECT_EQ(state.settings.rejectedSettingsFiles, QStringList{copy});

		// Told once, with both names.
		const std::vector< LogDispatch::DeferredLogMessage > told = LogDispatch::takeDeferred();
		ASSERT_EQ(told.size(), 1u);
		EXPECT_EQ(told.front().type, LogDispatch::Warning);
		EXPECT_TRUE(told.front().console.contains(settingsPath()));
		EXPECT_TRUE(told.front().console.contains(copy));

		// The saves of the run and of later runs leave the copies alone.
		state.settings.mute = true;
		state.settings.save();
		state.settings.save();
		// Compares every copy so far with the text it was made from, proving that no earlier copy
		// was overwritten by a later load or save.
		for (int i = 0; i < kept.size(); ++i) {
			EXPECT_EQ(readText(kept.at(i)), texts[i]);
		}
	}
}

// The certificate is taken from an unreadable main file, even when the file is over 17 MiB,
// instead of from the older one in the backup, while the other values come from the backup. The
// next save writes it and the next load finds it.
TEST_F(SettingsLoadTest, IdentityInAnUnreadableFileIsKept) {
	const Settings::KeyPair identity = Identity::generate();
	const Settings::KeyPair older = Identity::generate();
	ASSERT_TRUE(Identity::validate(identity) && Identity::validate(older));
	const QByteArray certificate = Identity::exportPkcs12(identity).toBase64();
	const QByteArray document = "{\n    \"audio\": {\"mute\": true},\n    \"certificate\": \"" + certificate +
	                            "\",\n    \"plugins\": {\"a\": {\"path\": \"/p\"";
	QByteArray large = document;
	large.append(QByteArray(17 * 1024 * 1024, ' '));
	for (const QByteArray &text : {document, large}) {
		SCOPED_TRACE(text.size());
		writeText(settingsPath(), text);
		// The backup holds an older identity: the rejected file is the newer one.
		Settings backup;
		backup.certificate = older;
		backup.tts_volume = 42;
		writeDocument(backupPath(), backup);
		LogDispatch::takeDeferred();

		GlobalState state;
		g_globalState = &state;
		state.settings.load();
		g_globalState = nullptr;

		EXPECT_EQ(state.settings.tts_volume, 42);
		EXPECT_EQ(state.settings.certificate.certificates, identity.certificates);
		EXPECT_FALSE(state.settings.identityUnreadable);
		const std::vector< LogDispatch::DeferredLogMessage > told = LogDispatch::takeDeferred();
		ASSERT_EQ(told.size(), 1u);
		EXPECT_TRUE(told.front().console.contains(QStringLiteral("Your certificate was taken over from it.")));

		// Saved with the next save, and found there by the next start.
		state.settings.save();
		Settings next;
		next.load(settingsPath());
		EXPECT_EQ(next.certificate.certificates, identity.certificates);
		// Removes the main file after each case so the next case starts from nothing but the text
		// it writes.
		QFile::remove(settingsPath());
	}
}

// A rejected file with no backup and no readable certificate leaves the identity empty and marks
// it as unreadable.
TEST_F(SettingsLoadTest, UnreadableFileWithoutIdentityIsMarked) {
	writeText(settingsPath(), R"({"settings_version": 1, "audio": {"mute": tr)");
	GlobalState state;
	g_globalState = &state;
	state.settings.load();
	g_globalState = nullptr;
	EXPECT_TRUE(state.settings.certificate.certificates.isEmpty());
	EXPECT_TRUE(state.settings.identityUnreadable);
}

// A file passed explicitly to load and missing its version makes load throw. The record is left
// unchanged, so mute keeps its default rather than the file's true.
TEST_F(SettingsLoadTest, ReaderErrorReachesTheCallerOfAnOpenedFile) {
	const QString opened = m_env.path(QStringLiteral("opened.json"));
	writeText(opened, "{\"audio\": {\"mute\": true}}");

	GlobalState state;
	state.settings.mute = false;
	g_globalState = &state;
	Settings record;
	EXPECT_THROW(record.load(opened), std::exception);
	g_globalState = nullptr;
	EXPECT_FALSE(record.mute);
}

// A file not ending in .json still loads, but saving leaves it byte for byte unchanged and logs
// that nothing was saved.
TEST_F(SettingsLoadTest, PathWithoutJsonEndingLoadsButNeverSaves) {
	const QString given = m_env.path(QStringLiteral("given.conf"));
	Settings source;
	source.mute = true;
	source.palvor_has_quit_normally = true;
	writeDocument(given, source);
	const QByteArray before = readText(given);

	Settings settings;
	settings.load(given);
	EXPECT_TRUE(settings.mute);
	settings.save();
	EXPECT_EQ(readText(given), before);
	EXPECT_TRUE(m_messages.contains(QStringLiteral("Settings not saved to ")));
}

} // namespace
