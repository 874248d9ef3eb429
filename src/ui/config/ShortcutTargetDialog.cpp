/*
 * Lets the user edit a whisper or shout target in a dialog, and shows that target as text in an
 * editor cell. The dialog works on a copy of the target: it builds its form in code, fills the
 * user choice and the channel tree from the database and the connected server, and writes the form
 * back into the copy only on accept. Channel values of 0 and above are server channel ids, while
 * negative values name a channel relative to the own one. ShortcutTargetWidget opens the dialog,
 * takes its result and asks the enclosing view's delegate to commit it; describeTarget turns any
 * target into the text the cell shows.
 */
#include "ui/config/ShortcutTargetDialog.h"

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "storage/Database.h"
#include "ui/widgets/EventObservers.h"
#include "ui/widgets/PVComboBox.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Relative channel values: -1 is root, -2 parent, -3 current. Subchannels #1 to #8 of the current
// channel are -4 to -11, and those of the parent are -12 to -19.
constexpr int kRoot = -1;
constexpr int kParent = -2;
constexpr int kCurrent = -3;
constexpr int kFirstSubchannel = -4;
constexpr int kFirstParentSubchannel = -12;
constexpr int kSubchannelCount = 8;

QString formText(const char *text) {
	return QCoreApplication::translate("GlobalShortcutTarget", text);
}

// Used by both the tree items and describeTarget, each passing its own translation context.
QString subchannelText(const char *context, int number) {
	return QCoreApplication::translate(context, "Subchannel #%1").arg(number);
}

/// "↑ " is not translated: it stands before the translated text in every language.
QString parentSubchannelText(const char *context, int number) {
	return QStringLiteral("\u2191 ") + subchannelText(context, number);
}

QCheckBox *checkBox(QWidget *parent, const char *name, const char *text, const char *toolTip) {
	auto *box = new QCheckBox(formText(text), parent);
	box->setObjectName(QLatin1String(name));
	box->setToolTip(formText(toolTip));
	return box;
}

const char kLinksTip[] = "The whisper will also be transmitted to linked channels.";
const char kChildrenTip[] = "The whisper will also be sent to the subchannels of the channel target.";

} // namespace

ShortcutTargetDialog::ShortcutTargetDialog(const ShortcutTarget &target, const ShortcutServices &services,
                                           QWidget *parent)
    : QDialog(parent), m_target(target) {
	// The form must exist before any widget below is read or set.
	buildForm();

	qcbForceCenter->setChecked(m_target.ignorePositionalAudio);
	qgbModifiers->setVisible(true);

	// The combo index is set while no slots are connected yet, so the stack page has to be chosen
	// here by hand. The values 0, 1 and 2 follow the combo's entries.
	if (m_target.currentSelection) {
		qcbTarget->setCurrentIndex(0);
		qswStack->setCurrentWidget(qwSelectionPage);
	} else if (m_target.users) {
		qcbTarget->setCurrentIndex(1);
		qswStack->setCurrentWidget(qwUserPage);
	} else {
		qcbTarget->setCurrentIndex(2);
		qswStack->setCurrentWidget(qwChannelPage);
	}

	// The link and subchannel boxes of both pages start from the same flags; accept reads only the
	// pair on the page shown.
	qcbLinks->setChecked(m_target.includeLinks);
	qcbShoutLinks->setChecked(m_target.includeLinks);
	qcbChildren->setChecked(m_target.includeChildren);
	qcbShoutSubchans->setChecked(m_target.includeChildren);

	// Fills m_names (hash to name), which the user list below needs.
	fillUserChoice(services);

	QMap< QString, QString > listed;
	// Keyed by display name, so the rows come out sorted; a hash with no known name shows as '#'
	// plus the hash.
	for (const QString &hash : qAsConst(m_target.userNames)) {
		const QString name = m_names.value(hash, QStringLiteral("#%1").arg(hash));
		listed.insert(name, hash);
	}
	for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
		auto *item = new QListWidgetItem(it.key(), qlwUsers);
		item->setData(Qt::UserRole, it.value());
	}

	// Fills m_channelItems, which the lookup below needs. It also scrolls to the own channel, and
	// a found target channel then takes over the scroll and the selection.
	fillChannelTree(services);

	if (QTreeWidgetItem *item = m_channelItems.value(m_target.channel)) {
		qtwChannels->scrollToItem(item);
		qtwChannels->setCurrentItem(item);
	}
	qleGroup->setText(m_target.group);

	// on_* slots are connected by object name only now, so none of them fires during the setup
	// above.
	QMetaObject::connectSlotsByName(this);
}

