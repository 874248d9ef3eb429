/*
 * Builds and runs the server connect dialog. The constructor builds the widgets, loads favorites
 * and cached ping times from the database, binds one IPv4 and one IPv6 UDP socket and starts a 50
 * ms tick. Expanding the public group asks once for consent, then fetches the public list if none
 * is cached. The list is merged with the known entries and fed into the tree in slices.
 * Context-menu actions add, edit, copy, paste and remove favorites. Accepting checks the chosen
 * entry and asks for a missing user name. The destructor writes the favorites and the merged ping
 * figures back to the database.
 */
#include "ui/connect/ConnectDialog.h"

#include "branding/Branding.h"
#include "core/Timer.h"
#include "platform/MessageBox.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"
#include "ui/connect/ConnectDialogEdit.h"
#include "ui/connect/PublicServerList.h"
#include "ui/connect/ServerItem.h"
#include "ui/connect/ServerView.h"
#include "ui/widgets/ModalDialog.h"
#include "web/WebFetch.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtGui/QClipboard>
#include <QtGui/QCursor>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtNetwork/QUdpSocket>
#include <QtWidgets/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QShortcut>

// Hashes the host name with the given seed and mixes in the port by XOR. Two keys that differ only
// in port therefore usually land in different buckets of the ping cache.
uint qHash(const ServerLookupKey &key, uint seed) {
	return qHash(key.hostname, seed) ^ key.port;
}

namespace {

// The lookup happens in the "ConnectDialog" context, so every QT_TRANSLATE_NOOP marker passed here
// must name that same context.
QString dialogText(const char *text) {
	return Drenot::brand(QCoreApplication::translate("ConnectDialog", text));
}

// A null tooltip leaves the action's default tooltip, which is its text. The dialog owns every
// action made here.
QAction *makeAction(QDialog *dialog, const char *objectName, const char *text, const char *toolTip = nullptr) {
	auto *action = new QAction(dialogText(text), dialog);
	action->setObjectName(QLatin1String(objectName));
	if (toolTip) {
		action->setToolTip(dialogText(toolTip));
	}
	return action;
}

// The buddy is what a mnemonic in the label moves keyboard focus to.
QLabel *makeSearchLabel(QGroupBox *box, const char *objectName, const char *text, QWidget *buddy) {
	auto *label = new QLabel(dialogText(text), box);
	label->setObjectName(QLatin1String(objectName));
	label->setBuddy(buddy);
	return label;
}

/// The filter combo box's item texts, in item order, and the mode each one selects.
struct FilterChoice {
	const char *text;
	Settings::ServerFilterMode mode;
};
// The filter box gets these items in this order. The filter slot maps a selection back to its mode
// by comparing translated texts, so each text must stay unique.
const FilterChoice filterChoices[] = {
    {QT_TRANSLATE_NOOP("ConnectDialog", "Show All"), Settings::ServerFilterMode::ShowAll},
    {QT_TRANSLATE_NOOP("ConnectDialog", "Show Populated"), Settings::ServerFilterMode::ShowPopulated},
    {QT_TRANSLATE_NOOP("ConnectDialog", "Show Reachable"), Settings::ServerFilterMode::ShowReachable},
};

// Callers rely on g_globalState being set. The reference it returns is the live settings object,
// so writes through it change the stored settings.
Settings &settings() {
	return g_globalState->settings;
}

} // namespace

