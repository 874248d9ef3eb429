// What the rows of the user tree show: UserModel::data for every role, the item flags and the
// tooltip and "What's This" texts.

#include "core/DisplayText.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "model/UserTreeServices.h"
#include "net/ServerHandler.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"

#include <QtCore/QBuffer>
#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QTextDocument>

namespace {

/// One row of a "What's This" table: the icon file and the placeholder of its text.
QString whatsThisRow(const char *icon, int placeholder) {
	// The doubled percent writes a literal "%" before the number, so placeholder 2 becomes "%2".
	// The later `arg` calls fill it in.
	return QStringLiteral("<tr><td><img src=\"skin:%1\" height=64 /></td><td valign=\"middle\">%%2</td></tr>")
	    .arg(QLatin1String(icon))
	    .arg(placeholder);
}

struct WhatsThisEntry {
	const char *icon;
	const char *text;
};

/// Fills the template "%1<table>rows</table>" whose rows start at firstRow, in ascending order.
QString whatsThisTable(const char *heading, int firstRow, std::initializer_list< WhatsThisEntry > entries) {
	// `QString::arg` replaces the lowest-numbered placeholder still present. The heading fills
	// "%1" and the entries fill the rows in order. This also works when the rows start at 10,
	// because "%10" is read as a two-digit placeholder.
	QString table = QStringLiteral("%1<table>");
	int placeholder = firstRow;
	for (const WhatsThisEntry &entry : entries) {
		table += whatsThisRow(entry.icon, placeholder++);
	}
	table += QStringLiteral("</table>");
	table = table.arg(UserModel::tr(heading));
	for (const WhatsThisEntry &entry : entries) {
		table = table.arg(UserModel::tr(entry.text));
	}
	return table;
}

// Long names are cut first. The conversion then escapes any markup characters before the text is
// wrapped as rich text.
QString escapedText(const QString &text) {
	// Names from the server are plain text; as rich text they must not become markup.
	return Qt::convertFromPlainText(DisplayText::cut(text), Qt::WhiteSpaceNormal);
}

} // namespace

// Tooltips and "What's This" texts are built here for both kinds of row. Every other role goes to
// the user or channel handler. A row with neither user nor channel shows nothing.
QVariant UserModel::data(const QModelIndex &index, int role) const {
	if (!index.isValid()) {
		return QVariant();
	}
	const ModelItem *item = static_cast< const ModelItem * >(index.internalPointer());
	if (!item->channel && !item->user) {
		return QVariant();
	}
	if (role == Qt::ToolTipRole) {
		return toolTip(item, index);
	}
	if (role == Qt::WhatsThisRole) {
		return whatsThis(item, index.column());
	}
	return item->user ? userData(item, index, role) : channelData(item, index, role);
}

// Column 0 shows the name and talk icon, while column 1 shows the list of flag icons. A listener
// row shows the listener icon. A self-muted local user shows the not-talking icon whatever their
// talk state.
QVariant UserModel::userData(const ModelItem *item, const QModelIndex &index, int role) const {
	const ClientUser *user = item->user;
	const bool local = isLocal(user);
	switch (role) {
	case Qt::DisplayRole:
		if (index.column() == 0) {
			return createDisplayString(user, item->isListener, item->parent ? item->parent->channel : nullptr);
		}
		return userFlagIcons(item);
	case Qt::DecorationRole:
		if (index.column() != 0) {
			return QVariant();
		}
		if (item->isListener) {
			return m_icons.listener;
		}
		if (local && user->selfMute) {
			return m_icons.talkingOff;
		}
		switch (user->talkState.load()) {
		case Settings::TalkState::Talking:
			return m_icons.talkingOn;
		case Settings::TalkState::Whispering:
			return m_icons.talkingWhisper;
		case Settings::TalkState::Shouting:
			return m_icons.talkingAlt;
		case Settings::TalkState::MutedTalking:
			return m_icons.talkingMuted;
		default:
			return m_icons.talkingOff;
		}
	case Qt::FontRole: {
		QFont font = m_services ? m_services->windowFont() : QGuiApplication::font();
		// The local user's name flips the window font's bold, and italic marks it as a listener
		// entry. Other listener rows are only italic.
		if (index.column() == 0 && local) {
			font.setBold(!font.bold());
			font.setItalic(item->isListener);
			return font;
		}
		if (item->isListener) {
			font.setItalic(true);
			return font;
		}
		return QVariant();
	}
	case Qt::AccessibleTextRole:
		if (item->isListener) {
			return tr("Channel Listener");
		}
		return m_services ? m_services->userToText(user) : user->name;
	case Qt::AccessibleDescriptionRole:
		if (item->isListener) {
			return tr("This channel listener belongs to %1")
			    .arg(m_services ? m_services->userToText(user) : user->name);
		}
		return m_services ? m_services->userToDescription(user) : QString();
	default:
		return QVariant();
	}
}

