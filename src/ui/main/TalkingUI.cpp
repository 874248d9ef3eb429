/*
 * Keeps a stay-on-top window of channel boxes, each holding rows for users who talk or are kept
 * visible, and for the local user's channel listeners. Model notifications and the on_* slots lead
 * into findOrAddUser, moveUserToChannel, addListener and removeEntry; these keep m_containers and
 * the layout in step and then call sortContainers and scheduleAdjustSize. After each removal
 * through removeEntry, an emptied box that is not permanent is dropped, and a selection on a
 * removed widget is cleared first. The single current selection is mirrored with the main window's
 * user tree in both directions, and silent rows expire through countdowns on the given clock.
 */
#include "ui/main/TalkingUI.h"

#include "model/ChannelListenerManager.h"
#include "model/ModelItem.h"
#include "model/UserModel.h"
#include "settings/GlobalState.h"
#include "ui/main/ChannelNameAbbreviation.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TalkingUICountdown.h"
#include "ui/main/UserTreeContextMenu.h"

#include <QtCore/QtDebug>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

/// Whether the global position lies on the widget.
bool hits(const QWidget &widget, const QPoint &globalPos) {
	// Maps the widget's top-left corner to screen coordinates and tests the point against a
	// rectangle of the widget's size.
	return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()).contains(globalPos);
}

} // namespace

// A null clock selects CountdownClock::eventLoop() as the clock for the rows' countdowns.
TalkingUI::TalkingUI(GlobalState &state, CountdownClock *clock, QWidget *parent)
    : QWidget(parent), m_state(state), m_clock(clock ? *clock : CountdownClock::eventLoop()),
      m_layout(new QVBoxLayout(this)) {
	setObjectName(QStringLiteral("TalkingUI"));
	setWindowTitle(tr("Talking UI"));
	// Shown without taking focus, and kept above other windows as a dialog without the
	// context-help button.
	setAttribute(Qt::WA_ShowWithoutActivating);
	setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
	setWindowFlag(Qt::WindowContextHelpButtonHint, false);

	// A single-shot timer with zero interval merges all layout changes made in one event-loop pass
	// into a single adjustSize.
	m_adjustSizeTimer.setSingleShot(true);
	m_adjustSizeTimer.setInterval(0);
	connect(&m_adjustSizeTimer, &QTimer::timeout, this, &QWidget::adjustSize);

	// The icon edge is the font height scaled by relative_font_size percent, e.g. 16 px at 150
	// gives 24, and is never below 1.
	m_iconSize =
	    std::max(1, static_cast< int >(QFontMetrics(font()).height() * m_state.settings.relative_font_size / 100.0));

	// Automatic: talk states change on the audio threads, and then arrive queued.
	connect(&ModelNotifier::instance(), &ModelNotifier::userStateChanged, this, &TalkingUI::userStateChanged);

	MainWindow *window = m_state.mainWindow;
	// The connection is made only if the main window, its tree and the tree's selection model
	// exist when this window is built; otherwise tree selections are not mirrored here.
	if (window && window->qtvUsers && window->qtvUsers->selectionModel()) {
		connect(window->qtvUsers->selectionModel(), &QItemSelectionModel::currentChanged, this,
		        &TalkingUI::on_mainWindowSelectionChanged);
	}
}

// The selection, which refers to a box's or row's widget, is released before the boxes are
// destroyed.
TalkingUI::~TalkingUI() {
	m_currentSelection.reset();
	m_containers.clear();
}

// ---- Lookups ----

bool TalkingUI::isLocalUser(const ClientUser &user) const {
	// A session id of 0 means the own session is not known yet, so then no user counts as local.
	return m_state.sessionId != 0 && user.session == m_state.sessionId;
}

// Without a main window or user model the bare user name is shown.
QString TalkingUI::displayString(const ClientUser &user, bool asListener, const Channel *channel) const {
	const MainWindow *window = m_state.mainWindow;
	if (window && window->userModel) {
		return window->userModel->createDisplayString(&user, asListener, channel);
	}
	return user.name;
}

// Linear search; addChannel returns an existing box before making one, so each channel id has at
// most one box.
TalkingUIChannel *TalkingUI::findContainer(int channelId) const {
	for (const auto &container : m_containers) {
		if (container->associatedId() == channelId) {
			return container.get();
		}
	}
	return nullptr;
}

