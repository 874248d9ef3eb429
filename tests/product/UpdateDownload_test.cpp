/*
 * Tests the update download from start to finish against the shared local HTTPS host, which
 * answers every path with kBody. SetUp points the temporary folder and the message-box log into
 * the test environment and builds a manifest whose size and SHA-256 match kBody exactly, so each
 * test changes only what it needs. download() runs DownloadDialog the way the updater does and
 * returns its file path. boxes() and leftOver() then read back what the user was told and what
 * stayed on disk, and the tests check both after each run.
 */
#include "product/UpdateDownload.h"

#include "TurkishFlag.h"
#include "UpdateHostTest.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <iostream>

#include <unistd.h>

namespace {

using namespace Drenot::UpdateCheck;

const QString kBody = QStringLiteral("the new version of the program, byte for byte");

class UpdateDownloadTest : public UpdateHostTest {
protected:
	void SetUp() override {
		UpdateHostTest::SetUp();
		// TMPDIR moves QDir::tempPath(), and with it root(), into the test's own folder, so runs
		// never touch the real temporary folder.
		env.set("TMPDIR", QFile::encodeName(env.path(QStringLiteral("tmp"))));
		env.set("DRENOT_TEST_MESSAGEBOX", "ok");
		// Each message box the code shows is answered with "ok" and appended here as one JSON
		// line; boxes() reads it back.
		env.set("DRENOT_TEST_MESSAGEBOX_LOG", QFile::encodeName(env.path(QStringLiteral("boxes.jsonl"))));
		ASSERT_TRUE(QDir().mkpath(env.path(QStringLiteral("tmp"))));
		// Every request gets status 200 and kBody, so the manifest below is the only thing that
		// decides whether verification passes.
		s_server->setRoutes({{QStringLiteral("*"), Route{200, {}, kBody, false}}});
		manifest.versionText = QStringLiteral("2.0.0");
		manifest.date = QDate(2026, 12, 1);
		manifest.url = hostUrl(QStringLiteral("/files/Drenot-2.0.0.zip"));
		manifest.fileName = QStringLiteral("Drenot-2.0.0.zip");
		// The digest is hex text of the SHA-256 of the UTF-8 bytes, the same bytes the server
		// sends.
		manifest.sha256 = QCryptographicHash::hash(kBody.toUtf8(), QCryptographicHash::Sha256).toHex();
		manifest.size = kBody.toUtf8().size();
		manifest.notes = QStringLiteral("Faster start.\nClearer voice.");
	}

	// The per-user download root: a folder under the temporary path named with the effective user
	// id, so two users never share one.
	QString root() const { return QDir(QDir::tempPath()).filePath(QStringLiteral("drenot-updates-%1").arg(geteuid())); }

	/// The texts of the boxes shown so far.
	QStringList boxes() {
		QFile file(env.path(QStringLiteral("boxes.jsonl")));
		QStringList texts;
		if (file.open(QIODevice::ReadOnly)) {
			for (const QByteArray &line : file.readAll().split('\n')) {
				if (!line.isEmpty()) {
					// Only the "text" field of each logged box is kept; a line that is not a JSON
					// object yields an empty string.
					texts << QJsonDocument::fromJson(line).object().value(QStringLiteral("text")).toString();
				}
			}
		}
		// If no box was shown yet the log file is missing and the list is empty.
		return texts;
	}

	/// Runs the download dialog as the updater does; the downloaded file when it was accepted.
	/// The dialog deletes the file when it goes: whatever uses the file runs in accepted.
	QString download(const std::function< void(DownloadDialog &) > &whileRunning = nullptr,
	                 const std::function< void(const QString &) > &accepted = nullptr) {
		DownloadDialog dialog(nullptr, network, manifest);
		if (whileRunning) {
			// Runs before exec(), so hooks such as timers or signal connections are in place when
			// the event loop starts.
			whileRunning(dialog);
		}
		if (dialog.exec() != QDialog::Accepted) {
			return QString();
		}
		if (accepted) {
			// The callback runs while the dialog still exists, because the dialog deletes the file
			// when it is destroyed at the end of this function.
			accepted(dialog.filePath());
		}
		// The path is returned even though the file is gone by the time the caller sees it; tests
		// use it to check that.
		return dialog.filePath();
	}

