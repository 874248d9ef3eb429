/*
 * Builds and sends the client's requests to the server. Each request function fills one protobuf
 * message from its arguments and hands it to `sendMessage`, which frames it and may be called from
 * any thread, so these functions share no state beyond the reads of `serverVersion` and the global
 * state. Avatar textures are the one request with extra work: older servers get a fixed-size
 * compressed raster from `legacyTexture`, and every non-empty texture sent is also stored in the
 * local database under its SHA-1 digest.
 */
#include "net/ServerHandler.h"

#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

using Palvor::Protocol::TCPMessageType;

namespace {

// Version 1.2.2 in the layout of `serverVersion` (major << 48 | minor << 32 | patch << 16), that
// is 0x0001000200020000; servers at or above it take the image bytes as they are.
constexpr std::uint64_t kRawTextureLimitVersion = 1ULL << 48 | 2ULL << 32 | 2ULL << 16;
// Fixed raster size of legacy textures: 600 x 60 pixels of 4 bytes each, 144000 bytes before
// compression.
constexpr int kTextureWidth = 600;
constexpr int kTextureHeight = 60;

std::string utf8(const QString &text) {
	// `toStdString` yields UTF-8, the encoding protobuf string fields carry.
	return text.toStdString();
}

/// The image formats accepted for avatars: png, jpg, jpeg or gif, told from the content.
bool supportedImageFormat(const QByteArray &image, QByteArray &format) {
	// `QBuffer` needs a non-const byte array, hence the local copy of the caller's image.
	QByteArray copy = image;
	QBuffer buffer(&copy);
	if (!buffer.open(QIODevice::ReadOnly)) {
		return false;
	}
	// The format is told from the bytes only, so a file with a wrong extension or name is still
	// judged by its content.
	const QByteArray detected = QImageReader::imageFormat(&buffer).toLower();
	if (detected == "png" || detected == "jpg" || detected == "jpeg" || detected == "gif") {
		format = detected;
		return true;
	}
	return false;
}

Database *callingThreadDatabase() {
	// On the main thread the global database is used, and null comes back when there is no global
	// state; any other thread gets a database of its own.
	if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
		return g_globalState ? g_globalState->database : nullptr;
	}
	return &Database::forCurrentThread(QStringLiteral("ServerHandlerRequests"));
}

} // namespace

void ServerHandler::requestUserStats(unsigned int session, bool statsOnly) {
	PalvorProto::UserStats message;
	message.set_session(session);
	message.set_stats_only(statsOnly);
	sendMessage(message, TCPMessageType::UserStats);
}

void ServerHandler::joinChannel(unsigned int session, unsigned int channel) {
	joinChannel(session, channel, QStringList());
}

void ServerHandler::joinChannel(unsigned int session, unsigned int channel, const QStringList &temporaryAccessTokens) {
	PalvorProto::UserState message;
	message.set_session(session);
	message.set_channel_id(channel);
	for (const QString &token : temporaryAccessTokens) {
		message.add_temporary_access_tokens(utf8(token));
	}
	sendMessage(message, TCPMessageType::UserState);
}

void ServerHandler::startListeningToChannel(unsigned int channel) {
	startListeningToChannels({channel});
}

void ServerHandler::startListeningToChannels(const QList< unsigned int > &channels) {
	if (channels.isEmpty()) {
		return;
	}
	PalvorProto::UserState message;
	// The session is the local user's own, taken from the global state, not passed in; an empty
	// list returns above and sends nothing.
	message.set_session(g_globalState->sessionId);
	for (const unsigned int channel : channels) {
		message.add_listening_channel_add(channel);
	}
	sendMessage(message, TCPMessageType::UserState);
}

void ServerHandler::stopListeningToChannel(unsigned int channel) {
	stopListeningToChannels({channel});
}

void ServerHandler::stopListeningToChannels(const QList< unsigned int > &channels) {
	if (channels.isEmpty()) {
		return;
	}
	PalvorProto::UserState message;
	message.set_session(g_globalState->sessionId);
	for (const unsigned int channel : channels) {
		message.add_listening_channel_remove(channel);
	}
	sendMessage(message, TCPMessageType::UserState);
}

void ServerHandler::createChannel(unsigned int parent, const QString &name, const QString &description, int position,
                                  bool temporary, unsigned int maxUsers) {
	PalvorProto::ChannelState message;
	message.set_parent(parent);
	message.set_name(utf8(name));
	message.set_description(utf8(description));
	message.set_position(position);
	message.set_temporary(temporary);
	message.set_max_users(maxUsers);
	sendMessage(message, TCPMessageType::ChannelState);
}

void ServerHandler::registerUser(unsigned int session) {
	PalvorProto::UserState message;
	message.set_session(session);
	// The request carries a user id of 0 together with the target session.
	message.set_user_id(0);
	sendMessage(message, TCPMessageType::UserState);
}

void ServerHandler::kickBanUser(unsigned int session, const QString &reason, bool ban) {
	PalvorProto::UserRemove message;
	message.set_session(session);
	message.set_reason(utf8(reason));
	message.set_ban(ban);
	sendMessage(message, TCPMessageType::UserRemove);
}

void ServerHandler::sendUserTextMessage(unsigned int session, const QString &text) {
	PalvorProto::TextMessage message;
	message.add_session(session);
	message.set_message(utf8(text));
	sendMessage(message, TCPMessageType::TextMessage);
}