// A user row sits in one box at a time, because moveUserToChannel moves it, so the first match is
// the row; the type filter skips listener rows of the same session.
TalkingUIUser *TalkingUI::findUser(unsigned int session) const {
	for (const auto &container : m_containers) {
		if (TalkingUIEntry *entry = container->getEntry(session, TalkingUIEntryType::User)) {
			return static_cast< TalkingUIUser * >(entry);
		}
	}
	return nullptr;
}

// ---- Boxes and rows ----

TalkingUIChannel &TalkingUI::addChannel(const Channel &channel) {
	// Repeated calls for one channel return the same box, so this also serves to ensure that a box
	// exists.
	if (TalkingUIChannel *existing = findContainer(channel.id)) {
		return *existing;
	}
	const QString title = abbreviateChannelName(channel, ChannelNameAbbreviation::fromSettings(m_state.settings));
	auto container = std::make_unique< TalkingUIChannel >(channel.id, title, this);
	setFontSize(container->styleWrapper());
	// The new box goes to the end of the layout until sortContainers reorders it.
	m_layout->addWidget(container->widget());
	m_containers.push_back(std::move(container));
	return *m_containers.back();
}

void TalkingUI::removeContainerIfEmpty(TalkingUIChannel &container) {
	// Boxes that still hold rows, or are marked permanent, are kept.
	if (!container.isEmpty() || container.isPermanent()) {
		return;
	}
	// The selection is cleared before the box is destroyed, so it never refers to a deleted
	// widget.
	if (m_currentSelection && m_currentSelection->widget() == container.widget()) {
		setSelection(EmptySelection());
	}
	const auto found = std::find_if(m_containers.begin(), m_containers.end(),
	                                [&container](const auto &held) { return held.get() == &container; });
	if (found != m_containers.end()) {
		// The widget leaves the layout before the owning pointer is erased and the box destroyed.
		m_layout->removeWidget(container.widget());
		m_containers.erase(found);
	}
}

void TalkingUI::removeEntry(TalkingUIChannel &container, const TalkingUIEntry &entry) {
	// After this call the box may be gone if the row was its last, and the entry is removed, so
	// the caller must not use either reference afterwards.
	if (m_currentSelection && m_currentSelection->widget() == entry.widget()) {
		setSelection(EmptySelection());
	}
	container.removeEntry(entry);
	removeContainerIfEmpty(container);
}

TalkingUIUser *TalkingUI::findOrAddUser(const ClientUser *user) {
	// A user without a channel gets no row, and null is returned.
	if (!user || !user->channel) {
		return nullptr;
	}
	if (TalkingUIUser *row = findUser(user->session)) {
		// A row whose name is unchanged is reused; addChannel here only ensures that a box for the
		// user's channel exists and does not move the row.
		if (row->name() == user->name) {
			addChannel(*user->channel);
			return row;
		}
		// Renamed: the row is made again, so that it is sorted by the new name.
		removeEntry(static_cast< TalkingUIChannel & >(*row->container()), *row);
		scheduleAdjustSize();
	}

	TalkingUIChannel &container = addChannel(*user->channel);
	const Settings &settings = m_state.settings;
	const bool local = isLocalUser(*user);
	auto row =
	    std::make_unique< TalkingUIUser >(*user, local, m_clock, [this](unsigned int session) { expireUser(session); });
	row->setDisplayString(displayString(*user, false, nullptr));
	// Seconds become milliseconds, e.g. a setting of 5 gives 5000.
	row->setLifeTime(settings.silent_user_lifetime * 1000);
	// The lifetime is unlimited if all users stay visible, or for the local user if the local user
	// stays visible; with only the local setting on, a remote user's row still expires.
	row->setRestrictLifetime(!(settings.users_always_visible || (local && settings.local_user_stays_visible)));
	row->setPriority(local ? 3 : 2);
	// A row shows the user's state from the start, not only after the next change of it.
	row->setStatus(user->mute, user->selfMute, user->localMute, user->deaf, user->selfDeaf);

	const MainWindow *window = m_state.mainWindow;
	// When the main tree already has this user selected, the new row becomes the selection so that
	// both views agree.
	if (window && window->userModel && window->userModel->getSelectedUser() == user) {
		setSelection(UserSelection(row->widget(), user->session));
	}
	row->setIconSize(m_iconSize);
	// The raw pointer is taken before ownership moves into the box.
	TalkingUIUser *added = row.get();
	container.addEntry(std::move(row));
	// Reordering also places a box that addChannel has just appended.
	sortContainers();
	return added;
}