// The public-list flag goes to ServerView, which decides whether a public group exists at all.
void Ui::ConnectDialog::setupUi(QDialog *dialog, bool publicListEnabled) {
	dialog->setObjectName(QStringLiteral("ConnectDialog"));
	dialog->resize(574, 366);
	dialog->setWindowTitle(dialogText("Palvor Server Connect"));
	dialog->setAccessibleDescription(
	    dialogText("This is the connection dialog. There are two different ways to connect to a Palvor server. If "
	               "the server is listed publicly, you can use the server list to find it. If you know the server IP "
	               "address, you can manually add a new permanent entry to your favorites."));
	gridLayout = new QGridLayout(dialog);
	gridLayout->setObjectName(QStringLiteral("gridLayout"));

	qtwServers = new ServerView(dialog, publicListEnabled);
	qtwServers->setObjectName(QStringLiteral("qtwServers"));
	qtwServers->setContextMenuPolicy(Qt::CustomContextMenu);
	qtwServers->setDragEnabled(true);
	qtwServers->setDragDropMode(QAbstractItemView::DragDrop);
	qtwServers->setAlternatingRowColors(true);
	qtwServers->setAutoExpandDelay(250);
	qtwServers->setRootIsDecorated(true);
	qtwServers->setUniformRowHeights(true);
	qtwServers->setSortingEnabled(true);
	qtwServers->header()->setStretchLastSection(false);
	qtwServers->setAccessibleName(dialogText("Server list"));
	qtwServers->setAccessibleDescription(
	    dialogText("The server list contains your favorites and all publicly listed servers."));
	qtwServers->setHeaderLabels({dialogText("Servername"), dialogText("Ping"), dialogText("Users")});
	gridLayout->addWidget(qtwServers, 0, 0, 1, 3);

	qgbSearch = new QGroupBox(dialogText("Search"), dialog);
	qgbSearch->setObjectName(QStringLiteral("qgbSearch"));
	qgbSearch->setAccessibleDescription(
	    dialogText("With this search interface you can filter the Palvor servers displayed in the server list."));
	auto *gridLayout1 = new QGridLayout(qgbSearch);
	gridLayout1->setObjectName(QStringLiteral("gridLayout1"));
	qleSearchServername = new QLineEdit(qgbSearch);
	qleSearchServername->setObjectName(QStringLiteral("qleSearchServername"));
	qleSearchServername->setAccessibleName(dialogText("Search for servername"));
	qleSearchServername->setPlaceholderText(dialogText("Servername"));
	qcbSearchLocation = new QComboBox(qgbSearch);
	qcbSearchLocation->setObjectName(QStringLiteral("qcbSearchLocation"));
	qcbSearchLocation->setAccessibleName(dialogText("Search for location"));
	qcbFilter = new QComboBox(qgbSearch);
	qcbFilter->setObjectName(QStringLiteral("qcbFilter"));
	for (const FilterChoice &choice : filterChoices) {
		qcbFilter->addItem(dialogText(choice.text));
	}
	qcbFilter->setAccessibleName(dialogText("Set filter mode"));
	qlSearchServername = makeSearchLabel(qgbSearch, "qlSearchServername", "Servername", qleSearchServername);
	qlSearchLocation = makeSearchLabel(qgbSearch, "qlSearchLocation", "Location", qcbSearchLocation);
	qlFilter = makeSearchLabel(qgbSearch, "qlFilter", "Filter", qcbFilter);
	gridLayout1->addWidget(qlSearchServername, 1, 0);
	gridLayout1->addWidget(qleSearchServername, 1, 2);
	gridLayout1->addWidget(qlSearchLocation, 2, 0);
	gridLayout1->addWidget(qcbSearchLocation, 2, 2);
	gridLayout1->addWidget(qlFilter, 3, 0);
	gridLayout1->addWidget(qcbFilter, 3, 2);
	gridLayout->addWidget(qgbSearch, 1, 0, 1, 3);

	qdbbButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
	qdbbButtonBox->setObjectName(QStringLiteral("qdbbButtonBox"));
	gridLayout->addWidget(qdbbButtonBox, 2, 0, 1, 3);
	// String-based connections that route the button box's accept and reject to the dialog's
	// slots, including the accept override below.
	QObject::connect(qdbbButtonBox, SIGNAL(accepted()), dialog, SLOT(accept()));
	QObject::connect(qdbbButtonBox, SIGNAL(rejected()), dialog, SLOT(reject()));

	qaFavoriteRemove =
	    makeAction(dialog, "qaFavoriteRemove", QT_TRANSLATE_NOOP("ConnectDialog", "Remove from Favorites"));
	qaFavoriteEdit = makeAction(dialog, "qaFavoriteEdit", QT_TRANSLATE_NOOP("ConnectDialog", "&Edit..."));
	qaFavoriteAddNew = makeAction(dialog, "qaFavoriteAddNew", QT_TRANSLATE_NOOP("ConnectDialog", "&Add New..."),
	                              QT_TRANSLATE_NOOP("ConnectDialog", "Add custom server"));
	qaFavoriteAdd = makeAction(dialog, "qaFavoriteAdd", QT_TRANSLATE_NOOP("ConnectDialog", "Add to &Favorites"));
	qaUrl = makeAction(dialog, "qaUrl", QT_TRANSLATE_NOOP("ConnectDialog", "Open &Webpage"));
	qaFavoriteCopy = makeAction(dialog, "qaFavoriteCopy", QT_TRANSLATE_NOOP("ConnectDialog", "&Copy"),
	                            QT_TRANSLATE_NOOP("ConnectDialog", "Copy favorite link to clipboard"));
	qaFavoritePaste = makeAction(dialog, "qaFavoritePaste", QT_TRANSLATE_NOOP("ConnectDialog", "&Paste"),
	                             QT_TRANSLATE_NOOP("ConnectDialog", "Paste favorite from clipboard"));

	// This links every slot named on_<objectName>_<signal> to its signal. It is why each widget
	// and action gets an exact object name: renaming one breaks its wiring.
	QMetaObject::connectSlotsByName(dialog);
}

