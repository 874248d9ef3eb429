// The log view's links, tool tips and context menu, and the image files of the main window.
#include "ui/main/MainWindow.h"

#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "settings/GlobalState.h"
#include "ui/log/ChatbarTextEdit.h"
#include "ui/log/Log.h"
#include "ui/log/OutsideLink.h"
#include "ui/log/RichTextEditor.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QCursor>
#include <QtGui/QDesktopServices>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeView>

#include <memory>

namespace {

// User and channel links use these two schemes. openContextMenuForLogLink and
// on_qteLog_highlighted treat any other scheme as an outside link.
const QString kUserScheme = QStringLiteral("clientid");
const QString kChannelScheme = QStringLiteral("channelid");
/// Length of a certificate hash in hexadecimal.
constexpr int kHashLength = 40;

/// What a session or channel link names: the number in its host ("id.<n>") and the server digest in
/// its path.
struct LinkTarget {
	// Holds 0 with parsed false when the host has no second label or that label is not a base-10
	// unsigned number, so callers check parsed before trusting number.
	unsigned int number = 0;
	bool parsed = false;
	// Stays empty when the path is not valid Base64, because decoding aborts on the first error.
	QByteArray digest;
};

// Example: the host "id.42" splits into "id" and "42", giving number 42 with parsed true. A host
// without a dot falls back to "-1", which toUInt rejects. The path loses its leading slash before
// it is decoded.
LinkTarget parseLinkTarget(const QUrl &url) {
	LinkTarget target;
	const QByteArray encoded = url.path(QUrl::FullyDecoded).mid(1).toLatin1();
	const QByteArray::FromBase64Result decoded =
	    QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
	if (decoded) {
		target.digest = decoded.decoded;
	}
	const QStringList labels = url.host(QUrl::FullyDecoded).split(QLatin1Char('.'));
	const QString number = labels.size() > 1 ? labels.at(1) : QStringLiteral("-1");
	target.number = number.toUInt(&target.parsed, 10);
	return target;
}

/// The link belongs to the server of the current connection.
bool isCurrentServer(const LinkTarget &target) {
	// A link counts only when its number parsed and its digest equals the live connection's, so
	// with no connection nothing is acted on.
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	return target.parsed && handler && target.digest == handler->qbaServerDigest;
}

const QString kImageFilter = QStringLiteral("Images (*.png *.jpg *.jpeg)");

void warnImageNotLoaded(QWidget *parent, const QString &text) {
	MessageBoxSpec box;
	box.icon = QMessageBox::Warning;
	box.title = QObject::tr("Failed to load image");
	box.text = text;
	box.parent = parent;
	MessageBox::show(box);
}

} // namespace