void TalkingUI::moveUserToChannel(unsigned int session, int channelId) {
	// The target box must exist already; on_channelChanged creates it just before calling.
	TalkingUIChannel *target = findContainer(channelId);
	if (!target) {
		qCritical("TalkingUI::moveUserToChannel Can't find channel for speaker");
		return;
	}
	// The row is already in the target box, so there is nothing to move.
	if (target->containsEntry(session, TalkingUIEntryType::User)) {
		return;
	}
	TalkingUIUser *row = findUser(session);
	if (!row) {
		qCritical("TalkingUI::moveUserToChannel Unable to locate user");
		return;
	}
	auto &source = static_cast< TalkingUIChannel & >(*row->container());
	// source.removeEntry hands back ownership of the row, which goes straight to the target, so
	// the same row object is kept rather than made again.
	target->addEntry(source.removeEntry(*row));
	// Only after the row has left can the source box be found empty and dropped.
	removeContainerIfEmpty(source);
	sortContainers();
	scheduleAdjustSize();
}

void TalkingUI::expireUser(unsigned int session) {
	// Queued: the countdown that called is not deleted while it runs, and a user who spoke again
	// in between keeps the row.
	QMetaObject::invokeMethod(
	    this,
	    [this, session] {
		    const TalkingUIUser *row = findUser(session);
		    // Removal goes through on_clientDisconnected, which clears a matching selection and
		    // drops a box that becomes empty.
		    if (row && row->talkingState() == Settings::TalkState::Passive && !row->isExpiring()) {
			    on_clientDisconnected(session);
		    }
	    },
	    Qt::QueuedConnection);
}

void TalkingUI::addListener(const ClientUser &user, const Channel &channel) {
	// Only an existing box is checked for a duplicate, so a duplicate listener creates neither a
	// box nor a row.
	if (const TalkingUIChannel *existing = findContainer(channel.id)) {
		if (existing->containsEntry(user.session, TalkingUIEntryType::Listener)) {
			return;
		}
	}
	TalkingUIChannel &container = addChannel(channel);
	auto row = std::make_unique< TalkingUIChannelListener >(user, channel.id);
	row->setDisplayString(displayString(user, true, &channel));
	container.addEntry(std::move(row));
	sortContainers();
}

void TalkingUI::removeAllListeners() {
	// Pairs are collected first and removed afterwards, because removeEntry changes the entries
	// and may erase boxes that the loops are walking over.
	std::vector< std::pair< TalkingUIChannel *, const TalkingUIEntry * > > listeners;
	for (const auto &container : m_containers) {
		for (const auto &entry : container->entries()) {
			if (entry->type() == TalkingUIEntryType::Listener) {
				listeners.emplace_back(container.get(), entry.get());
			}
		}
	}
	for (const auto &listener : listeners) {
		removeEntry(*listener.first, *listener.second);
	}
	// The size is refitted only if some listener row was removed.
	if (!listeners.empty()) {
		scheduleAdjustSize();
	}
}

void TalkingUI::addLocalListeners() {
	const ClientUser *self = ClientUser::getLocal(m_state.sessionId);
	// Adds nothing unless local listeners are to be shown, the local user is known and a listener
	// manager exists.
	if (!m_state.settings.display_local_listeners || !self || !m_state.channelListenerManager) {
		return;
	}
	for (const int channelId : m_state.channelListenerManager->getListenedChannelsForUser(self->session)) {
		// Channel ids unknown to the model are skipped.
		if (const Channel *channel = Channel::get(channelId)) {
			addListener(*self, *channel);
		}
	}
}

void TalkingUI::sortContainers() {
	const auto before = [](const auto &a, const auto &b) { return a->compare(*b) < 0; };
	// Boxes are ordered by their compare result; if they are already sorted, the layout is left
	// untouched.
	if (std::is_sorted(m_containers.begin(), m_containers.end(), before)) {
		return;
	}
	// Every widget leaves the layout and comes back in the new order; stable_sort keeps boxes that
	// compare equal in their previous order.
	for (const auto &container : m_containers) {
		m_layout->removeWidget(container->widget());
	}
	std::stable_sort(m_containers.begin(), m_containers.end(), before);
	for (const auto &container : m_containers) {
		m_layout->addWidget(container->widget());
	}
}