ConnectDialog::ConnectDialog(QWidget *parent, bool autoConnect_) : QDialog(parent), autoConnect(autoConnect_) {
	// All four timestamps start at the same monotonic moment, in microseconds.
	startTime = currentPingTime = hoverPingTime = cycleStartTime = monotonicMicroseconds();
	const Settings &config = settings();
	setupUi(this, !config.disable_public_server_list);

	// Pinging, host lookup and filtering are allowed only without a proxy. With a proxy, accept no
	// longer needs resolved addresses, and the filter box is disabled.
	allowPing = allowHostLookup = allowFilters = config.proxy_type == Settings::ProxyType::None;

	// A cached public list older than maximumAge is dropped. The next expansion of the public
	// group then fetches a fresh one, because requestPublicList only fetches while the cache is
	// empty.
	if (monotonicMicroseconds() - PublicServerList::fetchTime() >= PublicServerList::maximumAge) {
		PublicServerList::clear();
	}

	// Connect stays disabled until the current-item slot finds an entry with resolved addresses,
	// or host lookup is disabled.
	QPushButton *ok = connectButton();
	ok->setEnabled(false);
	ok->setText(dialogText("C&onnect"));
	ok->setFocusPolicy(Qt::TabFocus);
	QPushButton *cancel = qdbbButtonBox->button(QDialogButtonBox::Cancel);
	cancel->setFocusPolicy(Qt::TabFocus);
	cancel->setAutoDefault(false);

	auto *addNewButton = new QPushButton(dialogText("&Add New..."), this);
	addNewButton->setDefault(false);
	addNewButton->setAutoDefault(false);
	// Both buttons trigger the actions, so a button and a context-menu entry run the same slot.
	connect(addNewButton, &QPushButton::clicked, qaFavoriteAddNew, &QAction::trigger);
	editButton = new QPushButton(dialogText("&Edit..."), this);
	editButton->setEnabled(false);
	editButton->setDefault(false);
	editButton->setAutoDefault(false);
	connect(editButton, &QPushButton::clicked, qaFavoriteEdit, &QAction::trigger);
	qdbbButtonBox->addButton(addNewButton, QDialogButtonBox::ActionRole);
	qdbbButtonBox->addButton(editButton, QDialogButtonBox::ActionRole);
	if (config.disable_connect_dialog_editing) {
		addNewButton->hide();
		editButton->hide();
	}

	qtwServers->setItemDelegate(new ServerViewDelegate(qtwServers));

	if (!config.disable_public_server_list) {
		const QIcon internet = ServerItem::loadIcon(QStringLiteral("skin:categories/applications-internet.svg"));
		// The item data is the code that updateVisibility compares. "all" matches every entry, and
		// the Unknown item's empty code matches entries whose continent code or country is empty.
		const std::pair< const char *, const char * > continents[] = {
		    {QT_TRANSLATE_NOOP("ConnectDialog", "All"), "all"},
		    {QT_TRANSLATE_NOOP("ConnectDialog", "Africa"), "af"},
		    {QT_TRANSLATE_NOOP("ConnectDialog", "Asia"), "as"},
		    {QT_TRANSLATE_NOOP("ConnectDialog", "Europe"), "eu"},
		    {QT_TRANSLATE_NOOP("ConnectDialog", "North America"), "na"},
		    {QT_TRANSLATE_NOOP("ConnectDialog", "Oceania"), "oc"},
		    {QT_TRANSLATE_NOOP("ConnectDialog", "South America"), "sa"},
		    {QT_TRANSLATE_NOOP("ConnectDialog", "Unknown"), ""},
		};
		for (const auto &continent : continents) {
			qcbSearchLocation->addItem(internet, dialogText(continent.first), QString::fromLatin1(continent.second));
		}
		// Adds a country item for each country in an already cached public list. Countries that
		// arrive later are added after the fetch.
		addCountryLocations();
	}

	qgbSearch->hide();
	// Without ping only the name column remains, so the resize modes below for columns 1 and 2 are
	// skipped.
	if (!allowPing) {
		qtwServers->setColumnCount(1);
	}

	qtwServers->sortItems(1, Qt::AscendingOrder);
	qtwServers->header()->setSectionResizeMode(0, QHeaderView::Stretch);
	if (qtwServers->columnCount() > 2) {
		qtwServers->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
		qtwServers->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
	}
	connect(qtwServers->header(), &QHeaderView::sortIndicatorChanged, this, &ConnectDialog::OnSortChanged);

	// The stored mode picks an item by its translated text. Any mode other than the two named ones
	// selects Show Reachable.
	if (allowFilters) {
		QString wanted;
		switch (config.server_filter_mode) {
		case Settings::ServerFilterMode::ShowPopulated:
			wanted = dialogText("Show Populated");
			break;
		case Settings::ServerFilterMode::ShowAll:
			wanted = dialogText("Show All");
			break;
		default:
			wanted = dialogText("Show Reachable");
			break;
		}
		qcbFilter->setCurrentIndex(qcbFilter->findText(wanted));
	} else {
		qcbFilter->setEnabled(false);
	}

	contextMenu = new QMenu(this);

	// Each stored favorite becomes a tree entry, tracked in items so the destructor can save it
	// again, with its address lookup started at once.
	if (Database *database = g_globalState->database) {
		for (const FavoriteServer &favorite : database->servers()) {
			auto *entry = new ServerItem(favorite);
			items.append(entry);
			startLookup(entry);
			qtwServers->favoriteRoot->addServerItem(entry);
		}
	}

	tickTimer = new QTimer(this);
	connect(tickTimer, &QTimer::timeout, this, &ConnectDialog::timeTick);
	socket4 = new QUdpSocket(this);
	socket6 = new QUdpSocket(this);
	// Port 0 lets the system pick a free port. Whether each bind succeeded is kept in the bound
	// flags.
	ipv4Bound = socket4->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
	ipv6Bound = socket6->bind(QHostAddress(QHostAddress::AnyIPv6), 0);
	connect(socket4, &QUdpSocket::readyRead, this, &ConnectDialog::udpReply);
	connect(socket6, &QUdpSocket::readyRead, this, &ConnectDialog::udpReply);

	// Expanding the public group programmatically emits itemExpanded, so the consent question and
	// the list fetch start as the dialog opens.
	if (qtwServers->favoriteRoot->isHidden() && qtwServers->publicRoot) {
		qtwServers->publicRoot->setExpanded(true);
	}

	// The timer drives timeTick every 50 milliseconds. pingIndex starts at -1.
	pingIndex = -1;
	tickTimer->start(50);

	// Window-wide context makes copy and paste work wherever focus is inside the dialog, not only
	// in the server list.
	auto *copy = new QShortcut(QKeySequence::Copy, this, this, &ConnectDialog::on_qaFavoriteCopy_triggered);
	copy->setContext(Qt::WindowShortcut);
	auto *paste = new QShortcut(QKeySequence::Paste, this, this, &ConnectDialog::on_qaFavoritePaste_triggered);
	paste->setContext(Qt::WindowShortcut);

	qtwServers->setCurrentItem(nullptr);
	lastServerFound = false;
	if (Database *database = g_globalState->database) {
		// The database keys ping times by a (host, port) pair. They are converted to
		// ServerLookupKey here and back again in the destructor.
		const PingCache cached = database->pingCache();
		for (auto it = cached.cbegin(); it != cached.cend(); ++it) {
			pingCache.insert(ServerLookupKey(it.key().first, it.key().second), it.value());
		}
	}

	// The chain returns from Connect to the server list, so Tab cycles through the dialog.
	setTabOrder(qtwServers, qleSearchServername);
	setTabOrder(qleSearchServername, qcbSearchLocation);
	setTabOrder(qcbSearchLocation, qcbFilter);
	setTabOrder(qcbFilter, addNewButton);
	setTabOrder(addNewButton, editButton);
	setTabOrder(editButton, ok);
	setTabOrder(ok, qtwServers);
}

