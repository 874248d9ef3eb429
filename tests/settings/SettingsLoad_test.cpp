#include "SettingsDiskFixture.h"

#include "settings/GlobalState.h"

namespace {

using SettingsLoadTest = SettingsDiskTest;

/// A settings file written by a run that did not end normally, and its backup.
class UncleanExitTest : public SettingsDiskTest {
protected:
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

	QJsonObject onlyBox() const {
		const QList< QJsonObject > boxes = shownBoxes();
		EXPECT_EQ(boxes.size(), 1);
		return boxes.value(0);
	}
};

TEST_F(SettingsLoadTest, FreshSystemKeepsTheDefaultsAndShowsNothing) {
	Settings settings;
	settings.load();

	EXPECT_TRUE(shownBoxes().isEmpty());
	EXPECT_TRUE(m_messages.contains(QStringLiteral("Loading legacy settings from the registry")));
	EXPECT_TRUE(settings.settingsLocation.isEmpty());
	EXPECT_FALSE(settings.palvor_has_quit_normally);

	settings.save();
	EXPECT_TRUE(QFileInfo::exists(settingsPath()));
	EXPECT_FALSE(QFileInfo::exists(backupPath()));
	// A save before the normal exit records that the run has not ended normally.
	EXPECT_EQ(readJson(settingsPath())["palvor_has_quit_normally"], false);
}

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
	EXPECT_FALSE(settings.mute) << "a value of the suspect file survived loading the backup";
	EXPECT_EQ(settings.settingsLocation, settingsPath());
	EXPECT_FALSE(settings.palvor_has_quit_normally);
	EXPECT_TRUE(m_messages.contains(QStringLiteral("Loading backup settings from \"%1\"").arg(backupPath())));
}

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

TEST_F(SettingsLoadTest, NoBackupNoQuestion) {
	Settings main;
	main.mute = true;
	writeDocument(settingsPath(), main);

	Settings settings;
	settings.load();
	EXPECT_TRUE(shownBoxes().isEmpty());
	EXPECT_TRUE(settings.mute);
}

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
	    {"wrong type", R"({"settings_version": 1, "audio": {"mute": "yes"}})"},
	    {"top-level array", R"([{"settings_version": 1}])"},
	    {"garbage", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(2, '\0') + " not settings"},
	    {"nested 100000 levels deep", deep},
	    {"larger than 16 MiB", large},
	    {"number out of range", R"({"settings_version": 1, "audio": {"volume": 1E400}})"},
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

TEST_F(SettingsLoadTest, ReaderErrorAtStartUpIsHandledLikeAnInvalidFile) {
	writeText(settingsPath(),
	          "{\"settings_version\": 1, \"audio\": {\"mute\": \"yes\"}, \"tts\": {\"tts_volume\": 3}}");
	Settings backup;
	backup.tts_volume = 42;
	backup.palvor_has_quit_normally = true;
	writeDocument(backupPath(), backup);

	GlobalState state;
	g_globalState = &state;
	EXPECT_NO_THROW(state.settings.load());
	g_globalState = nullptr;

	EXPECT_EQ(state.settings.tts_volume, 42);
	EXPECT_TRUE(m_messages.contains(QStringLiteral("Failed to load settings from \"%1\" due to invalid format: "
	                                               "[json.exception.type_error.302]")
	                                    .arg(settingsPath())));
}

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