void ShortcutTargetDialog::buildForm() {
	setObjectName(QStringLiteral("GlobalShortcutTarget"));
	setWindowTitle(formText("Whisper Target"));
	resize(421, 542);

	auto *grid = new QGridLayout(this);

	auto *targetLabel = new QLabel(formText("Shout/Whisper to:"), this);
	targetLabel->setObjectName(QStringLiteral("qlTarget"));
	qcbTarget = new PVComboBox(this);
	qcbTarget->setObjectName(QStringLiteral("qcbTarget"));
	// The entry order is the target index used by the constructor and by
	// on_qcbTarget_currentIndexChanged: 0 for selection, 1 for users, 2 for channel.
	qcbTarget->addItems({formText("Current selection"), formText("List of users"), formText("Channel")});
	targetLabel->setBuddy(qcbTarget);
	grid->addWidget(targetLabel, 0, 0);
	grid->addWidget(qcbTarget, 0, 1);

	qswStack = new QStackedWidget(this);
	qswStack->setObjectName(QStringLiteral("qswStack"));
	grid->addWidget(qswStack, 1, 0, 1, 2);

	// The current selection: only the flags of a shout.
	qwSelectionPage = new QWidget();
	qwSelectionPage->setObjectName(QStringLiteral("qwSelectionPage"));
	auto *selectionLayout = new QVBoxLayout(qwSelectionPage);
	auto *selectionBox = new QGroupBox(formText("Current selection"), qwSelectionPage);
	selectionBox->setObjectName(QStringLiteral("qgbSelection"));
	auto *selectionBoxLayout = new QVBoxLayout(selectionBox);
	auto *whenShouting = new QLabel(formText("When shouting to channel:"), selectionBox);
	whenShouting->setObjectName(QStringLiteral("qlWhenShouting"));
	qcbShoutLinks = checkBox(selectionBox, "qcbShoutLinks", "Shout to linked channels", kLinksTip);
	qcbShoutSubchans = checkBox(selectionBox, "qcbShoutSubchans", "Shout to subchannels", kChildrenTip);
	selectionBoxLayout->addWidget(whenShouting);
	selectionBoxLayout->addWidget(qcbShoutLinks);
	selectionBoxLayout->addWidget(qcbShoutSubchans);
	selectionBoxLayout->addStretch(1);
	selectionLayout->addWidget(selectionBox);
	qswStack->addWidget(qwSelectionPage);

	// A list of users.
	qwUserPage = new QWidget();
	qwUserPage->setObjectName(QStringLiteral("qwUserPage"));
	auto *userLayout = new QVBoxLayout(qwUserPage);
	auto *userBox = new QGroupBox(formText("List of users"), qwUserPage);
	userBox->setObjectName(QStringLiteral("qgbUser"));
	auto *userGrid = new QGridLayout(userBox);
	qlwUsers = new QListWidget(userBox);
	qlwUsers->setObjectName(QStringLiteral("qlwUsers"));
	qcbUser = new PVComboBox(userBox);
	qcbUser->setObjectName(QStringLiteral("qcbUser"));
	qpbAdd = new QPushButton(formText("Add"), userBox);
	qpbAdd->setObjectName(QStringLiteral("qpbAdd"));
	qpbRemove = new QPushButton(formText("Remove"), userBox);
	qpbRemove->setObjectName(QStringLiteral("qpbRemove"));
	// The list spans four rows beside the combo and buttons, and row 3 takes the stretch.
	userGrid->addWidget(qlwUsers, 0, 0, 4, 1);
	userGrid->addWidget(qcbUser, 0, 1);
	userGrid->addWidget(qpbAdd, 1, 1);
	userGrid->addWidget(qpbRemove, 2, 1);
	userGrid->setRowStretch(3, 1);
	userLayout->addWidget(userBox);
	qswStack->addWidget(qwUserPage);

	// A channel, by id or relative to the own channel.
	qwChannelPage = new QWidget();
	qwChannelPage->setObjectName(QStringLiteral("qwChannelPage"));
	auto *channelLayout = new QVBoxLayout(qwChannelPage);
	auto *channelBox = new QGroupBox(formText("Channel Target"), qwChannelPage);
	channelBox->setObjectName(QStringLiteral("qgbChannel"));
	auto *channelBoxLayout = new QVBoxLayout(channelBox);
	qtwChannels = new QTreeWidget(channelBox);
	qtwChannels->setObjectName(QStringLiteral("qtwChannels"));
	qtwChannels->setColumnCount(1);
	qtwChannels->setHeaderLabels({formText("Name")});
	qtwChannels->setIndentation(10);
	qtwChannels->setRootIsDecorated(true);
	qtwChannels->setSortingEnabled(true);
	channelBoxLayout->addWidget(qtwChannels);
	auto *groupRow = new QHBoxLayout();
	auto *groupLabel = new QLabel(formText("Restrict to Group"), channelBox);
	groupLabel->setObjectName(QStringLiteral("qlGroup"));
	qleGroup = new QLineEdit(channelBox);
	qleGroup->setObjectName(QStringLiteral("qleGroup"));
	qleGroup->setToolTip(formText("If specified, only members of this group will receive the whisper."));
	groupLabel->setBuddy(qleGroup);
	groupRow->addWidget(groupLabel);
	groupRow->addWidget(qleGroup);
	channelBoxLayout->addLayout(groupRow);
	auto *flagRow = new QHBoxLayout();
	qcbLinks = checkBox(channelBox, "qcbLinks", "Shout to Linked channels", kLinksTip);
	qcbChildren = checkBox(channelBox, "qcbChildren", "Shout to subchannels", kChildrenTip);
	flagRow->addWidget(qcbLinks);
	flagRow->addWidget(qcbChildren);
	channelBoxLayout->addLayout(flagRow);
	channelLayout->addWidget(channelBox);
	qswStack->addWidget(qwChannelPage);
	qswStack->setCurrentIndex(0);

	qgbModifiers = new QGroupBox(formText("Modifiers"), this);
	qgbModifiers->setObjectName(QStringLiteral("qgbModifiers"));
	auto *modifiersLayout = new QVBoxLayout(qgbModifiers);
	qcbForceCenter = checkBox(qgbModifiers, "qcbForceCenter", "Ignore positional audio",
	                          "Do not send positional audio information when using this whisper shortcut.");
	modifiersLayout->addWidget(qcbForceCenter);
	grid->addWidget(qgbModifiers, 2, 0, 1, 2);

	qbbButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
	qbbButtons->setObjectName(QStringLiteral("qbbButtons"));
	grid->addWidget(qbbButtons, 3, 0, 1, 2);
	// accept is overridden, and OK reaches it through this connection to store the form.
	connect(qbbButtons, &QDialogButtonBox::accepted, this, &ShortcutTargetDialog::accept);
	connect(qbbButtons, &QDialogButtonBox::rejected, this, &ShortcutTargetDialog::reject);

	setTabOrder(qlwUsers, qcbUser);
	setTabOrder(qcbUser, qpbAdd);
	setTabOrder(qpbAdd, qpbRemove);
	setTabOrder(qpbRemove, qtwChannels);
	setTabOrder(qtwChannels, qleGroup);
	setTabOrder(qleGroup, qcbLinks);
	setTabOrder(qcbLinks, qcbChildren);
	setTabOrder(qcbChildren, qcbForceCenter);
	setTabOrder(qcbForceCenter, qbbButtons);
}