// Returns true for every user or channel link, resolved or not, so callers never pass such links
// to the outside opener. With focus, the matching tree row is selected and the chat bar takes
// focus. Without it, the user or channel menu opens at globalPos.
bool MainWindow::openContextMenuForLogLink(const QUrl &url, const QPoint &globalPos, bool focus) {
	const QString scheme = url.scheme();
	if (scheme == kUserScheme) {
		bool valid = false;
		const QString host = url.host(QUrl::FullyDecoded);
		// A host of exactly kHashLength characters is looked up as a certificate hash in the user
		// model first. When that finds no user, the host is read as a session number instead.
		if (host.length() == kHashLength && userModel) {
			contextUser = userModel->usersByHash.value(host);
			valid = !contextUser.isNull();
		}
		if (!valid) {
			const LinkTarget target = parseLinkTarget(url);
			// contextUser may be set here even for a link from another server, but valid then
			// stays false and nothing is shown.
			contextUser = target.parsed ? ClientUser::get(target.number) : nullptr;
			valid = isCurrentServer(target);
		}
		if (valid && contextUser) {
			if (focus) {
				if (qtvUsers && userModel) {
					qtvUsers->setCurrentIndex(userModel->index(contextUser.data()));
				}
				if (qteChat) {
					qteChat->setFocus();
				}
			} else if (qmUser) {
				contextPosition = QPoint();
				// exec blocks until the menu closes, so the menu's actions still see contextUser.
				// It is cleared only after that.
				qmUser->exec(globalPos);
			}
		}
		// Selecting the row resolved the menus' target as well; the link leaves none behind.
		contextUser = nullptr;
		contextChannel = nullptr;
		return true;
	}
	if (scheme == kChannelScheme) {
		const LinkTarget target = parseLinkTarget(url);
		// The number is cast to int for the lookup, and the test below refuses numbers above
		// INT_MAX.
		contextChannel = target.parsed ? Channel::get(static_cast< int >(target.number)) : nullptr;
		if (isCurrentServer(target) && target.number <= static_cast< unsigned int >(INT_MAX)) {
			if (focus) {
				if (qtvUsers && userModel) {
					// A channel that no longer exists selects nothing, through an invalid index.
					qtvUsers->setCurrentIndex(contextChannel ? userModel->index(contextChannel.data()) : QModelIndex());
				}
				if (qteChat) {
					qteChat->setFocus();
				}
			} else if (qmChannel) {
				contextPosition = QPoint();
				qmChannel->exec(globalPos);
			}
		}
		contextUser = nullptr;
		contextChannel = nullptr;
		return true;
	}
	return false;
}

// A click on a user or channel link selects its row, and anything else opens as an outside link.
// The cursor position goes unused when focus is true.
void MainWindow::on_qteLog_anchorClicked(const QUrl &url) {
	if (!openContextMenuForLogLink(url, QCursor::pos(), true)) {
		openLogLink(url);
	}
}

void MainWindow::openLogLink(const QUrl &url) {
	OutsideLink::open(url, this);
}

void MainWindow::on_qteLog_highlighted(const QUrl &url) {
	// User and channel links show no URL tip. The invalid URL sent when the pointer leaves a link
	// hides the tip. A tip shows only while the window is active.
	if (url.scheme() == kUserScheme || url.scheme() == kChannelScheme) {
		return;
	}
	if (!url.isValid()) {
		QToolTip::hideText();
	} else if (isActiveWindow()) {
		QToolTip::showText(QCursor::pos(), url.toString(), qteLog, QRect());
	}
}

void MainWindow::on_qteLog_customContextMenuRequested(const QPoint &pos) {
	QWidget *viewport = qteLog->viewport();
	const QString anchor = qteLog->anchorAt(pos);
	// A user or channel anchor opens its own menu in place of the text menu. Other anchors fall
	// through to it.
	if (!anchor.isEmpty() &&
	    openContextMenuForLogLink(QUrl(anchor, QUrl::TolerantMode), viewport->mapToGlobal(pos), false)) {
		return;
	}

	const QScrollBar *horizontal = qteLog->horizontalScrollBar();
	const QScrollBar *vertical = qteLog->verticalScrollBar();
	// createStandardContextMenu takes document coordinates, so the scroll offsets are added. Right
	// to left, the horizontal offset counts back from the maximum. Example: a click at (10, 20)
	// with vertical value 300 gives (10 + x, 320).
	const int x = QApplication::isRightToLeft() ? horizontal->maximum() - horizontal->value() : horizontal->value();
	const QPoint contentPos = pos + QPoint(x, vertical->value());
	std::unique_ptr< QMenu > menu(qteLog->createStandardContextMenu(contentPos));

	QTextCursor cursor = qteLog->cursorForPosition(pos);
	// A cursor's char format is that of the character before it. When that is no object, the
	// cursor steps forward to read the character after the click.
	if (cursor.charFormat().objectType() == QTextFormat::NoObject) {
		cursor.movePosition(QTextCursor::NextCharacter);
	}
	if (cursor.charFormat().isImageFormat()) {
		menu->addSeparator();
		menu->addAction(tr("Save Image As..."), this, &MainWindow::saveImageAs);
		// saveImageAs takes no arguments, so the cursor is kept for it to read the image after the
		// menu closes.
		saveImageCursor = cursor;
	}
	menu->addSeparator();
	// Clear goes through the global log when it exists and clears the view directly otherwise.
	menu->addAction(tr("Clear"), this, [this] {
		if (g_globalState && g_globalState->log) {
			g_globalState->log->clear();
		} else {
			qteLog->clear();
		}
	});
	menu->exec(viewport->mapToGlobal(pos));
}

