// Dragging users and channels within the user tree: the drag payload and the requests a drop sends.

#include "core/LogDispatch.h"
#include "model/Channel.h"
#include "model/ChannelDropPosition.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "model/UserTreeServices.h"
#include "net/ServerHandler.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QMimeData>

namespace {

// The only format this model produces or accepts: `mimeTypes` advertises just this type, and
// `dropMimeData` turns away data that lacks it.
const QString DragMimeType = QStringLiteral("palvor/dragentry");
/// One record of the payload: the channel flag byte and the 32-bit id.
constexpr int RecordSize = 5;

// Uses the "MainWindow" translation context, so the drag-mode log messages below are looked up
// under that window's strings rather than under `UserModel`.
QString mainWindowText(const char *text) {
	return QCoreApplication::translate("MainWindow", text);
}

} // namespace

QStringList UserModel::mimeTypes() const {
	return {DragMimeType};
}

// A drop only asks the server to move something, so move is the one action offered; copying a user
// or channel has no meaning here.
Qt::DropActions UserModel::supportedDropActions() const {
	return Qt::MoveAction;
}

// Writes one record per valid index: a bool channel flag, which QDataStream writes as one byte,
// then a quint32 id. That makes the 5 bytes of `RecordSize`. The id is the session for a user row
// and the channel id for a channel row. Rows with neither add nothing. The returned QMimeData goes
// to the caller, as Qt's drag machinery expects.
QMimeData *UserModel::mimeData(const QModelIndexList &indexes) const {
	QByteArray payload;
	QDataStream stream(&payload, QIODevice::WriteOnly);
	for (const QModelIndex &index : indexes) {
		if (!index.isValid()) {
			continue;
		}
		const ModelItem *item = static_cast< const ModelItem * >(index.internalPointer());
		if (item->user) {
			stream << false << static_cast< quint32 >(item->user->session);
		} else if (item->channel) {
			stream << true << static_cast< quint32 >(item->channel->id);
		}
	}
	auto *data = new QMimeData();
	data->setData(DragMimeType, payload);
	return data;
}

bool UserModel::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int column, const QModelIndex &parent) {
	if (!data || !data->hasFormat(DragMimeType)) {
		return false;
	}
	// The payload must be non-empty and a whole number of 5-byte records. Only the first record is
	// read: dragging two users gives 10 bytes, which passes, but only the first user is acted on.
	const QByteArray payload = data->data(DragMimeType);
	// Our own drags carry whole records; anything else was made elsewhere and is not acted on.
	if (payload.isEmpty() || payload.size() % RecordSize != 0) {
		return false;
	}
	QDataStream stream(payload);
	quint8 isChannel = 0;
	quint32 id = 0;
	// The flag is read back as a byte. Our writer only ever stores 0 or 1, so any larger value, or
	// a short read, means foreign data.
	stream >> isChannel >> id;
	if (stream.status() != QDataStream::Ok || isChannel > 1) {
		return false;
	}

	// A drop on a row goes to the channel `getChannel` resolves for it. A drop on empty space
	// (invalid parent) goes to the channel with id 0.
	Channel *target = parent.isValid() ? getChannel(parent) : Channel::get(0);
	if (!target) {
		return false;
	}
	// This runs before the drag modes are consulted, so the target opens even when the drop is
	// later refused.
	expandAll(target);

	if (!isChannel) {
		// User drags use the same mode enum as channel drags. Ask needs the services object to put
		// the question, and without it the drop is refused. Move and any other value fall through
		// to sending the request.
		switch (m_state.settings.user_drag_mode) {
		case Settings::ChannelDragMode::Ask:
			if (!m_services || !m_services->askYesNo(tr("Are you sure you want to drag this user?"))) {
				return false;
			}
			break;
		case Settings::ChannelDragMode::DoNothing:
			LogDispatch::logOrDefer(
			    LogDispatch::Information,
			    mainWindowText("You have User Dragging set to \"Do Nothing\" so the user wasn't moved."));
			return false;
		default:
			break;
		}
		if (!ClientUser::get(id)) {
			// A session that no longer exists (or never did): nothing to ask the server about.
			return false;
		}
		const ServerHandlerPtr handler = m_state.serverHandler;
		if (!handler) {
			return false;
		}
		// Only the request is sent. The tree changes when the server's answer is handled
		// elsewhere. Returning true tells Qt the drop was accepted.
		PalvorProto::UserState request;
		request.set_session(id);
		request.set_channel_id(static_cast< quint32 >(target->id));
		handler->sendMessage(request, Palvor::Protocol::TCPMessageType::UserState);
		return true;
	}
	// An id above INT_MAX turns negative in this cast, and `dropChannel` then refuses it at its
	// `draggedId >= 0` check.
	return dropChannel(static_cast< int >(id), target, row, column, parent);
}