void TalkingUI::setSelection(const TalkingUISelection &selection) {
	// A selection without a widget, such as EmptySelection, clears the current one.
	if (!selection.widget()) {
		if (m_currentSelection) {
			m_currentSelection->deselect();
			m_currentSelection.reset();
		}
		return;
	}
	// The same item again, as the main tree echoes a selection made here: nothing to do.
	if (m_currentSelection && m_currentSelection->widget() == selection.widget()) {
		return;
	}
	if (m_currentSelection) {
		m_currentSelection->deselect();
	}
	// Callers pass temporaries, so a clone is kept; it is marked selected and then pushed to the
	// main window's tree.
	m_currentSelection = selection.clone();
	m_currentSelection->select();
	if (m_state.mainWindow) {
		m_currentSelection->syncToMainWindow(*m_state.mainWindow);
	}
}

void TalkingUI::setFontSize(WidgetStyleWrapper &style) {
	// Pixel-sized fonts are scaled in pixels and others in points, e.g. 10 pt at 120 gives 12 pt,
	// and the flag tells the style which unit is meant.
	const double factor = m_state.settings.relative_font_size / 100.0;
	const QFont &current = font();
	if (current.pixelSize() > 0) {
		style.setFontSize(std::max(1, static_cast< int >(current.pixelSize() * factor)), true);
	} else {
		style.setFontSize(std::max(1, static_cast< int >(current.pointSize() * factor)), false);
	}
	// m_iconSize is recomputed as a side effect; it depends only on the window font, so calling
	// this for every box gives the same value each time.
	m_iconSize = std::max(1, static_cast< int >(QFontMetrics(current).height() * factor));
}

void TalkingUI::scheduleAdjustSize() {
	// QTimer::start would restart a running timer, so one pending adjustSize is kept instead.
	if (!m_adjustSizeTimer.isActive()) {
		m_adjustSizeTimer.start();
	}
}

// ---- Window ----

void TalkingUI::setVisible(bool visible) {
	if (visible) {
		// The size is fitted to the current rows before the window is shown.
		adjustSize();
	}
	QWidget::setVisible(visible);
}

QSize TalkingUI::sizeHint() const {
	const QList< QScreen * > screens = QGuiApplication::screens();
	if (screens.isEmpty()) {
		return QSize(0, 0);
	}
	// The preferred width is one tenth of the first screen's available width, e.g. 1920 gives 192,
	// with no preferred height; without any screen the hint is empty.
	return QSize(static_cast< int >(0.1 * screens.first()->availableGeometry().width()), 0);
}

QSize TalkingUI::minimumSizeHint() const {
	return QSize(0, 0);
}

void TalkingUI::mousePressEvent(QMouseEvent *event) {
	// Hit testing uses global positions, first against the boxes and then against their nested
	// rows.
	const QPoint position = event->globalPos();
	TalkingUIChannel *hitContainer = nullptr;
	for (const auto &container : m_containers) {
		if (hits(*container->widget(), position)) {
			hitContainer = container.get();
			break;
		}
	}
	// A click outside every box clears the selection.
	if (!hitContainer) {
		setSelection(EmptySelection());
	} else {
		std::unique_ptr< TalkingUISelection > selection;
		// The first row under the click wins; a listener row also carries its channel id.
		for (const auto &entry : hitContainer->entries()) {
			if (!hits(*entry->widget(), position)) {
				continue;
			}
			if (entry->type() == TalkingUIEntryType::User) {
				selection = std::make_unique< UserSelection >(entry->widget(), entry->associatedUserSession());
			} else {
				selection = std::make_unique< ListenerSelection >(
				    entry->widget(), entry->associatedUserSession(),
				    static_cast< const TalkingUIChannelListener & >(*entry).associatedChannelId());
			}
			break;
		}
		// A click inside a box but on none of its rows selects the channel.
		if (!selection) {
			selection = std::make_unique< ChannelSelection >(hitContainer->widget(), hitContainer->associatedId());
		}
		setSelection(*selection);
		// A right click opens the tree's context menu for the selection just made, at the click's
		// screen position.
		if (event->button() == Qt::RightButton && m_state.mainWindow) {
			requestUserTreeContextMenu(*m_state.mainWindow, position);
		}
	}
	event->accept();
	// Every press is accepted, and the size is refitted afterwards.
	scheduleAdjustSize();
}

// ---- Slots ----