void ShortcutTargetDialog::fillUserChoice(const ShortcutServices &services) {
	// Friends come first, with their names as text and their hashes as item data; m_names maps
	// each hash back to its name.
	if (Database *database = services.databaseOrNull()) {
		const QMap< QString, QString > friends = database->friends();
		for (auto it = friends.cbegin(); it != friends.cend(); ++it) {
			qcbUser->addItem(it.key(), it.value());
			m_names.insert(it.value(), it.key());
		}
		// A separator divides friends from connected users, but only when there are friends.
		if (!friends.isEmpty()) {
			qcbUser->insertSeparator(qcbUser->count());
		}
	}

	const unsigned int sessionId = services.currentSessionId();
	// Without a session, no connected users are offered.
	if (sessionId == 0) {
		return;
	}
	QMap< QString, QString > others;
	for (const ClientUser *user : ClientUser::all()) {
		// Skips the own user, users already listed as friends, and users without a hash, which
		// would have no value to store.
		if (user->session == sessionId || !user->friendName.isEmpty() || user->hash.isEmpty()) {
			continue;
		}
		others.insert(user->name, user->hash);
		m_names.insert(user->hash, user->name);
	}
	// Connected users come after the friends, sorted by name through the QMap.
	for (auto it = others.cbegin(); it != others.cend(); ++it) {
		qcbUser->addItem(it.key(), it.value());
	}
}

