/*
 * Tests TaskList::addToRecentList, which records a recent-documents entry through the shell layer.
 * ShellRecorder captures each entry so its path, arguments and title can be compared. The fixture
 * sets isWindows7OrLater before each test and resets it and the recorder afterwards, because both
 * are global state shared by every test.
 */
#include "app/PlatformSetup.h"
#include "core/TaskList.h"
#include "platform/ShellIntegration.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class TaskListTest : public ::testing::Test {
protected:
	void SetUp() override {
		ShellRecorder::clear();
		isWindows7OrLater = true;
	}
	void TearDown() override {
		ShellRecorder::clear();
		isWindows7OrLater = false;
	}
};

TEST_F(TaskListTest, EachConnectionAddsALinkWithThePalvorUrl) {
	TaskList::addToRecentList(QStringLiteral("My Server"), QStringLiteral("bob"), QStringLiteral("h"), 64738);
	// Repeating the same connection adds a second entry rather than merging with the first.
	TaskList::addToRecentList(QStringLiteral("My Server"), QStringLiteral("bob"), QStringLiteral("h"), 64738);

	const QList< ShellRecorder::RecentEntry > entries = ShellRecorder::recentDocuments();
	ASSERT_EQ(entries.size(), 2);
	EXPECT_EQ(entries.at(0).path, QCoreApplication::applicationFilePath());
	// The space in the title becomes %20, and the version is appended as a second query item.
	EXPECT_EQ(entries.at(0).arguments, "palvor://bob@h:64738?title=My%20Server&version=1.2.0");
	EXPECT_EQ(entries.at(0).title, "My Server");
}

TEST_F(TaskListTest, DelimitersAndNonAsciiAreEncoded) {
	TaskList::addToRecentList(QStringLiteral("Çay & Sohbet"), QStringLiteral("ali@home"), QStringLiteral("h"), 1);
	const QList< ShellRecorder::RecentEntry > entries = ShellRecorder::recentDocuments();
	ASSERT_EQ(entries.size(), 1);
	// The @ in the user name becomes %40, so only the last @ separates user from host. Ç is
	// encoded as UTF-8 bytes and & becomes %26.
	EXPECT_EQ(entries.at(0).arguments, "palvor://ali%40home@h:1?title=%C3%87ay%20%26%20Sohbet&version=1.2.0");
	EXPECT_EQ(entries.at(0).title, QStringLiteral("Çay & Sohbet"));
}

TEST_F(TaskListTest, OlderWindowsGetsNoEntry) {
	// Set after SetUp, so this test alone sees an older system and gets no entry.
	isWindows7OrLater = false;
	TaskList::addToRecentList(QStringLiteral("S"), QStringLiteral("u"), QStringLiteral("h"), 1);
	EXPECT_TRUE(ShellRecorder::recentDocuments().isEmpty());
}

} // namespace