void TalkingUI::userStateChanged(uint session, ModelNotifier::UserChange change) {
	// The user may already be gone; only the talking-state path handles a null user, treating it
	// as a disconnect.
	const ClientUser *user = ClientUser::get(session);
	switch (change) {
	case ModelNotifier::UserChange::TalkingState:
		showTalkingState(user, session);
		break;
	case ModelNotifier::UserChange::MuteDeafState:
		if (user) {
			showMuteDeafState(*user);
		}
		break;
	case ModelNotifier::UserChange::LocalVolumeAdjustments:
		if (user) {
			showLocalVolume(*user);
		}
		break;
	// These changes leave the rows here unchanged.
	case ModelNotifier::UserChange::PrioritySpeakerState:
	case ModelNotifier::UserChange::RecordingState:
	case ModelNotifier::UserChange::LocalNickname:
		break;
	}
}

void TalkingUI::showTalkingState(const ClientUser *user, unsigned int session) {
	// A user with a channel gets a row if needed, which is how speaking makes a row appear; a user
	// without one loses the row.
	if (user && user->channel) {
		if (TalkingUIUser *row = findOrAddUser(user)) {
			// talkState is atomic, and load reads its current value.
			row->setTalkingState(user->talkState.load());
		}
	} else {
		on_clientDisconnected(session);
	}
	scheduleAdjustSize();
}

void TalkingUI::showMuteDeafState(const ClientUser &user) {
	// Users without a row are ignored; a row made later reads the current state in findOrAddUser.
	if (TalkingUIUser *row = findUser(user.session)) {
		row->setStatus(user.mute, user.selfMute, user.localMute, user.deaf, user.selfDeaf);
	}
}

void TalkingUI::showLocalVolume(const ClientUser &user) {
	if (TalkingUIUser *row = findUser(user.session)) {
		// On a local volume change the display string is rebuilt.
		row->setDisplayString(displayString(user, false, nullptr));
	}
}

void TalkingUI::on_talkingStateChanged() {
	// Acts only when the sender is a ClientUser; for other senders the cast yields null.
	if (const auto *user = qobject_cast< const ClientUser * >(sender())) {
		showTalkingState(user, user->session);
	}
}

void TalkingUI::on_mainWindowSelectionChanged(const QModelIndex &current, const QModelIndex &) {
	const MainWindow *window = m_state.mainWindow;
	if (!window || !window->userModel) {
		return;
	}
	const UserModel &model = *window->userModel;
	// The tree's internal pointer is read as a ModelItem: listener items map to listener rows,
	// user items to user rows, and the rest to channel boxes.
	const auto *item = current.isValid() ? static_cast< const ModelItem * >(current.internalPointer()) : nullptr;
	if (item && item->isListener && item->user) {
		const Channel *channel = model.getChannel(current);
		const TalkingUIChannel *container = channel ? findContainer(channel->id) : nullptr;
		TalkingUIEntry *entry =
		    container ? container->getEntry(item->user->session, TalkingUIEntryType::Listener) : nullptr;
		if (entry) {
			setSelection(ListenerSelection(entry->widget(), item->user->session, channel->id));
		} else {
			// A tree selection with no counterpart in this window clears the selection here.
			setSelection(EmptySelection());
		}
	} else if (item && item->user) {
		if (TalkingUIUser *row = findUser(item->user->session)) {
			setSelection(UserSelection(row->widget(), item->user->session));
		} else {
			setSelection(EmptySelection());
		}
	} else {
		const Channel *channel = model.getChannel(current);
		TalkingUIChannel *container = channel ? findContainer(channel->id) : nullptr;
		if (container) {
			setSelection(ChannelSelection(container->widget(), channel->id));
		} else {
			setSelection(EmptySelection());
		}
	}
}

void TalkingUI::on_serverSynchronized() {
	const Settings &settings = m_state.settings;
	// After synchronization, users who are kept visible get rows at once instead of when they
	// first talk.
	if (settings.local_user_stays_visible) {
		findOrAddUser(ClientUser::getLocal(m_state.sessionId));
	}
	if (settings.users_always_visible) {
		for (const ClientUser *user : ClientUser::all()) {
			findOrAddUser(user);
		}
	}
	// Listener rows are rebuilt from the manager's current state.
	removeAllListeners();
	addLocalListeners();
	scheduleAdjustSize();
}

void TalkingUI::on_serverDisconnected() {
	setSelection(EmptySelection());
	// The selection was cleared first; each box's widget then leaves the layout before all boxes
	// are destroyed.
	for (const auto &container : m_containers) {
		m_layout->removeWidget(container->widget());
	}
	m_containers.clear();
	scheduleAdjustSize();
}