// The item is top-level when parent is null. Every item is recorded under its value so that the
// target channel can be found again.
QTreeWidgetItem *ShortcutTargetDialog::addChannelItem(QTreeWidgetItem *parent, const QString &name, int value) {
	auto *item =
	    parent ? new QTreeWidgetItem(parent, QStringList(name)) : new QTreeWidgetItem(qtwChannels, QStringList(name));
	item->setData(0, Qt::UserRole, value);
	m_channelItems.insert(value, item);
	return item;
}

void ShortcutTargetDialog::fillChannelTree(const ShortcutServices &services) {
	static const char context[] = "ShortcutTargetDialog";
	// Relative items: Root holds Parent, and Parent holds Current plus the parent's subchannels;
	// Current holds its own subchannels.
	QTreeWidgetItem *root = addChannelItem(nullptr, tr("Root"), kRoot);
	root->setExpanded(true);
	QTreeWidgetItem *parent = addChannelItem(root, tr("Parent"), kParent);
	parent->setExpanded(true);
	QTreeWidgetItem *current = addChannelItem(parent, tr("Current"), kCurrent);
	for (int i = 0; i < kSubchannelCount; ++i) {
		// i = 0 gives Subchannel #1 with value -4, and i = 7 gives #8 with value -11.
		addChannelItem(current, subchannelText(context, i + 1), kFirstSubchannel - i);
	}
	for (int i = 0; i < kSubchannelCount; ++i) {
		// i = 0 gives the parent's Subchannel #1 with value -12, and i = 7 gives #8 with value
		// -19.
		addChannelItem(parent, parentSubchannelText(context, i + 1), kFirstParentSubchannel - i);
	}

	const unsigned int sessionId = services.currentSessionId();
	if (sessionId != 0) {
		// The server tree is added as a second top-level item, and only while connected and while
		// channel 0 exists.
		if (Channel *serverRoot = Channel::get(0)) {
			// The root item carries no value of its own: reading it gives 0, the root's id.
			auto *rootItem = new QTreeWidgetItem(qtwChannels, QStringList(serverRoot->name));
			m_channelItems.insert(0, rootItem);
			// Walked with an explicit stack: the depth of a server's tree is not bounded.
			std::vector< std::pair< const Channel *, QTreeWidgetItem * > > pending{{serverRoot, rootItem}};
			while (!pending.empty()) {
				const auto [channel, item] = pending.back();
				pending.pop_back();
				for (const Channel *child : channel->children) {
					auto *childItem = new QTreeWidgetItem(item, QStringList(child->name));
					childItem->setData(0, Qt::UserRole, static_cast< unsigned int >(child->id));
					// Server ids share the map with the negative relative values, so one lookup
					// finds both kinds.
					m_channelItems.insert(child->id, childItem);
					pending.emplace_back(child, childItem);
				}
			}
		}
	}

	// Sorts both top-level trees by name.
	qtwChannels->sortByColumn(0, Qt::AscendingOrder);

	if (sessionId != 0) {
		// Scrolls to the own channel when it is listed, without selecting it.
		if (const ClientUser *self = ClientUser::get(sessionId)) {
			if (const Channel *own = self->channel.get()) {
				if (QTreeWidgetItem *item = m_channelItems.value(own->id)) {
					qtwChannels->scrollToItem(item);
				}
			}
		}
	}
}