ConnectDialog::~ConnectDialog() {
	// The timer is stopped before the entries are walked, so no tick runs while they are being
	// taken apart.
	ServerItem::clearIconCache();
	tickTimer->stop();

	// Figures measured now replace the remembered ones; servers that did not answer this time keep
	// what an earlier dialog measured.
	for (const ServerItem *entry : qAsConst(items)) {
		// For example, a cached 40 ms for a host that now answered in 25 ms becomes 25. A host
		// that did not answer, with a ping of 0, keeps 40.
		if (entry->ping != 0) {
			pingCache.insert(ServerLookupKey(entry->hostname, entry->port), entry->ping);
		}
	}
	// Entries still waiting for the tree belong to no group yet.
	for (ServerItem *entry : qAsConst(pendingPublicEntries)) {
		// These entries are still only in items, so they are removed from it and deleted here. The
		// saving loop below never sees them.
		items.removeAll(entry);
		delete entry;
	}
	pendingPublicEntries.clear();
	// Only favorite entries are saved. Public entries are rebuilt from the public list each time.
	QList< FavoriteServer > favorites;
	for (const ServerItem *entry : qAsConst(items)) {
		if (entry->kind == ServerItem::FavoriteKind) {
			favorites << entry->toFavoriteServer();
		}
	}
	if (Database *database = g_globalState->database) {
		database->setServers(favorites);
		PingCache stored;
		for (auto it = pingCache.cbegin(); it != pingCache.cend(); ++it) {
			stored.insert(qMakePair(it.key().hostname, it.key().port), it.value());
		}
		database->setPingCache(stored);
	}
}