void ServerHandler::sendChannelTextMessage(unsigned int channel, const QString &text, bool tree) {
	PalvorProto::TextMessage message;
	if (tree) {
		message.add_tree_id(channel);
	} else {
		message.add_channel_id(channel);
		// Only a plain channel message, not one sent to a tree, whose text matches exactly sets
		// the global flag; the message is sent either way.
		if (text == QLatin1String("Open the pod bay doors, HAL.")) {
			g_globalState->easterEggTriggered = true;
		}
	}
	message.set_message(utf8(text));
	sendMessage(message, TCPMessageType::TextMessage);
}

void ServerHandler::setUserComment(unsigned int session, const QString &comment) {
	PalvorProto::UserState message;
	message.set_session(session);
	message.set_comment(utf8(comment));
	sendMessage(message, TCPMessageType::UserState);
}

QByteArray ServerHandler::legacyTexture(const QByteArray &image) {
	QByteArray format;
	if (!supportedImageFormat(image, format)) {
		return QByteArray();
	}
	QByteArray copy = image;
	QBuffer buffer(&copy);
	// The format check above already opened a buffer on the same bytes, so this open is not
	// checked again.
	buffer.open(QIODevice::ReadOnly);
	QImageReader reader(&buffer, format);
	// The reader keeps the format found by `supportedImageFormat` instead of probing again.
	reader.setDecideFormatFromContent(false);
	QSize size = reader.size();
	// Keeps the aspect ratio inside 600 x 60: a 1200 x 300 image becomes 240 x 60, and a 300 x 30
	// image is enlarged to 600 x 60.
	size.scale(kTextureWidth, kTextureHeight, Qt::KeepAspectRatio);
	reader.setScaledSize(size);
	const QImage scaled = reader.read();
	if (scaled.isNull()) {
		return QByteArray();
	}

	// Zero bytes in ARGB32 are fully transparent pixels, so the area not covered by the scaled
	// image stays transparent.
	QByteArray raw(kTextureWidth * kTextureHeight * 4, '\0');
	{
		// The image draws straight into `raw`'s memory; the inner block ends the painter before
		// `raw` is compressed, so every pixel is written first.
		QImage target(reinterpret_cast< uchar * >(raw.data()), kTextureWidth, kTextureHeight, kTextureWidth * 4,
		              QImage::Format_ARGB32);
		QPainter painter(&target);
		painter.setRenderHint(QPainter::Antialiasing);
		painter.setRenderHint(QPainter::TextAntialiasing);
		painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
		// Drawn at the top-left corner; a narrower image leaves the right part of the raster
		// empty.
		painter.drawImage(0, 0, scaled);
	}
	return qCompress(raw);
}

void ServerHandler::setUserTexture(unsigned int session, const QByteArray &image) {
	QByteArray texture;
	// An empty image is sent as an empty texture on any server; a non-empty image goes to older
	// servers only after conversion.
	if (serverVersion >= kRawTextureLimitVersion || image.isEmpty()) {
		texture = image;
	} else {
		texture = legacyTexture(image);
		if (texture.isEmpty()) {
			// An image that cannot be read sends nothing at all.
			return;
		}
	}

	PalvorProto::UserState message;
	message.set_session(session);
	message.set_texture(texture.constData(), static_cast< std::size_t >(texture.size()));
	sendMessage(message, TCPMessageType::UserState);

	// The stored blob is keyed by the SHA-1 of the bytes actually sent (raw or converted), not of
	// the caller's image.
	if (!texture.isEmpty()) {
		if (Database *database = callingThreadDatabase()) {
			database->setBlob(QCryptographicHash::hash(texture, QCryptographicHash::Sha1), texture);
		}
	}
}

void ServerHandler::setTokens(const QStringList &tokens) {
	PalvorProto::Authenticate message;
	for (const QString &token : tokens) {
		message.add_tokens(utf8(token));
	}
	sendMessage(message, TCPMessageType::Authenticate);
}

void ServerHandler::addChannelLink(unsigned int channel, unsigned int otherChannel) {
	PalvorProto::ChannelState message;
	message.set_channel_id(channel);
	message.add_links_add(otherChannel);
	sendMessage(message, TCPMessageType::ChannelState);
}

void ServerHandler::removeChannelLink(unsigned int channel, unsigned int otherChannel) {
	PalvorProto::ChannelState message;
	message.set_channel_id(channel);
	message.add_links_remove(otherChannel);
	sendMessage(message, TCPMessageType::ChannelState);
}

void ServerHandler::requestChannelPermissions(unsigned int channel) {
	PalvorProto::PermissionQuery message;
	message.set_channel_id(channel);
	sendMessage(message, TCPMessageType::PermissionQuery);
}

void ServerHandler::setSelfMuteDeafState(bool selfMute, bool selfDeaf) {
	PalvorProto::UserState message;
	// No session is set, so the message carries only the two self flags.
	message.set_self_mute(selfMute);
	message.set_self_deaf(selfDeaf);
	sendMessage(message, TCPMessageType::UserState);
}

void ServerHandler::announceRecordingState(bool recording) {
	PalvorProto::UserState message;
	message.set_recording(recording);
	sendMessage(message, TCPMessageType::UserState);
}

void ServerHandler::setListenerVolumeAdjustment(unsigned int session, unsigned int channel, float factor) {
	PalvorProto::UserState message;
	message.set_session(session);
	// One adjustment entry for one channel; the factor is sent unchanged, with no range check
	// here.
	PalvorProto::UserState::VolumeAdjustment *adjustment = message.add_listening_volume_adjustment();
	adjustment->set_listening_channel(channel);
	adjustment->set_volume_adjustment(factor);
	sendMessage(message, TCPMessageType::UserState);
}
