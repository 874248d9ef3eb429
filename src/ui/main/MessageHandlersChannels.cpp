// The main window's handlers of channel states and removals. The tree changes only through the
// user tree model, which keeps the rows in step with the channel objects.

#include "ui/main/MainWindow.h"

#include "core/RateLimitedWarning.h"
#include "model/Channel.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"
#include "ui/log/Log.h"
#include "ui/log/SearchDialog.h"

namespace {

/// The channels of the ids that exist; unknown ids are skipped.
template < typename Ids > QList< Channel * > existingChannels(const Ids &ids) {
	QList< Channel * > channels;
	for (const auto id : ids) {
		// Each id is narrowed to int for Channel::get, and ids that it finds nothing for are
		// dropped; the order and any duplicates of the input are kept.
		if (Channel *channel = Channel::get(static_cast< int >(id))) {
			channels << channel;
		}
	}
	return channels;
}

/// Whether walking up from start through the parents reaches channel (start itself counts).
bool isWithin(const Channel *start, const Channel *channel) {
	// The walk ends at the root, whose parent is null. For a requested parent P and channel C it
	// is true when C is P or an ancestor of P. Example: C is 3 and P is 7, whose parent is 3; the
	// walk goes 7 then 3, matches, and returns true.
	for (const Channel *above = start; above; above = above->parent) {
		if (above == channel) {
			return true;
		}
	}
	return false;
}

} // namespace

void MainWindow::msgChannelState(const PalvorProto::ChannelState &msg) {
	// Without a channel id there is nothing to address, and without the user tree model no change
	// can be applied.
	if (!msg.has_channel_id() || !userModel) {
		return;
	}
	const int id = static_cast< int >(msg.channel_id());
	Channel *channel = Channel::get(id);
	// A parent id that names no known channel leaves parent null. A new channel cannot be created
	// with a null parent, and an existing channel takes it as no move.
	Channel *parent = msg.has_parent() ? Channel::get(static_cast< int >(msg.parent())) : nullptr;

	if (!channel) {
		// An unknown id is created only when the message carries both a known parent and a name;
		// any other state for an unseen channel is dropped after the warning.
		if (!parent || !msg.has_name()) {
			// The server decides how often these come: each kind is logged about once a second.
			static RateLimitedWarning nonexistentChannel;
			nonexistentChannel.warn("Server attempted state change on nonexistent channel");
			return;
		}
		// If the model's add fails, the handler ends before any other field is applied.
		channel = userModel->addChannel(id, parent, QString::fromStdString(msg.name()));
		if (!channel) {
			return;
		}
		channel->temporary = msg.temporary();
		// The filter mode stored for this server, keyed by its digest and the channel id, is
		// restored only when both the server handler and the database are present.
		if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
			if (Database *database = g_globalState->database) {
				channel->filterMode =
				    database->getChannelFilterMode(handler->qbaServerDigest, static_cast< unsigned int >(id));
			}
		}
	} else if (parent) {
		// A hit means the move would make the channel its own ancestor. The whole message is then
		// dropped, including its name, link and flag fields.
		if (isWithin(parent, channel)) {
			static RateLimitedWarning cyclicMove;
			cyclicMove.warn("Server asked to move a channel into itself or one of its children");
			return;
		}
		if (parent != channel->parent) {
			userModel->moveChannel(channel, parent);
		}
	}

	// A channel that was just added with this name compares equal here, so it is not renamed a
	// second time.
	if (msg.has_name()) {
		const QString name = QString::fromStdString(msg.name());
		if (name != channel->name) {
			userModel->renameChannel(channel, name);
		}
	}
	if (msg.has_description_hash()) {
		userModel->setCommentHash(channel, QByteArray::fromStdString(msg.description_hash()));
	}
	if (msg.has_description()) {
		userModel->setComment(channel, QString::fromStdString(msg.description()));
	}
	// The row is already where its position puts it when the position is unchanged.
	if (msg.has_position() && msg.position() != channel->position) {
		userModel->repositionChannel(channel, msg.position());
	}
	// A non-empty links list replaces the whole link set. The channel is first unlinked from
	// everything and recheckLinks runs before the listed channels are linked.
	if (msg.links_size() > 0) {
		channel->unlink();
		userModel->recheckLinks();
		// If none of the listed ids exist, the channel is left with no links at all.
		const QList< Channel * > links = existingChannels(msg.links());
		if (!links.isEmpty()) {
			userModel->linkChannels(channel, links);
		}
	}
	// Within one message, removals run before additions.
	if (msg.links_remove_size() > 0) {
		const QList< Channel * > links = existingChannels(msg.links_remove());
		if (!links.isEmpty()) {
			userModel->unlinkChannels(channel, links);
		}
	}
	if (msg.links_add_size() > 0) {
		const QList< Channel * > links = existingChannels(msg.links_add());
		if (!links.isEmpty()) {
			userModel->linkChannels(channel, links);
		}
	}
	if (msg.has_max_users()) {
		channel->maxUsers = msg.max_users();
	}
	if (msg.has_is_enter_restricted()) {
		// The enter flags are atomics written with store; msgPermissionDenied reads
		// hasEnterRestrictions with load.
		channel->hasEnterRestrictions.store(msg.is_enter_restricted());
	}
	if (msg.has_can_enter()) {
		channel->localUserCanEnter.store(msg.can_enter());
	}
	// The second argument is true only when this message carried one of the two enter flags.
	emit channelStateChanged(channel, msg.has_is_enter_restricted() || msg.has_can_enter());
}

void MainWindow::msgChannelRemove(const PalvorProto::ChannelRemove &msg) {
	Channel *channel = Channel::get(static_cast< int >(msg.channel_id()));
	// Id 0 is never removed; msgUserState falls back to channel 0 for unknown channel ids.
	if (!channel || channel->id == 0 || !userModel) {
		return;
	}
	// The filter mode is reset through setFilterMode rather than by assigning the field.
	if (channel->filterMode != ChannelFilterMode::Normal) {
		channel->setFilterMode(ChannelFilterMode::Normal);
	}
	// The id is read before removeChannel, so the search dialog gets it without the channel being
	// touched after removal.
	const unsigned int id = static_cast< unsigned int >(channel->id);
	// A false result is taken to mean the server removed a channel that still holds users. That
	// ends the connection, and the search dialog is not told.
	if (!userModel->removeChannel(channel, true)) {
		Log::log(Log::Critical, tr("Protocol violation. Server sent remove for occupied channel."));
		if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
			handler->disconnect();
		}
	} else if (searchDialog) {
		searchDialog->on_channelRemoved(id);
	}
}