void ShortcutTargetDialog::on_qcbTarget_currentIndexChanged(int index) {
	switch (index) {
	case 1:
		m_target.currentSelection = false;
		m_target.users = true;
		qswStack->setCurrentWidget(qwUserPage);
		return;
	case 2:
		m_target.currentSelection = false;
		m_target.users = false;
		qswStack->setCurrentWidget(qwChannelPage);
		return;
	// Index 0, and any unexpected index after the warning, select the current selection.
	case 0:
		break;
	default:
		qWarning("GlobalShortcutDialog: Encountered impossible target index! => bug");
		break;
	}
	m_target.currentSelection = true;
	m_target.users = false;
	qswStack->setCurrentWidget(qwSelectionPage);
}

void ShortcutTargetDialog::on_qpbAdd_clicked() {
	// When nothing is chosen in the combo, nothing is added; otherwise the new row's data is the
	// user's hash.
	if (qcbUser->currentIndex() < 0) {
		return;
	}
	auto *item = new QListWidgetItem(qcbUser->currentText(), qlwUsers);
	item->setData(Qt::UserRole, qcbUser->currentData());
}

void ShortcutTargetDialog::on_qpbRemove_clicked() {
	// Deleting the item removes it from the list; with no current item this deletes null and does
	// nothing.
	delete qlwUsers->currentItem();
}

void ShortcutTargetDialog::accept() {
	const bool onSelectionPage = qswStack->currentWidget() == qwSelectionPage;
	// The flags come from the pair of boxes on the page shown.
	m_target.includeLinks = (onSelectionPage ? qcbShoutLinks : qcbLinks)->isChecked();
	m_target.includeChildren = (onSelectionPage ? qcbShoutSubchans : qcbChildren)->isChecked();
	m_target.ignorePositionalAudio = qcbForceCenter->isChecked();

	// Without a current channel item (a channel that no longer exists, or one of another server)
	// the target keeps the channel and group it had.
	const int keptChannel = m_target.channel;
	const QString keptGroup = m_target.group;
	m_target.userNames.clear();
	m_target.group.clear();
	// These are the values a current-selection target keeps: no users, no group, and channel
	// kCurrent.
	m_target.channel = kCurrent;

	// Outside the current selection, both the user list and the channel are read, whichever page
	// is shown.
	if (!m_target.currentSelection) {
		for (int i = 0; i < qlwUsers->count(); ++i) {
			m_target.userNames << qlwUsers->item(i)->data(Qt::UserRole).toString();
		}
		if (const QTreeWidgetItem *item = qtwChannels->currentItem()) {
			// The server root item carries no data and reads as 0, while relative items read their
			// negative value.
			m_target.channel = item->data(0, Qt::UserRole).toInt();
			m_target.group = qleGroup->text().trimmed();
		} else {
			m_target.channel = keptChannel;
			m_target.group = keptGroup;
		}
	}
	QDialog::accept();
}