QVariant UserModel::channelData(const ModelItem *item, const QModelIndex &index, int role) const {
	const Channel *channel = item->channel;
	// The home channel is where the local user stands. Linking only counts while a session exists.
	const ClientUser *self = m_state.sessionId != 0 ? ClientUser::get(m_state.sessionId) : nullptr;
	const Channel *home = self ? self->channel.get() : nullptr;
	const bool linked = m_state.sessionId != 0 && linkedChannels.contains(const_cast< Channel * >(channel));
	switch (role) {
	case Qt::DisplayRole:
		if (index.column() != 0) {
			return channelFlagIcons(item);
		}
		// With user counts shown, a channel "Lobby" holding 3 users reads "Lobby (3)". An empty
		// channel shows just its name.
		if (m_state.settings.display_user_count && item->userCount != 0) {
			return QStringLiteral("%1 (%2)").arg(DisplayText::cut(channel->name)).arg(item->userCount);
		}
		return DisplayText::cut(channel->name);
	case Qt::DecorationRole:
		if (index.column() != 0) {
			return QVariant();
		}
		if (linked) {
			return channel == home ? m_icons.channelActive : m_icons.channelLinked;
		}
		return m_icons.channel;
	case Qt::FontRole: {
		const bool isHome = m_state.sessionId != 0 && channel == home;
		if (!isHome && !linked) {
			return QVariant();
		}
		QFont font = m_services ? m_services->windowFont() : QGuiApplication::font();
		// Italic is flipped only when more than one channel is in the linked set. Bold is flipped
		// for the home channel.
		if (linkedChannels.size() > 1) {
			font.setItalic(!font.italic());
		}
		if (isHome) {
			font.setBold(!font.bold());
		}
		return font;
	}
	case Qt::BackgroundRole: {
		const ServerHandlerPtr handler = m_state.serverHandler;
		// Only the channel with id 0 gets a faint green background, at alpha 32 of 255, and only
		// while the server handler reports a strong certificate.
		if (channel->id == 0 && handler && handler->bStrongCert.load()) {
			QColor color(Qt::green);
			color.setAlpha(32);
			return color;
		}
		return QVariant();
	}
	case Qt::AccessibleTextRole:
		return m_services ? m_services->channelToText(channel) : channel->name;
	case Qt::AccessibleDescriptionRole:
		return m_services ? m_services->channelToDescription(channel) : QString();
	default:
		return QVariant();
	}
}

QVariantList UserModel::userFlagIcons(const ModelItem *item) const {
	const ClientUser *user = item->user;
	QVariantList icons;
	if (item->isListener) {
		// A listener entry shows only what concerns hearing the channel; it never speaks there.
		if (user->recording) {
			icons << m_icons.recording;
		}
		// The server-muted icon is shown on every listener entry, whatever the user's mute state.
		icons << m_icons.mutedServer;
		if (user->deaf) {
			icons << m_icons.deafenedServer;
		}
		if (user->selfDeaf) {
			icons << m_icons.deafenedSelf;
		}
		return icons;
	}
	if (!user->commentHash.isEmpty()) {
		icons << (item->commentSeen ? m_icons.commentSeen : m_icons.comment);
	}
	if (user->prioritySpeaker) {
		icons << m_icons.prioritySpeaker;
	}
	if (user->recording) {
		icons << m_icons.recording;
	}
	if (isLocal(user) && m_state.pushToMute) {
		icons << m_icons.pushToMute;
	}
	if (user->mute) {
		icons << m_icons.mutedServer;
	}
	if (user->suppress) {
		icons << m_icons.mutedSuppressed;
	}
	if (user->selfMute) {
		icons << m_icons.mutedSelf;
	}
	if (user->localMute) {
		icons << m_icons.mutedLocal;
	}
	if (user->localIgnore) {
		icons << m_icons.ignoredText;
	}
	if (user->deaf) {
		icons << m_icons.deafenedServer;
	}
	if (user->selfDeaf) {
		icons << m_icons.deafenedSelf;
	}
	if (user->userId >= 0) {
		icons << m_icons.authenticated;
	}
	if (!user->friendName.isEmpty()) {
		icons << m_icons.friendIcon;
	}
	return icons;
}