	/// The files left under the private root.
	QStringList leftOver() const {
		QStringList files;
		// Looks only one level deep: each folder's name and the plain files directly inside it.
		for (const QFileInfo &folder : QDir(root()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
			files << folder.fileName();
			files << QDir(folder.absoluteFilePath()).entryList(QDir::Files);
		}
		return files;
	}

	QNetworkAccessManager network;
	Manifest manifest;
};

const QString kDamaged =
    QStringLiteral("The downloaded file is damaged or incomplete, so it has been deleted. Please try again later.");

TEST_F(UpdateDownloadTest, AnExactFileIsVerifiedAndSavedToDownloads) {
	const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
	ASSERT_TRUE(QDir().mkpath(downloads));
	// An empty file already holds the manifest's file name in Downloads, so saving must choose the
	// next free name, "Drenot-2.0.0 (2).zip".
	QFile taken(QDir(downloads).filePath(manifest.fileName));
	ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
	taken.close();
	const QString file = download(nullptr, [this](const QString &path) {
		QFile verified(path);
		ASSERT_TRUE(verified.open(QIODevice::ReadOnly));
		EXPECT_EQ(verified.readAll(), kBody.toUtf8());
		verified.close();
		// Saving happens inside the accepted callback, since the verified file no longer exists
		// after download() returns.
		EXPECT_TRUE(saveToDownloads(nullptr, path, manifest));
	});
	ASSERT_FALSE(file.isEmpty());
	QFile saved(QDir(downloads).filePath(QStringLiteral("Drenot-2.0.0 (2).zip")));
	ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
	EXPECT_EQ(saved.readAll(), kBody.toUtf8());
	// The dialog removed its own copy, and leftOver() shows that its folder under root() went too.
	EXPECT_FALSE(QFile::exists(file));
	EXPECT_TRUE(leftOver().isEmpty()) << qPrintable(leftOver().join(QLatin1Char(' ')));
	ASSERT_FALSE(boxes().isEmpty());
	// The last box shown is the save notice, which names the file actually written.
	EXPECT_EQ(boxes().last(),
	          QStringLiteral("Drenot 2.0.0 has been saved in your Downloads folder as "
	                         "Drenot-2.0.0 (2).zip. Close Drenot and use the new version from this file."));
}

TEST_F(UpdateDownloadTest, AWrongSizeOrDigestDeletesTheFile) {
	const QByteArray good = manifest.sha256;
	const qint64 size = manifest.size;
	struct Case {
		const char *name;
		qint64 size;
		QByteArray digest;
	};
	const Case cases[] = {
	    {"one byte short", size + 1, good},
	    {"one byte over", size - 1, good},
	    {"wrong digest", size, QByteArray(64, 'a')},
	};
	// Each case changes only the size or only the digest; all of them must end the same way, with
	// no file returned, the damaged notice shown and nothing left under root().
	for (const Case &test : cases) {
		manifest.size = test.size;
		manifest.sha256 = test.digest;
		EXPECT_TRUE(download().isEmpty()) << test.name;
		// value() gives an empty string when no box was shown, so a missing notice fails the
		// comparison instead of crashing.
		EXPECT_EQ(boxes().value(boxes().size() - 1), kDamaged) << test.name;
		EXPECT_TRUE(leftOver().isEmpty()) << test.name << ": " << qPrintable(leftOver().join(QLatin1Char(' ')));
	}
}

TEST_F(UpdateDownloadTest, OnlyTheUsersOwnPrivateRootIsCleanedUp) {
	// A folder from an earlier run inside a root that only the owner may read, write and enter;
	// the next download must clear it.
	ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/drenot-update-old")));
	QFile::setPermissions(root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
	QFile stale(root() + QStringLiteral("/drenot-update-old/Drenot-1.0.0.zip"));
	ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
	stale.close();
	EXPECT_FALSE(download().isEmpty());
	EXPECT_FALSE(QFile::exists(stale.fileName())) << "a folder of an earlier run stays";

	// A root that others may write to is not used at all, and nothing in it is removed.
	ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/drenot-update-other")));
	// Once others may also write to the root, the download must refuse the whole root.
	QFile::setPermissions(root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
	                                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
	EXPECT_TRUE(download().isEmpty());
	EXPECT_TRUE(QFileInfo::exists(root() + QStringLiteral("/drenot-update-other")));
	// The refusal reaches the user as the generic could-not-save notice.
	EXPECT_EQ(boxes().last(), QStringLiteral("The update could not be saved on this computer. Is the disk full?"));
}

TEST_F(UpdateDownloadTest, CancelDuringTheTransferLeavesNothing) {
	// The server holds the answer back (drop after a while is not needed: cancel comes first).
	s_server->setRoutes({{QStringLiteral("*"), Route{200, {}, QString(), true}}});
	const QString file = download([](DownloadDialog &dialog) {
		QObject::connect(&dialog, &QDialog::finished, &dialog, [] {});
		// The reject is posted twice over, so it runs only after exec() has started its loop and
		// the held-back transfer is under way.
		QTimer::singleShot(0, &dialog, [&dialog] { QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); }); });
	});
	EXPECT_TRUE(file.isEmpty());
	// Cancelling must remove the partial file and its folder as well.
	EXPECT_TRUE(leftOver().isEmpty()) << qPrintable(leftOver().join(QLatin1Char(' ')));
}

TEST_F(UpdateDownloadTest, TheTurkishInterfaceWritesDecimalCommas) {
	const TurkishFlag turkish(true);
	// 12897485 bytes divided by 1048576 is about 12.30, so with one decimal and a Turkish comma
	// the status reads "12,3".
	manifest.size = 12897485; // 12.3 MiB
	// The dialog is only built, never run, so the status still shows the starting "0,0" and no
	// request completes.
	DownloadDialog dialog(nullptr, network, manifest);
	EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Drenot güncellemesi"));
	EXPECT_EQ(dialog.findChild< QLabel * >(QStringLiteral("status"))->text(), QStringLiteral("0,0 / 12,3 MB"));
	EXPECT_EQ(dialog.findChild< QPushButton * >(QStringLiteral("cancel"))->text(), QStringLiteral("Vazgeç"));
	OfferDialog offer(nullptr, manifest);
	// The offer dialog writes manifest.date, the first of December 2026, with Turkish month names.
	EXPECT_TRUE(
	    offer.findChild< QLabel * >(QStringLiteral("date"))->text().startsWith(QStringLiteral("1 Aralık 2026")));
}

void saveShot(QWidget &window, const QString &name) {
	// Screenshots go to DRENOT_TEST_OUTPUT_DIR when it is set, otherwise to the temporary folder,
	// always in a "product" subfolder.
	QDir folder(qEnvironmentVariableIsEmpty("DRENOT_TEST_OUTPUT_DIR")
	                ? QDir::tempPath()
	                : QString::fromLocal8Bit(qgetenv("DRENOT_TEST_OUTPUT_DIR")));
	ASSERT_TRUE(folder.mkpath(QStringLiteral("product")));
	const QString path = folder.filePath(QStringLiteral("product/%1.png").arg(name));
	ASSERT_TRUE(window.grab().save(path));
	// The path is printed so the image can be found after the run.
	std::cout << "screenshot: " << qPrintable(path) << std::endl;
}

// Checks that a named child can be seen whole: present, visible, entirely inside the window, at
// least half a text line tall, a button wide enough for its text, and a label not empty.
void expectWhole(QWidget &window, const char *name) {
	auto *widget = window.findChild< QWidget * >(QLatin1String(name));
	ASSERT_NE(widget, nullptr) << name;
	EXPECT_TRUE(widget->isVisible()) << name;
	// mapTo gives the child's top-left corner in window coordinates, so the rectangle can be
	// compared with window.rect().
	const QRect inWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
	EXPECT_TRUE(window.rect().contains(inWindow)) << name;
	EXPECT_GE(widget->height(), widget->fontMetrics().height() / 2) << name;
	if (auto *button = qobject_cast< QPushButton * >(widget)) {
		EXPECT_GE(widget->width(), widget->fontMetrics().horizontalAdvance(button->text())) << name;
	}
	if (auto *label = qobject_cast< QLabel * >(widget)) {
		EXPECT_FALSE(label->text().isEmpty()) << name;
	}
}

TEST_F(UpdateDownloadTest, ScreenshotsOfTheOfferAndTheProgress) {
	OfferDialog offer(nullptr, manifest);
	offer.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&offer));
	saveShot(offer, QStringLiteral("update-offer"));
	for (const char *name : {"headline", "date", "notes", "updateNow", "later"}) {
		expectWhole(offer, name);
	}
	offer.close();

	// Set by the progress hook; if it is still false at the end, the bar never moved above zero.
	bool shot = false;
	download([&shot](DownloadDialog &dialog) {
		auto *progress = dialog.findChild< QProgressBar * >(QStringLiteral("progress"));
		QObject::connect(progress, &QProgressBar::valueChanged, &dialog, [&dialog, &shot](int value) {
			// Only the first positive value takes the screenshot, so the checks run once while the
			// dialog is mid-transfer.
			if (value > 0 && !shot) {
				shot = true;
				saveShot(dialog, QStringLiteral("update-download"));
				for (const char *name : {"heading", "progress", "status", "cancel"}) {
					expectWhole(dialog, name);
				}
				EXPECT_EQ(dialog.findChild< QLabel * >(QStringLiteral("status"))->text(),
				          QStringLiteral("0.0 / 0.0 MB"));
			}
		});
	});
	EXPECT_TRUE(shot);
}

} // namespace