ShortcutTargetWidget::ShortcutTargetWidget(ShortcutServices services, QWidget *parent)
    : QFrame(parent), m_services(std::move(services)) {
	m_description = new QLineEdit(this);
	m_description->setReadOnly(true);
	m_description->setFocusPolicy(Qt::NoFocus);
	m_edit = new QToolButton(this);
	m_edit->setText(QStringLiteral("..."));
	// This object name connects on_qtbEdit_clicked through connectSlotsByName below.
	m_edit->setObjectName(QStringLiteral("qtbEdit"));
	m_edit->setFocusPolicy(Qt::ClickFocus);

	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->addWidget(m_description, 1);
	layout->addWidget(m_edit);

	auto *space = new KeyEventObserver(this, QEvent::KeyPress, true, {Qt::Key_Space});
	installEventFilter(space);
	// Space on the editor clicks the button, so the dialog can be opened from the keyboard.
	connect(space, &KeyEventObserver::keyEventObserved, m_edit, &QToolButton::click);

	QMetaObject::connectSlotsByName(this);
}

void ShortcutTargetWidget::setTarget(const ShortcutTarget &target) {
	m_target = target;
	m_description->setText(describeTarget(m_target, m_services));
}

void ShortcutTargetWidget::on_qtbEdit_clicked() {
	// The dialog is modal, and the unique_ptr deletes it when this method returns, whether or not
	// it was accepted.
	const auto dialog = std::make_unique< ShortcutTargetDialog >(m_target, m_services, this);
	// Cancel leaves both the target and the description unchanged.
	if (dialog->exec() != QDialog::Accepted) {
		return;
	}
	m_target = dialog->target();
	m_description->setText(describeTarget(m_target, m_services));

	// Walks up to the first enclosing item view and stops there, whether or not its delegate is a
	// QStyledItemDelegate.
	for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
		if (auto *view = qobject_cast< QAbstractItemView * >(ancestor)) {
			// Queued, so that the cell takes the new target and the editor closes once the dialog is gone.
			if (auto *delegate = qobject_cast< QStyledItemDelegate * >(view->itemDelegate())) {
				QMetaObject::invokeMethod(delegate, "_q_commitDataAndCloseEditor", Qt::QueuedConnection,
				                          Q_ARG(QWidget *, this));
			}
			break;
		}
	}
}

QString ShortcutTargetWidget::describeTarget(const ShortcutTarget &target, const ShortcutServices &services) {
	static const char context[] = "ShortcutTargetWidget";
	// The checks run in this order: current selection, user list, server channel id, then relative
	// channel.
	if (target.currentSelection) {
		return tr("Current selection");
	}
	if (target.users) {
		if (target.userNames.isEmpty()) {
			return tr("Empty");
		}
		QHash< QString, QString > connected;
		// Connected users' names take precedence over database friend names; a hash known to
		// neither shows as '#' plus the hash.
		for (const ClientUser *user : ClientUser::all()) {
			if (!user->hash.isEmpty()) {
				connected.insert(user->hash, user->name);
			}
		}
		Database *database = services.databaseOrNull();
		QStringList names;
		for (const QString &hash : target.userNames) {
			QString name = connected.value(hash);
			if (name.isEmpty() && database) {
				name = database->friendName(hash);
			}
			names << (name.isEmpty() ? QStringLiteral("#%1").arg(hash) : name);
		}
		// The shown texts are sorted case-sensitively and joined with commas.
		names.sort(Qt::CaseSensitive);
		return names.join(QStringLiteral(", "));
	}
	if (target.channel >= 0) {
		const Channel *channel = Channel::get(target.channel);
		// A channel id the registry no longer holds shows as Invalid.
		return channel ? channel->name : tr("Invalid");
	}
	switch (target.channel) {
	case kRoot:
		return tr("Root");
	case kParent:
		return tr("Parent");
	case kCurrent:
		return tr("Current");
	default:
		break;
	}
	// Values -4 to -11 are the current channel's subchannels: -4 gives #1 (4 - 3), and -11 gives
	// #8.
	if (target.channel > kFirstParentSubchannel) {
		return subchannelText(context, -target.channel - 3);
	}
	// Values from -12 down are the parent's subchannels: -12 gives #1 (12 - 11), and -19 gives #8.
	return parentSubchannelText(context, -target.channel - 11);
}

#include "moc_ShortcutTargetDialog.cpp"