QPushButton *ConnectDialog::connectButton() const {
	return qdbbButtonBox->button(QDialogButtonBox::Ok);
}

ServerItem *ConnectDialog::currentEntry() const {
	return static_cast< ServerItem * >(qtwServers->currentItem());
}

void ConnectDialog::accept() {
	ServerItem *entry = currentEntry();
	// There must be a current entry with a host name. While host lookup is allowed it must also
	// have resolved addresses; behind a proxy, unresolved entries may be connected to.
	if (!entry || entry->hostname.isEmpty() || (entry->addresses.isEmpty() && allowHostLookup)) {
		qWarning("Invalid server");
		return;
	}
	if (entry->port == 0) {
		// A public entry whose list gave no usable port cannot be connected to.
		MessageBoxSpec box;
		box.icon = QMessageBox::Warning;
		box.parent = this;
		box.title = dialogText("Palvor Server Connect");
		box.text = dialogText("The server \"%1\" has no valid port and cannot be connected to.").arg(entry->name);
		box.textFormat = Qt::PlainText;
		MessageBox::show(box);
		return;
	}

	// Without a user name the connection cannot start, so ask until one is given or the user cancels.
	while (entry->userName.isEmpty()) {
		QString answer = settings().username;
		if (!askForText(this, dialogText("Connecting to %1").arg(entry->name), dialogText("Enter username"),
		                QLineEdit::Normal, answer)) {
			return;
		}
		answer = answer.trimmed();
		if (!answer.isEmpty()) {
			settings().username = answer;
			entry->userName = answer;
		}
	}

	// The choice is copied into fields before the dialog closes, so the caller can read it after
	// the dialog returns.
	chosenPassword = entry->password;
	chosenHost = entry->hostname;
	chosenPort = entry->port;
	chosenUserName = entry->userName;
	settings().server_name = entry->name;
	QDialog::accept();
}

void ConnectDialog::updateVisibility(ServerItem *entry) {
	// All three tests must pass. For example, with the location "eu", an entry passes if its
	// continent code is "eu". Country items carry the country name as data, which is compared with
	// the entry's country.
	bool visible = searchText.isEmpty() || entry->name.contains(searchText, Qt::CaseInsensitive);
	visible = visible && (searchLocation == QLatin1String("all") || searchLocation == entry->country ||
	                      searchLocation == entry->continentCode);
	switch (settings().server_filter_mode) {
	case Settings::ServerFilterMode::ShowPopulated:
		visible = visible && entry->users != 0;
		break;
	case Settings::ServerFilterMode::ShowReachable:
		// Show Reachable hides entries whose ping estimate is still 0.0, and Show Populated hides
		// those reporting 0 users.
		visible = visible && entry->pingEstimate != 0.0;
		break;
	default:
		break;
	}
	entry->setHidden(!visible);
}

void ConnectDialog::refilterPublicEntries() {
	if (settings().disable_public_server_list || !qtwServers->publicRoot) {
		return;
	}
	// Only public entries are filtered. Favorites stay visible whatever the search or filter says.
	for (ServerItem *entry : qAsConst(qtwServers->publicRoot->children)) {
		updateVisibility(entry);
	}
}

void ConnectDialog::addCountryLocations() {
	// A map keeps the countries sorted by name, so they are added in alphabetical order. The first
	// record's country code wins for each name.
	QMap< QString, QString > countries;
	const QString unknown = QCoreApplication::translate("ConnectDialog", "Unknown");
	for (const PublicInfo &info : qAsConst(PublicServerList::entries())) {
		if (info.country != unknown && !countries.contains(info.country)) {
			countries.insert(info.country, info.countryCode);
		}
	}
	for (auto it = countries.cbegin(); it != countries.cend(); ++it) {
		// Items already present, found by their data, are skipped, so calling this again after
		// each fetch adds no duplicates.
		if (qcbSearchLocation->findData(it.key()) >= 0) {
			continue;
		}
		qcbSearchLocation->addItem(ServerItem::loadIcon(QStringLiteral(":/flags/%1.svg").arg(it.value())), it.key(),
		                           it.key());
	}
}

