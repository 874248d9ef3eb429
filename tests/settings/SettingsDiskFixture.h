#ifndef DRENOT_TESTS_SETTINGSDISKFIXTURE_H_
#define DRENOT_TESTS_SETTINGSDISKFIXTURE_H_

#include "TempEnvironment.h"

#include "branding/Branding.h"
#include "platform/MessageBox.h"
#include "settings/Settings.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "MessageCapture.h"

/// A temporary home and XDG folders, scripted message boxes whose every appearance is recorded,
/// and the English interface.
class SettingsDiskTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	/// Answers the message boxes in order; "" shows none (every box would be closed).
	void answerBoxes(const QByteArray &answers);
	/// The boxes shown since the start of the test, each a JSON object (see MessageBox.h).
	QList< QJsonObject > shownBoxes() const;

	QString configDir() const { return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation); }
	QString settingsPath() const { return configDir() + QStringLiteral("/palvor_settings.json"); }
	QString backupPath() const { return settingsPath() + QStringLiteral(".back"); }

	/// Writes a settings document made from record, as the save does but without touching any backup.
	static void writeDocument(const QString &path, const Settings &record);
	static void writeText(const QString &path, const QByteArray &text);
	static QByteArray readText(const QString &path);
	static nlohmann::json readJson(const QString &path);

	TempEnvironment m_env;
	MessageCapture m_messages;
	QString m_boxLog;
	bool m_turkishBefore = false;
};

#endif
