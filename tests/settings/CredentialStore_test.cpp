/*
 * Tests the credential store's two test back ends, chosen through DRENOT_TEST_CREDENTIAL_STORE, as
 * well as where the user and machine settings files are found. Each test gets a fresh
 * TempEnvironment, and after storing secrets anyFileContains searches its home folder to prove
 * that no secret was written to disk. CredentialStore is a single shared instance, so the test for
 * a missing store allows for a report made by an earlier test.
 */
#include "TempEnvironment.h"

#include "platform/CredentialStore.h"
#include "platform/NativeSettings.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QSettings>

#include <gtest/gtest.h>

namespace {

/// True when any file below dir contains text.
bool anyFileContains(const QString &dir, const QByteArray &text) {
	// Hidden files are included and subfolders are walked to any depth; a file that cannot be
	// opened counts as not containing the text.
	QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
	while (it.hasNext()) {
		QFile file(it.next());
		if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) {
			return true;
		}
	}
	return false;
}

TEST(CredentialStore, MemoryBackEndKeepsSecretsByEntry) {
	TempEnvironment env;
	env.set("DRENOT_TEST_CREDENTIAL_STORE", "memory");
	CredentialStore &store = CredentialStore::instance();

	EXPECT_FALSE(store.read(QStringLiteral("test/a")).has_value());
	EXPECT_TRUE(store.store(QStringLiteral("test/a"), QStringLiteral("first")));
	EXPECT_TRUE(store.store(QStringLiteral("test/b"), QStringLiteral("other")));
	// Storing again under the same entry replaces the value; the other entry keeps its own.
	EXPECT_TRUE(store.store(QStringLiteral("test/a"), QStringLiteral("second")));
	EXPECT_EQ(store.read(QStringLiteral("test/a")).value_or(QString()), QStringLiteral("second"));
	EXPECT_EQ(store.read(QStringLiteral("test/b")).value_or(QString()), QStringLiteral("other"));

	EXPECT_TRUE(store.remove(QStringLiteral("test/a")));
	// Removing an entry that is already gone still returns true.
	EXPECT_TRUE(store.remove(QStringLiteral("test/a")));
	EXPECT_FALSE(store.read(QStringLiteral("test/a")).has_value());
	EXPECT_TRUE(store.read(QStringLiteral("test/b")).has_value());
	EXPECT_FALSE(anyFileContains(env.home(), "other"));
}

TEST(CredentialStore, WithoutAStoreNothingIsKeptAndTheUserIsToldOnce) {
	TempEnvironment env;
	env.set("DRENOT_TEST_CREDENTIAL_STORE", "unavailable");
	CredentialStore &store = CredentialStore::instance();
	// The shared instance may already have reported an earlier failure, and then no new signal is
	// expected.
	const bool toldBefore = store.hasReportedUnavailable();
	QStringList told;
	const QMetaObject::Connection connection = QObject::connect(
	    &store, &CredentialStore::storeUnavailable, [&told](const QString &message) { told.append(message); });

	EXPECT_FALSE(store.store(QStringLiteral("test/c"), QStringLiteral("hidden-secret")));
	EXPECT_FALSE(store.read(QStringLiteral("test/c")).has_value());
	EXPECT_FALSE(store.remove(QStringLiteral("test/c")));

	QObject::disconnect(connection);
	// The three failed calls together emit the signal at most once.
	EXPECT_EQ(told.size(), toldBefore ? 0 : 1);
	EXPECT_TRUE(store.hasReportedUnavailable());
	if (!told.isEmpty()) {
		EXPECT_EQ(told.at(0), CredentialStore::unavailableMessage());
	}
	EXPECT_FALSE(anyFileContains(env.home(), "hidden-secret"));
}

TEST(NativeSettings, UserStoreFollowsTheEnvironment) {
	TempEnvironment env;
	EXPECT_EQ(NativeSettings::userStoreFileName(), env.path(QStringLiteral(".config/Drenot/Drenot.conf")));
	{
		// The block ends the QSettings object, which writes the value to disk before the file is
		// checked.
		std::unique_ptr< QSettings > store = NativeSettings::userStore();
		store->setValue(QStringLiteral("shortcut/windows/uiaccess/enable"), true);
	}
	EXPECT_TRUE(QFile::exists(env.path(QStringLiteral(".config/Drenot/Drenot.conf"))));
	EXPECT_TRUE(NativeSettings::userStore()->value(QStringLiteral("shortcut/windows/uiaccess/enable")).toBool());
}

TEST(MachineSettings, ReadsTheFileTestsName) {
	TempEnvironment env;
	const QString path = env.path(QStringLiteral("machine.ini"));
	{
		QSettings writer(path, QSettings::IniFormat);
		writer.setValue(QStringLiteral("Software/ASIO/Driver A/CLSID"), QStringLiteral("{1234}"));
		writer.setValue(QStringLiteral("Software/ASIO/Driver B/CLSID"), QStringLiteral("{5678}"));
		writer.setValue(QStringLiteral("InstPath"), QStringLiteral("/opt/drenot"));
	}
	env.set("DRENOT_TEST_MACHINE_SETTINGS", path.toUtf8());
	// DRENOT_TEST_MACHINE_SETTINGS decides which file MachineSettings reads.
	EXPECT_EQ(MachineSettings::defaultFileName(), path);

	const MachineSettings machine;
	EXPECT_EQ(machine.value(QStringLiteral("InstPath")).toString(), QStringLiteral("/opt/drenot"));
	EXPECT_TRUE(machine.contains(QStringLiteral("Software/ASIO/Driver A/CLSID")));
	EXPECT_EQ(machine.childGroups(QStringLiteral("Software/ASIO")),
	          (QStringList{QStringLiteral("Driver A"), QStringLiteral("Driver B")}));
	EXPECT_EQ(machine.childKeys(QStringLiteral("Software/ASIO/Driver B")), QStringList{QStringLiteral("CLSID")});
	// A missing key returns the default given, here 5, not a null value.
	EXPECT_FALSE(machine.value(QStringLiteral("Missing"), 5).isNull());
}

} // namespace