void ConnectDialog::on_qtwServers_customContextMenuRequested(const QPoint &pos) {
	auto *entry = static_cast< ServerItem * >(qtwServers->itemAt(pos));
	// The menu is rebuilt on each request. Group rows and empty space get an empty menu.
	contextMenu->clear();
	if (entry && !entry->isGroup) {
		if (!settings().disable_connect_dialog_editing) {
			if (entry->kind == ServerItem::FavoriteKind) {
				contextMenu->addAction(qaFavoriteEdit);
				contextMenu->addAction(qaFavoriteRemove);
			} else {
				contextMenu->addAction(qaFavoriteAdd);
			}
		}
		if (!entry->url.isEmpty()) {
			contextMenu->addAction(qaUrl);
		}
	}
	contextMenu->popup(qtwServers->viewport()->mapToGlobal(pos));
}

void ConnectDialog::addFavorite(ServerItem *entry) {
	// The entry is recorded in items before it joins the tree, so the destructor saves it as a
	// favorite. Lookup starts after it is selected.
	items.append(entry);
	qtwServers->favoriteRoot->addServerItem(entry);
	qtwServers->setCurrentItem(entry);
	startLookup(entry);
}

void ConnectDialog::on_qaFavoriteAdd_triggered() {
	ServerItem *entry = currentEntry();
	if (!entry || entry->isGroup || entry->kind == ServerItem::FavoriteKind) {
		return;
	}
	// A copy joins the favorites, so the public entry stays in the public group. fixupName runs on
	// the copy before it is added.
	auto *copy = new ServerItem(entry);
	qtwServers->fixupName(copy);
	addFavorite(copy);
}

void ConnectDialog::on_qaFavoriteAddNew_triggered() {
	ConnectDialogEdit editor(this);
	if (runModalDialog(editor) == QDialog::Accepted) {
		addFavorite(new ServerItem(editor.name, editor.hostname, editor.port, editor.userName, editor.password));
		connectButton()->setFocus(Qt::OtherFocusReason);
	}
}

void ConnectDialog::on_qaFavoriteEdit_triggered() {
	ServerItem *entry = currentEntry();
	if (!entry || entry->isGroup || entry->kind != ServerItem::FavoriteKind) {
		return;
	}
	ConnectDialogEdit editor(this, entry->name, entry->hostname, entry->userName, entry->port, entry->password);
	if (runModalDialog(editor) != QDialog::Accepted) {
		return;
	}
	entry->name = editor.name;
	entry->userName = editor.userName;
	entry->password = editor.password;
	// Only a host or port change discards the resolved addresses and restarts lookup. Name, user
	// and password changes keep them.
	if (editor.hostname != entry->hostname || editor.port != entry->port) {
		stopLookup(entry);
		entry->addresses.clear();
		entry->reset();
		entry->port = editor.port;
		entry->hostname = editor.hostname;
		startLookup(entry);
	}
	// The ping data is cleared after every accepted edit, whether or not the address changed.
	entry->setPingData(0, 0, 0);
}

void ConnectDialog::on_qaFavoriteRemove_triggered() {
	ServerItem *entry = currentEntry();
	if (!entry || entry->isGroup || entry->kind != ServerItem::FavoriteKind) {
		return;
	}
	// Lookup is stopped before the entry is deleted. The auto-connect pointer is cleared so it
	// never refers to the deleted entry.
	stopLookup(entry);
	items.removeAll(entry);
	if (autoConnectItem == entry) {
		autoConnectItem = nullptr;
	}
	delete entry;
}

void ConnectDialog::on_qaFavoriteCopy_triggered() {
	ServerItem *entry = currentEntry();
	if (entry && !entry->isGroup) {
		QGuiApplication::clipboard()->setMimeData(entry->toMimeData());
	}
}

void ConnectDialog::on_qaFavoritePaste_triggered() {
	if (ServerItem *entry = ServerItem::fromMimeData(QGuiApplication::clipboard()->mimeData(), true, false)) {
		addFavorite(entry);
	}
}

void ConnectDialog::on_qaUrl_triggered() {
	ServerItem *entry = currentEntry();
	if (!entry || entry->url.isEmpty()) {
		return;
	}
	const QUrl url(entry->url, QUrl::TolerantMode);
	// Only http and https links are opened. Any other scheme shows a warning and is logged
	// instead.
	if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
		QDesktopServices::openUrl(url);
		return;
	}
	MessageBoxSpec box;
	box.icon = QMessageBox::Warning;
	// The scheme is HTML-escaped because the message is shown as rich text.
	box.text = QObject::tr("<b>Blocked URL scheme \"%1\"</b>").arg(url.scheme().toHtmlEscaped());
	box.informativeText = QObject::tr("The URL uses a scheme that has been blocked for security reasons.");
	box.textFormat = Qt::RichText;
	MessageBox::show(box);
	qWarning("Blocked URL: \"%s\"", qUtf8Printable(url.toString()));
}

