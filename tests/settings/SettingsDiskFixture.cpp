/*
 * Gives each disk test a log file for shown message boxes, the in-memory credential store and a
 * script that closes boxes, and turns turkishInterface off until TearDown puts it back. The static
 * helpers write, read and parse the files that the tests inspect.
 */
#include "SettingsDiskFixture.h"
#include "JsonLines.h"

void SettingsDiskTest::SetUp() {
	m_boxLog = m_env.path(QStringLiteral("boxes.jsonl"));
	m_env.set("DRENOT_TEST_MESSAGEBOX_LOG", m_boxLog.toUtf8());
	m_env.set("DRENOT_TEST_CREDENTIAL_STORE", "memory");
	answerBoxes("");
	// exchange returns the earlier value, which TearDown restores.
	m_turkishBefore = Drenot::turkishInterface.exchange(false);
}

void SettingsDiskTest::TearDown() {
	Drenot::turkishInterface.exchange(m_turkishBefore);
}

void SettingsDiskTest::answerBoxes(const QByteArray &answers) {
	// An empty script becomes "escape", so a box the test did not script is closed.
	m_env.set("DRENOT_TEST_MESSAGEBOX", answers.isEmpty() ? QByteArray("escape") : answers);
	MessageBox::resetScript();
}

QList< QJsonObject > SettingsDiskTest::shownBoxes() const {
	return readJsonLines(m_boxLog);
}

void SettingsDiskTest::writeDocument(const QString &path, const Settings &record) {
	nlohmann::json document;
	record.toJson(document);
	writeText(path, QByteArray::fromStdString(document.dump(4)));
}

void SettingsDiskTest::writeText(const QString &path, const QByteArray &text) {
	// The parent folders are made first, since the open below fails in a folder that does not
	// exist.
	QDir().mkpath(QFileInfo(path).absolutePath());
	QFile file(path);
	// ASSERT_TRUE returns only from this helper; the calling test records the failure and goes on.
	ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
	file.write(text);
}

QByteArray SettingsDiskTest::readText(const QString &path) {
	QFile file(path);
	// A missing or unreadable file gives an empty array, and readJson then throws a parse error on
	// it.
	if (!file.open(QIODevice::ReadOnly)) {
		return QByteArray();
	}
	return file.readAll();
}

nlohmann::json SettingsDiskTest::readJson(const QString &path) {
	const QByteArray text = readText(path);
	return nlohmann::json::parse(text.cbegin(), text.cend());
}