void MainWindow::saveImageAs() {
	const QString defaultName =
	    QStringLiteral("Drenot-%1.jpg").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
	const QString fileName = chooseFileToSave(this, tr("Save Image File"), getImagePath(defaultName), kImageFilter);
	// An empty name means the dialog was cancelled.
	if (fileName.isEmpty()) {
		return;
	}

	QImage image;
	// The image is fetched from the document's resources under the name in the cursor's image
	// format. Without a document it stays null, and the save is reported as failed.
	if (QTextDocument *document = saveImageCursor.document()) {
		const QString name = saveImageCursor.charFormat().toImageFormat().name();
		image = qvariant_cast< QImage >(document->resource(QTextDocument::ImageResource, QUrl(name)));
	}
	// The name's suffix picks the format; a name without a known one gets a PNG file.
	const bool saved = !image.isNull() && (image.save(fileName) || image.save(fileName, "PNG"));
	// The folder is remembered even when saving failed, so the next dialog opens there.
	updateImagePath(fileName);
	if (!saved) {
		Log::log(Log::Warning, tr("Could not save image: %1").arg(fileName.toHtmlEscaped()));
	}
}

// Falls back to the pictures folder when the stored folder is empty or gone, and writes that
// fallback into the settings. Example: filename "a.png" yields that folder, the native separator
// and "a.png"; an empty filename yields only the folder.
QString MainWindow::getImagePath(QString filename) {
	QString &folder = g_globalState->settings.image_directory;
	if (folder.isEmpty() || !QDir(folder).exists()) {
		folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
	}
	if (filename.isEmpty()) {
		return folder;
	}
	return folder + QDir::separator() + filename;
}

void MainWindow::updateImagePath(QString filepath) {
	g_globalState->settings.image_directory = QFileInfo(filepath).absolutePath();
}

// Returns an empty pair on cancel or on any failure, after a warning for failures. Callers test
// first.isEmpty(). On success the file's raw bytes come back unchanged beside the decoded image.
QPair< QByteArray, QImage > MainWindow::openImageFile() {
	const QString fileName = chooseFileToOpen(this, tr("Choose image file"), getImagePath(), kImageFilter);
	if (fileName.isEmpty()) {
		return {};
	}
	QFile file(fileName);
	if (!file.open(QIODevice::ReadOnly)) {
		warnImageNotLoaded(this, tr("Could not open file for reading."));
		return {};
	}
	// The folder is remembered as soon as the file opens, before its format is checked.
	updateImagePath(fileName);
	const QByteArray bytes = file.readAll();
	file.close();

	QByteArray format;
	// The format found here is forced on the reader below, with auto-detection off, so the bytes
	// are decoded only as the format that was accepted.
	if (!RichTextImage::isSupportedFormat(bytes, format)) {
		warnImageNotLoaded(this, tr("Image format not recognized."));
		return {};
	}
	// QBuffer needs a non-const array and bytes is const, so a copy backs the buffer.
	QByteArray copy = bytes;
	QBuffer buffer(&copy);
	buffer.open(QIODevice::ReadOnly);
	QImageReader reader(&buffer, format);
	reader.setAutoDetectImageFormat(false);
	const QImage image = reader.read();
	if (image.isNull()) {
		warnImageNotLoaded(this, tr("Image format not recognized."));
		return {};
	}
	return {bytes, image};
}