void ConnectDialog::on_qtwServers_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *) {
	auto *entry = static_cast< ServerItem * >(current);
	// Edit is offered only for direct children of the favorites group.
	editButton->setEnabled(entry && entry->parentItem == qtwServers->favoriteRoot);
	connectButton()->setEnabled(entry && (!entry->addresses.isEmpty() || !allowHostLookup));
	lastServerFound = true;
}

void ConnectDialog::on_qtwServers_itemDoubleClicked(QTreeWidgetItem *item, int) {
	qtwServers->setCurrentItem(item);
	accept();
}

void ConnectDialog::on_qtwServers_itemExpanded(QTreeWidgetItem *item) {
	auto *group = static_cast< ServerItem * >(item);
	if (qtwServers->publicRoot && group == qtwServers->publicRoot) {
		Settings &config = settings();
		// Consent is asked once, and the answer is recorded either way. Saying no disables the
		// public list in the settings, then collapses and hides the group.
		if (!config.viewed_server_ping_consent_message) {
			MessageBoxSpec box;
			box.icon = QMessageBox::Question;
			box.parent = this;
			box.title = dialogText("Consent to the transmission of private data");
			box.text = dialogText(
			    "<p>To measure the latency (ping) of public servers and determine the number of active users, your "
			    "IP address must be transmitted to each public server.</p><p>Do you consent to the transmission of "
			    "your IP address? If you answer no, the public server list will be deactivated. However, you can "
			    "reactivate it at any time in the network settings.</p>");
			box.textFormat = Qt::RichText;
			box.buttons = QMessageBox::Yes | QMessageBox::No;
			const QMessageBox::StandardButton answer = MessageBox::show(box);
			config.viewed_server_ping_consent_message = true;
			if (answer != QMessageBox::Yes) {
				config.disable_public_server_list = true;
				group->setExpanded(false);
				group->setHidden(true);
				return;
			}
		}
		// requestPublicList does nothing when a list is cached or already requested.
		// mergePublicList then shows a cached list without waiting for a fetch.
		qgbSearch->show();
		requestPublicList();
		mergePublicList();
	}
	// Expanding any group starts lookups for its children.
	for (ServerItem *child : qAsConst(group->children)) {
		startLookup(child);
	}
}

void ConnectDialog::on_qtwServers_itemCollapsed(QTreeWidgetItem *item) {
	if (qtwServers->publicRoot && item == qtwServers->publicRoot) {
		qgbSearch->hide();
	}
}

void ConnectDialog::OnSortChanged(int logicalIndex, Qt::SortOrder) {
	// Only sorting by column 2 acts here. Each entry whose ping differs from its sort key takes
	// the ping as its new sort key, and its shown ping data is cleared.
	if (logicalIndex != 2) {
		return;
	}
	for (ServerItem *entry : qAsConst(items)) {
		if (entry->ping != 0 && entry->ping != entry->sortPing) {
			entry->sortPing = entry->ping;
			entry->setPingData(0, 0, 0);
		}
	}
}

void ConnectDialog::on_qleSearchServername_textChanged(const QString &text) {
	searchText = text;
	refilterPublicEntries();
}

void ConnectDialog::on_qcbSearchLocation_currentIndexChanged(int index) {
	// The search location is the item's data, not its text: a continent code, a country name or
	// "all".
	searchLocation = qcbSearchLocation->itemData(index, Qt::UserRole).toString();
	refilterPublicEntries();
}

void ConnectDialog::on_qcbFilter_currentIndexChanged(int index) {
	const QString text = qcbFilter->itemText(index);
	// A text that matches no choice leaves the stored mode unchanged. The visible entries are
	// refiltered either way.
	for (const FilterChoice &choice : filterChoices) {
		if (text == dialogText(choice.text)) {
			settings().server_filter_mode = choice.mode;
		}
	}
	refilterPublicEntries();
}

// The public list

void ConnectDialog::requestPublicList() {
	// A single request per dialog, and none while a cached list exists. A failed fetch is not
	// retried within the same dialog.
	if (publicListRequested || !PublicServerList::entries().isEmpty()) {
		return;
	}
	publicListRequested = true;
	QUrl url;
	url.setPath(QStringLiteral("/v1/list"));
	QUrlQuery query;
	query.addQueryItem(QStringLiteral("version"), QStringLiteral("1.5.3"));
	url.setQuery(query);
	auto *fetch = new WebFetch(QStringLiteral("publist"), url, this);
	// The reply size is capped, and a reply that breaks the cap is reported as too large in
	// fetched.
	fetch->setMaximumSize(PublicServerList::maximumReplySize);
}