QVariantList UserModel::channelFlagIcons(const ModelItem *item) const {
	const Channel *channel = item->channel;
	QVariantList icons;
	if (!channel->descriptionHash.isEmpty()) {
		icons << (item->commentSeen ? m_icons.commentSeen : m_icons.comment);
	}
	if (channel->filterMode == ChannelFilterMode::Hide) {
		icons << m_icons.filter;
	} else if (channel->filterMode == ChannelFilterMode::Pin) {
		icons << m_icons.pin;
	}
	if (channel->hasEnterRestrictions.load()) {
		icons << (channel->localUserCanEnter.load() ? m_icons.lockUnlocked : m_icons.lockLocked);
	}
	return icons;
}

// The field name picks the request list. Any name other than the two user fields asks for a
// channel description. Without a server connection nothing is sent.
void UserModel::sendBlobRequest(const char *field, std::uint32_t id) const {
	const ServerHandlerPtr handler = m_state.serverHandler;
	if (!handler) {
		return;
	}
	PalvorProto::RequestBlob request;
	const std::string name(field);
	if (name == "session_texture") {
		request.add_session_texture(id);
	} else if (name == "session_comment") {
		request.add_session_comment(id);
	} else {
		request.add_channel_description(id);
	}
	handler->sendMessage(request, Palvor::Protocol::TCPMessageType::RequestBlob);
}

// The image bytes come from the database by hash when not yet held. When they are still missing, a
// request goes to the server and no avatar is shown this time.
QString UserModel::avatarHtml(ClientUser *user) const {
	if (user->textureHash.isEmpty()) {
		return QString();
	}
	if (user->texture.isEmpty() && m_state.database) {
		user->texture = m_state.database->blob(user->textureHash);
	}
	if (user->texture.isEmpty()) {
		sendBlobRequest("session_texture", user->session);
		return QString();
	}
	QBuffer buffer(&user->texture);
	buffer.open(QIODevice::ReadOnly);
	QImageReader reader(&buffer);
	reader.setDecideFormatFromContent(true);
	// An unreadable image gives a width of -1 and no avatar at all.
	const int width = reader.size().width();
	if (width <= 0) {
		return QString();
	}
	QString html = QStringLiteral("<img src=\"data:;base64,") +
	               QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(user->texture.toBase64())));
	if (width < 129) {
		html += QStringLiteral("\" />");
	} else {
		// Wide images are shrunk by a whole-number divisor. A width of 300 gives (300+127)/128 =
		// 3, so it shows 100 wide. A width of 129 gives 2, so it shows 64 wide.
		html += QStringLiteral("\" width=\"%1\" />").arg(width / ((width + 127) / 128));
	}
	return html;
}

QVariant UserModel::toolTip(const ModelItem *item, const QModelIndex &index) const {
	// `data` is const, but asking for a tooltip resets and records which comment or description is
	// still awaited from the server.
	UserModel *self = const_cast< UserModel * >(this);
	self->pendingCommentSession = 0;
	self->pendingDescriptionChannel = -1;
	self->commentRequestedByClick = false;

	// Column 1 shows a user's flags as text and nothing for channels. Columns past 1 show nothing.
	if (index.column() == 1) {
		return item->user ? QVariant(item->user->getFlagsString()) : QVariant();
	}
	if (index.column() != 0) {
		return QVariant();
	}
	const auto validHtml = [this](const QString &html) {
		// Without the services object, the whole HTML text is escaped and shown as plain text.
		return m_services ? m_services->validHtml(html) : html.toHtmlEscaped();
	};

	if (ClientUser *user = item->user) {
		const QString avatar = avatarHtml(user);
		if (user->commentHash.isEmpty()) {
			// The avatar's bytes come from outside too: only a bounded raster image survives.
			return avatar.isEmpty() ? escapedText(user->name) : validHtml(avatar);
		}
		if (user->comment.isEmpty() && m_state.database) {
			user->comment = QString::fromUtf8(m_state.database->blob(user->commentHash));
		}
		if (user->comment.isEmpty()) {
			// The session is remembered while its comment is awaited. Until it arrives, the
			// tooltip stays empty.
			self->pendingCommentSession = user->session;
			sendBlobRequest("session_comment", user->session);
			return QVariant();
		}
		self->seenComment(index);
		if (avatar.isEmpty()) {
			return validHtml(user->comment);
		}
		// Checked as one text, so that the avatar's image is bounded like the comment's.
		return validHtml(
		    QStringLiteral("<table><tr><td valign=\"top\">%1</td><td>%2</td></tr></table>").arg(avatar, user->comment));
	}

	Channel *channel = item->channel;
	if (channel->descriptionHash.isEmpty()) {
		return escapedText(channel->name);
	}
	if (channel->description.isEmpty() && m_state.database) {
		channel->description = QString::fromUtf8(m_state.database->blob(channel->descriptionHash));
	}
	if (channel->description.isEmpty()) {
		// Like the user comment case: the channel is remembered and its description requested, and
		// no tooltip is shown until it arrives.
		self->pendingDescriptionChannel = channel->id;
		sendBlobRequest("channel_description", static_cast< std::uint32_t >(channel->id));
		return QVariant();
	}
	self->seenComment(index);
	return validHtml(channel->description);
}