void TalkingUI::on_channelChanged(QObject *object) {
	const ClientUser *user = qobject_cast< const ClientUser * >(object);
	// Only users who already have a row are followed; others get one when they next talk.
	if (!user || !user->channel || !findUser(user->session)) {
		return;
	}
	// This ensures the target box that moveUserToChannel requires.
	addChannel(*user->channel);
	moveUserToChannel(user->session, user->channel->id);
}

void TalkingUI::on_settingsChanged() {
	const Settings &settings = m_state.settings;
	const ChannelNameAbbreviation rules = ChannelNameAbbreviation::fromSettings(settings);
	// The font size and abbreviation rules are applied to every box; a box whose channel is gone
	// from the model keeps its old name.
	for (const auto &container : m_containers) {
		setFontSize(container->styleWrapper());
		const Channel *channel = Channel::get(container->associatedId());
		if (!channel) {
			qCritical("TalkingUI: Can't find channel for stored ID");
			continue;
		}
		container->setName(abbreviateChannelName(*channel, rules));
	}
	// This loop runs after all the setFontSize calls, so m_iconSize already reflects the new
	// settings.
	for (const auto &container : m_containers) {
		for (const auto &entry : container->entries()) {
			entry->setIconSize(m_iconSize);
			if (entry->type() == TalkingUIEntryType::User) {
				auto &row = static_cast< TalkingUIUser & >(*entry);
				row.setLifeTime(settings.silent_user_lifetime * 1000);
				// Every user row, the local one included, gets the general rule here; the local
				// row's rule is set again below.
				row.setRestrictLifetime(!settings.users_always_visible);
			}
		}
	}
	sortContainers();
	if (settings.users_always_visible) {
		for (const ClientUser *user : ClientUser::all()) {
			findOrAddUser(user);
		}
	}
	const ClientUser *self = ClientUser::getLocal(m_state.sessionId);
	// The local row gets its own rule, or is created when the settings now keep it visible.
	if (TalkingUIUser *own = self ? findUser(self->session) : nullptr) {
		own->setRestrictLifetime(!(settings.users_always_visible || settings.local_user_stays_visible));
	} else if (self && (settings.local_user_stays_visible || settings.users_always_visible)) {
		findOrAddUser(self);
	}
	removeAllListeners();
	addLocalListeners();
	scheduleAdjustSize();
}

void TalkingUI::on_clientDisconnected(unsigned int userSession) {
	// Unknown sessions are ignored, so a repeated disconnect does nothing.
	TalkingUIUser *row = findUser(userSession);
	if (!row) {
		return;
	}
	removeEntry(static_cast< TalkingUIChannel & >(*row->container()), *row);
	scheduleAdjustSize();
}

void TalkingUI::on_muteDeafStateChanged() {
	if (const auto *user = qobject_cast< const ClientUser * >(sender())) {
		showMuteDeafState(*user);
	}
}

void TalkingUI::on_userLocalVolumeAdjustmentsChanged(float, float) {
	if (const auto *user = qobject_cast< const ClientUser * >(sender())) {
		showLocalVolume(*user);
	}
}

void TalkingUI::on_channelListenerAdded(const ClientUser *user, const Channel *channel) {
	// Only the local user's listeners are shown, and only while display_local_listeners is set.
	if (user && channel && isLocalUser(*user) && m_state.settings.display_local_listeners) {
		addListener(*user, *channel);
	}
}

void TalkingUI::on_channelListenerRemoved(const ClientUser *user, const Channel *channel) {
	if (!user || !channel) {
		return;
	}
	// Removes the listener row of any user that has one; calls for absent rows are ignored.
	TalkingUIChannel *container = findContainer(channel->id);
	const TalkingUIEntry *entry =
	    container ? container->getEntry(user->session, TalkingUIEntryType::Listener) : nullptr;
	if (!entry) {
		return;
	}
	removeEntry(*container, *entry);
	scheduleAdjustSize();
}

void TalkingUI::on_channelListenerLocalVolumeAdjustmentChanged(uint channelID, float, float) {
	const Channel *channel = Channel::get(static_cast< int >(channelID));
	const ClientUser *self = ClientUser::getLocal(m_state.sessionId);
	TalkingUIChannel *container = findContainer(static_cast< int >(channelID));
	if (!channel || !self || !container) {
		return;
	}
	// Only the local user's listener row in that channel is touched; the volume arguments go
	// unused and the display string is rebuilt.
	if (TalkingUIEntry *entry = container->getEntry(self->session, TalkingUIEntryType::Listener)) {
		entry->setDisplayString(displayString(*self, true, channel));
	}
}

#include "moc_TalkingUI.cpp"