void ConnectDialog::fetched(QByteArray data, QUrl, QMap< QString, QString >) {
	const auto *fetch = qobject_cast< const WebFetch * >(sender());
	// Null data means the fetch failed. Integer division turns the byte limit into whole
	// megabytes; for example, 8388608 bytes shows as 8.
	if (data.isNull()) {
		MessageBoxSpec box;
		box.icon = QMessageBox::Warning;
		box.parent = this;
		box.title = QStringLiteral("Drenot");
		box.text = fetch && fetch->refusedAsTooLarge()
		               ? dialogText("The server list is larger than %1 MB and was refused.")
		                     .arg(PublicServerList::maximumReplySize / (1024 * 1024))
		               : dialogText("Failed to fetch server list");
		box.textFormat = Qt::PlainText;
		MessageBox::show(box);
		return;
	}
	// The new list replaces the cached one entirely. The fetch time is then set so dialogs opened
	// within maximumAge reuse it.
	QList< PublicInfo > list = PublicServerList::parse(data);
	PublicServerList::clear();
	PublicServerList::entries() = std::move(list);
	addCountryLocations();
	PublicServerList::setFetchTime(monotonicMicroseconds());
	mergePublicList();
}

void ConnectDialog::mergePublicList() {
	if (!qtwServers->publicRoot) {
		return;
	}
	// Index the entries by address so that a large list merges in linear time.
	QHash< QPair< QString, quint16 >, QList< ServerItem * > > byAddress;
	// Favorites and public entries share the index, so one listed server can update several
	// entries at once.
	for (ServerItem *entry : qAsConst(items)) {
		byAddress[qMakePair(entry->hostname, entry->port)].append(entry);
	}
	QList< ServerItem * > fresh;
	// A server listed twice counts once, with what its first record says.
	QSet< QPair< QString, quint16 > > merged;
	for (const PublicInfo &info : qAsConst(PublicServerList::entries())) {
		const QPair< QString, quint16 > address = qMakePair(info.hostname, info.port);
		// For example, two records for host h port 64738 count once, with what the first one says.
		if (merged.contains(address)) {
			continue;
		}
		merged.insert(address);
		QList< ServerItem * > &matches = byAddress[address];
		bool listed = false;
		for (ServerItem *entry : qAsConst(matches)) {
			entry->country = info.country;
			entry->countryCode = info.countryCode;
			entry->continentCode = info.continentCode;
			entry->ca = info.ca;
			entry->url = info.url.toString();
			entry->setPingData(0, 0, 0);
			// A favorite at the same address takes the list's details but does not count as
			// listed. The server then also gets a public entry of its own.
			listed = listed || entry->kind == ServerItem::PublicKind;
		}
		if (!listed) {
			fresh.append(new ServerItem(info));
		}
	}
	while (!fresh.isEmpty()) {
		// Picking a random remaining entry each time shuffles the new entries before they join the
		// tree. For example, with three left, bounded(3) yields an index of 0, 1 or 2.
		const int index = static_cast< int >(QRandomGenerator::global()->bounded(static_cast< quint32 >(fresh.size())));
		ServerItem *entry = fresh.takeAt(index);
		items.append(entry);
		pendingPublicEntries.append(entry);
	}
	addPendingPublicEntries();
}

void ConnectDialog::addPendingPublicEntries() {
	// A long list goes into the tree a slice per pass of the event loop, so that the window keeps
	// answering while thousands of servers arrive; within a slice one insertion and one sort serve
	// all entries.
	constexpr int sliceSize = 250;
	const QList< ServerItem * > slice = pendingPublicEntries.mid(0, sliceSize);
	// The slice is removed from the queue first, so a later pass never inserts the same entry
	// twice. For example, 600 pending entries go in as 250, 250 and 100 over three passes.
	pendingPublicEntries.erase(pendingPublicEntries.begin(), pendingPublicEntries.begin() + slice.size());
	if (slice.isEmpty() || !qtwServers->publicRoot) {
		return;
	}
	const bool sorting = qtwServers->isSortingEnabled();
	// Sorting is turned off during insertion and restored afterwards, so the tree sorts once per
	// slice instead of once per entry.
	qtwServers->setSortingEnabled(false);
	qtwServers->publicRoot->addServerItems(slice);
	for (ServerItem *entry : slice) {
		updateVisibility(entry);
		startLookup(entry);
	}
	qtwServers->setSortingEnabled(sorting);
	if (!pendingPublicEntries.isEmpty()) {
		// A zero-delay timer runs the next slice only after the event loop has handled pending
		// events.
		QTimer::singleShot(0, this, &ConnectDialog::addPendingPublicEntries);
	}
}