bool UserModel::dropChannel(int draggedId, Channel *target, int row, int column, const QModelIndex &parent) {
	// Dropping a channel onto itself is accepted without sending anything.
	if (draggedId == target->id) {
		return true;
	}
	// Unlike user drags, a mode that is none of the three named ones is logged as critical and the
	// drop is refused.
	switch (m_state.settings.channel_drag_mode) {
	case Settings::ChannelDragMode::DoNothing:
		LogDispatch::logOrDefer(
		    LogDispatch::Information,
		    mainWindowText("You have Channel Dragging set to \"Do Nothing\" so the channel wasn't moved."));
		return false;
	case Settings::ChannelDragMode::Move:
		break;
	case Settings::ChannelDragMode::Ask:
		if (!m_services || !m_services->askYesNo(tr("Are you sure you want to drag this channel?"))) {
			return false;
		}
		break;
	default:
		LogDispatch::logOrDefer(LogDispatch::Critical,
		                        mainWindowText("Unknown Channel Drag mode in UserModel::dropMimeData."));
		return false;
	}

	Channel *dragged = draggedId >= 0 ? Channel::get(draggedId) : nullptr;
	if (!dragged) {
		return false;
	}

	// The siblings among which the channel lands: those of the parent row, or of its channel when
	// the parent row is a user.
	const ModelItem *parentItem =
	    parent.isValid() ? static_cast< const ModelItem * >(parent.internalPointer()) : nullptr;
	// A row with no channel is a user row. The siblings are then taken from the channel item that
	// holds it.
	const bool parentIsUser = parentItem && !parentItem->channel;
	const ModelItem *reference = parentIsUser ? parentItem->parent : parentItem;
	QList< DropSibling > siblings;
	if (reference) {
		for (const ModelItem *child : reference->children) {
			DropSibling sibling;
			if (child->channel) {
				sibling.isChannel = true;
				sibling.id = child->channel->id;
				sibling.position = child->channel->position;
				sibling.name = child->channel->name;
			}
			// User rows are appended too, with only default fields, so sibling indexes stay in
			// step with the rows of the reference item.
			siblings.append(sibling);
		}
	}
	ChannelDropSpot spot;
	spot.parentValid = parent.isValid() && reference;
	spot.parentIsUser = parentIsUser;
	// Qt passes row and column as -1 when the drop lands on an item itself rather than between two
	// rows.
	spot.onRow = row == -1 && column == -1;
	spot.row = row;
	const DropSibling self{true, dragged->id, dragged->position, dragged->name};
	// The new position, any other channels that must shift, or a refusal all come from
	// `planChannelDrop`. It is given the siblings, the dragged channel, the drop spot and the
	// registry's users-before-channels ordering.
	const ChannelDropPlan plan = planChannelDrop(siblings, self, spot, m_registry.usersBeforeChannels);

	// Nothing means no request is needed, which still counts as accepted. Overflow means the
	// positions could not be worked out automatically.
	switch (plan.outcome) {
	case ChannelDropPlan::Outcome::Nothing:
		return true;
	case ChannelDropPlan::Outcome::Overflow:
		if (m_services) {
			m_services->showCritical(tr("Cannot perform this movement automatically, please reset the numeric sorting "
			                            "indicators or adjust it manually."));
		}
		return false;
	case ChannelDropPlan::Outcome::Send:
		break;
	}

	const ServerHandlerPtr handler = m_state.serverHandler;
	if (!handler) {
		return false;
	}
	// Each shift pairs a channel id with its new position. The shifts go out before the dragged
	// channel's own request.
	for (const auto &shift : plan.shifts) {
		PalvorProto::ChannelState request;
		request.set_channel_id(static_cast< quint32 >(shift.first));
		request.set_position(shift.second);
		handler->sendMessage(request, Palvor::Protocol::TCPMessageType::ChannelState);
	}
	PalvorProto::ChannelState request;
	request.set_channel_id(static_cast< quint32 >(dragged->id));
	// The parent field is only set when the channel changes parent. A reorder among its own
	// siblings sends only the position.
	if (dragged->parent != target) {
		request.set_parent(static_cast< quint32 >(target->id));
	}
	request.set_position(plan.position);
	handler->sendMessage(request, Palvor::Protocol::TCPMessageType::ChannelState);
	return true;
}