QVariant UserModel::whatsThis(const ModelItem *item, int column) const {
	// Each table's placeholders begin at 2 because "%1" holds the heading.
	if (column == 0 && item->user) {
		return whatsThisTable(
		    "This is a user connected to the server. The icon to the left of the user indicates whether or not they "
		    "are talking:",
		    2,
		    {{"talking_on.svg", "Talking to your channel."},
		     {"talking_alt.svg", "Shouting directly to your channel."},
		     {"talking_whisper.svg", "Whispering directly to you."},
		     {"talking_off.svg", "Not talking."},
		     {"talking_muted.svg", "Talking while being muted on your end"},
		     {"ear.svg",
		      "This is a channel listener. The corresponding user hears everything you say in this channel."}});
	}
	if (column == 0) {
		return whatsThisTable("This is a channel on the server. The icon indicates the state of the channel:", 2,
		                      {{"channel_active.svg", "Your current channel."},
		                       {"channel_linked.svg",
		                        "A channel that is linked with your channel. Linked channels can talk to each other."},
		                       {"channel.svg", "A channel on the server that you are not linked to."}});
	}
	if (column == 1 && item->user) {
		return whatsThisTable(
		    "This shows the flags the user has on the server, if any:", 2,
		    {{"emblems/emblem-favorite.svg", "On your friend list"},
		     {"authenticated.svg", "Authenticated user"},
		     {"muted_self.svg", "Muted (manually muted by self)"},
		     {"muted_server.svg", "Muted (manually muted by admin)"},
		     {"muted_suppressed.svg", "Muted (not allowed to speak in current channel)"},
		     {"muted_local.svg", "Muted (muted by you, only on your machine)"},
		     {"muted_pushtomute.svg", "Muted (push-to-mute)"},
		     {"deafened_self.svg", "Deafened (by self)"},
		     {"deafened_server.svg", "Deafened (by admin)"},
		     {"comment.svg", "User has a new comment set (click to show)"},
		     {"comment_seen.svg", "User has a comment set, which you've already seen. (click to show)"},
		     {"status/text-missing.svg", "Ignoring Text Messages"}});
	}
	if (column == 1) {
		// This channel-flags table numbers its rows from 10 rather than 2. It still fills in
		// order, since `arg` always takes the lowest placeholder left.
		return whatsThisTable(
		    "This shows the flags the channel has, if any:", 10,
		    {{"comment.svg", "Channel has a new comment set (click to show)"},
		     {"comment_seen.svg", "Channel has a comment set, which you've already seen. (click to show)"},
		     {"filter.svg", "Channel will be hidden when filtering is enabled"},
		     {"pin.svg", "Channel will be pinned when filtering is enabled"},
		     {"lock_locked.svg", "Channel has access restrictions so that you can't enter it"},
		     {"lock_unlocked.svg", "Channel has access restrictions but you can enter nonetheless"}});
	}
	return QVariant();
}

Qt::ItemFlags UserModel::flags(const QModelIndex &index) const {
	// Empty space in the view takes drops only. A drop there goes to the channel with id 0.
	if (!index.isValid()) {
		return Qt::ItemIsDropEnabled;
	}
	const Qt::ItemFlags movable = Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
	// Every row can be dragged, dropped on and used. Only column 0 can be selected, so a selection
	// names the row once.
	return index.column() == 0 ? movable | Qt::ItemIsSelectable : movable;
}
