/*
 * Builds and runs the Shortcuts page. The constructor builds the widgets in code, sets the columns
 * to what the running shortcut engine supports, and connects the on_ handlers by object name. load
 * copies the record's bindings into a working list and rebuilds the tree from it. Every edit in
 * the tree comes back through on_qtwShortcuts_itemChanged, which writes the row into the matching
 * list entry. save turns the list into the dialog's copy, reconciling server-specific bindings if
 * the connection changed meanwhile, and accept hands the result to the engine.
 */
#include "ui/config/GlobalShortcutConfig.h"

#include "branding/Branding.h"
#include "settings/Settings.h"
#include "shortcuts/GlobalShortcut.h"
#include "storage/Database.h"
#include "ui/config/ShortcutDelegate.h"
#include "ui/widgets/MultiColumnTreeWidget.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Positions of the tree's columns; ColumnSuppress has a header only when the constructor makes
// four columns.
enum Column { ColumnFunction = 0, ColumnData = 1, ColumnShortcut = 2, ColumnSuppress = 3 };

// Looks the text up in the "GlobalShortcut" translation context and passes the result through
// Drenot::brand.
QString formText(const char *text) {
	return Drenot::brand(QCoreApplication::translate("GlobalShortcut", text));
}

// Makes one check box of the additional-engines group; its label is translated here, while the
// What's This text must be passed already translated.
QCheckBox *engineBox(QWidget *parent, const char *name, const char *text, const QString &whatsThis) {
	auto *box = new QCheckBox(formText(text), parent);
	box->setObjectName(QLatin1String(name));
	box->setWhatsThis(whatsThis);
	return box;
}

// Null while no shortcut engine is running; callers then treat the binding as having no known
// action.
GlobalShortcut *registeredAction(int index) {
	GlobalShortcutEngine *engine = GlobalShortcutEngine::engine;
	return engine ? engine->shortcut(index) : nullptr;
}

} // namespace

const QString GlobalShortcutConfig::name = QStringLiteral("GlobalShortcutConfig");

GlobalShortcutConfig::GlobalShortcutConfig(Settings &settings, ShortcutServices services)
    : ConfigWidget(settings), m_services(std::move(services)) {
	// Must run first: the rest of the constructor and connectSlotsByName work on the widgets it
	// creates.
	buildForm();

	GlobalShortcutEngine *engine = GlobalShortcutEngine::engine;
	// Without an engine nothing can be suppressed, but the enable switch stays shown, because
	// canDisable is true then.
	const bool canSuppress = engine && engine->canSuppress();
	const bool canDisable = !engine || engine->canDisable();

	qgbWindowsShortcutEngines->setVisible(true);
	// With three columns suppression has no column; the Suppress header below is set only in the
	// four-column case.
	qtwShortcuts->setColumnCount(canSuppress ? 4 : 3);
	// The delegate is parented to the tree, which deletes it with itself, and gets the services to
	// build its editors.
	qtwShortcuts->setItemDelegate(new ShortcutDelegate(m_services, qtwShortcuts));

	QTreeWidgetItem *header = qtwShortcuts->headerItem();
	header->setText(ColumnFunction, formText("Function"));
	header->setText(ColumnData, formText("Data"));
	header->setText(ColumnShortcut, formText("Shortcut"));
	header->setData(ColumnFunction, Qt::AccessibleTextRole, tr("Shortcut action"));
	header->setData(ColumnData, Qt::AccessibleTextRole, tr("Shortcut data"));
	header->setData(ColumnShortcut, Qt::AccessibleTextRole, tr("Shortcut input combinations"));

	QHeaderView *headerView = qtwShortcuts->header();
	headerView->setSectionResizeMode(ColumnFunction, QHeaderView::Fixed);
	// Fixed at 150 pixels here, though on_qtwShortcuts_itemChanged calls resizeColumnToContents on
	// this column after each row update.
	headerView->resizeSection(ColumnFunction, 150);
	headerView->setSectionResizeMode(ColumnShortcut, QHeaderView::Stretch);
	if (canSuppress) {
		// Set only with four columns: a header text beyond the last column would add one.
		header->setText(ColumnSuppress, formText("Suppress"));
		headerView->setSectionResizeMode(ColumnSuppress, QHeaderView::ResizeToContents);
	}

	// Hidden when the engine cannot be disabled; load still sets its state and runs its handler,
	// so the tree and buttons follow it either way.
	qcbEnableGlobalShortcuts->setVisible(canDisable);

	// Connects each on_<objectName>_<signal> slot to the child with that object name, so the names
	// set in buildForm must match the slot names exactly.
	QMetaObject::connectSlotsByName(this);
}

void GlobalShortcutConfig::buildForm() {
	setObjectName(QStringLiteral("GlobalShortcut"));
	resize(621, 542);

	auto *pageLayout = new QVBoxLayout(this);
	qgbShortcuts = new QGroupBox(formText("Shortcuts"), this);
	qgbShortcuts->setObjectName(QStringLiteral("qgbShortcuts"));
	auto *shortcutsLayout = new QVBoxLayout(qgbShortcuts);

	qcbEnableGlobalShortcuts = new QCheckBox(formText("Enable Global Shortcuts"), qgbShortcuts);
	qcbEnableGlobalShortcuts->setObjectName(QStringLiteral("qcbEnableGlobalShortcuts"));
	shortcutsLayout->addWidget(qcbEnableGlobalShortcuts);

	qtwShortcuts = new MultiColumnTreeWidget(qgbShortcuts);
	qtwShortcuts->setObjectName(QStringLiteral("qtwShortcuts"));
	// Any trigger opens the delegate's editor on a cell; rows can be edited only because
	// makeShortcutRow sets ItemIsEditable.
	qtwShortcuts->setEditTriggers(QAbstractItemView::AllEditTriggers);
	qtwShortcuts->setAlternatingRowColors(true);
	qtwShortcuts->setUniformRowHeights(true);
	qtwShortcuts->setRootIsDecorated(false);
	qtwShortcuts->header()->setMinimumSectionSize(50);
	qtwShortcuts->header()->setDefaultSectionSize(100);
	qtwShortcuts->header()->setStretchLastSection(false);
	qtwShortcuts->setToolTip(formText("List of configured shortcuts"));
	qtwShortcuts->setAccessibleName(formText("Configured shortcuts"));
	qtwShortcuts->setAccessibleDescription(
	    formText("Use up and down keys to navigate through your added shortcuts. Use left and right keys to navigate "
	             "between actions and options for a single shortcut. Entries can be added and deleted with the "
	             "buttons below."));
	shortcutsLayout->addWidget(qtwShortcuts);

	auto *buttonRow = new QHBoxLayout();
	qpbAdd = new QPushButton(formText("&Add"), qgbShortcuts);
	qpbAdd->setObjectName(QStringLiteral("qpbAdd"));
	qpbAdd->setToolTip(formText("Add new shortcut"));
	qpbAdd->setWhatsThis(formText("This will add a new global shortcut"));
	qpbAdd->setAccessibleName(formText("Add unassigned shortcut"));
	qpbAdd->setAccessibleDescription(
	    formText("This adds a new empty entry to the \"Configured Shortcut\" tree above. The tree will be "
	             "automatically focused. Assign a key or an action by selecting the entry in the tree above."));
	qpbRemove = new QPushButton(formText("&Remove"), qgbShortcuts);
	qpbRemove->setObjectName(QStringLiteral("qpbRemove"));
	// Starts disabled; it is enabled only while a row is current and the global shortcuts are
	// switched on.
	qpbRemove->setEnabled(false);
	qpbRemove->setToolTip(formText("Remove selected shortcut"));
	qpbRemove->setWhatsThis(formText("This will permanently remove a selected shortcut."));
	qpbRemove->setAccessibleName(formText("Remove selected shortcut"));
	qpbRemove->setAccessibleDescription(
	    formText("This removes the selected entry from the \"Configured Shortcut\" tree above"));
	buttonRow->addWidget(qpbAdd);
	buttonRow->addWidget(qpbRemove);
	buttonRow->addStretch(1);
	shortcutsLayout->addLayout(buttonRow);

	qgbWindowsShortcutEngines = new QGroupBox(formText("Additional Shortcut Engines"), qgbShortcuts);
	qgbWindowsShortcutEngines->setObjectName(QStringLiteral("qgbWindowsShortcutEngines"));
	qgbWindowsShortcutEngines->setWhatsThis(
	    formText("<b>Additional Shortcut Engines</b><br />This section allows you to configure the use of additional "
	             "GlobalShortcut engines."));
	auto *enginesLayout = new QVBoxLayout(qgbWindowsShortcutEngines);
	qcbEnableUIAccess = engineBox(
	    qgbWindowsShortcutEngines, "qcbEnableUIAccess", "Enable shortcuts in privileged applications",
	    formText("<b>Enable shortcuts in privileged applications</b>.<br />Also known as \"UIAccess\". This allows "
	             "Palvor to receive global shortcut events from programs running at high privilege levels, such as an "
	             "Admin Command Prompt or older games that run with admin privileges.\n<br /><br />\nWithout this "
	             "option enabled, using Palvor's global shortcuts in privileged applications will not work. This can "
	             "seem inconsistent: for example, if the Push-to-Talk button is pressed in a non-privileged program, "
	             "but released in a privileged application, Palvor will not observe that it has been released and "
	             "you will continue to talk until you press the Push-to-Talk button again."));
	qcbEnableGKey = engineBox(qgbWindowsShortcutEngines, "qcbEnableGKey", "Enable GKey",
	                          formText("<b>Enable GKey</b>.<br />This setting enables support for the GKey shortcut "
	                                   "engine, for \"G\"-keys found on Logitech keyboards."));
	qcbEnableXboxInput = engineBox(qgbWindowsShortcutEngines, "qcbEnableXboxInput", "Enable XInput",
	                               formText("<b>Enable XInput</b><br />This setting enables support for the XInput "
	                                        "shortcut engine, for Xbox compatible controllers."));
	enginesLayout->addWidget(qcbEnableUIAccess);
	enginesLayout->addWidget(qcbEnableGKey);
	enginesLayout->addWidget(qcbEnableXboxInput);
	shortcutsLayout->addWidget(qgbWindowsShortcutEngines);

	pageLayout->addWidget(qgbShortcuts);
}

QString GlobalShortcutConfig::title() const {
	return tr("Shortcuts");
}

const QString &GlobalShortcutConfig::getName() const {
	return name;
}

QIcon GlobalShortcutConfig::icon() const {
	return QIcon(QStringLiteral("skin:config_shortcuts.png"));
}

void GlobalShortcutConfig::load(const Settings &record) {
	// The working list starts as the record's bindings in stored order; reload then sorts the list
	// and rebuilds the tree together.
	m_shortcuts = record.shortcuts;
	// Digest and server-specific bindings as of loading; bindingsToSave compares against them to
	// tell whether a server's session began or ended while the page was open.
	m_loadedServerDigest = m_services.currentServerDigest();
	m_loadedServerBindings.clear();
	std::copy_if(m_shortcuts.cbegin(), m_shortcuts.cend(), std::back_inserter(m_loadedServerBindings),
	             [](const Shortcut &shortcut) { return shortcut.isServerSpecific(); });
	qcbEnableUIAccess->setChecked(record.win_uiaccess);
	qcbEnableGKey->setChecked(record.enable_gkey);
	qcbEnableXboxInput->setChecked(record.enable_xbox_win);
	qcbEnableGlobalShortcuts->setCheckState(record.enable_global_shortcuts ? Qt::Checked : Qt::Unchecked);
	// The handler runs whether or not the state changed, with the box's real state.
	on_qcbEnableGlobalShortcuts_stateChanged(qcbEnableGlobalShortcuts->checkState());
	reload();
}

QList< Shortcut > GlobalShortcutConfig::bindingsToSave() const {
	// Same digest, including both empty: the working list is stored exactly as it stands.
	if (m_services.currentServerDigest() == m_loadedServerDigest) {
		return m_shortcuts;
	}
	// A server's session began or ended while the page was open: its own bindings joined or left
	// the live list meanwhile, and the page's copy of them must neither bring back the ones that
	// went to their server nor drop the ones that came.
	QList< Shortcut > bindings;
	for (const Shortcut &shortcut : m_shortcuts) {
		// Drops only server-specific bindings equal to one held at load time; one added or edited
		// on the page no longer compares equal and is kept. Example: the page loaded [g, a] with a
		// server-specific; the session ends, so the live list and the refreshed copy become [g];
		// the page still holds [g, a], so this loop keeps g and drops a, the next loop adds
		// nothing, and the result is [g].
		if (!shortcut.isServerSpecific() || !m_loadedServerBindings.contains(shortcut)) {
			bindings << shortcut;
		}
	}
	// settings is the copy just refreshed from the live list, read here before save overwrites it;
	// its server-specific bindings are the current server's, or none.
	for (const Shortcut &shortcut : qAsConst(settings.shortcuts)) {
		if (shortcut.isServerSpecific()) {
			bindings << shortcut;
		}
	}
	return bindings;
}

// Order matters: bindingsToSave reads the refreshed copy before its result replaces
// settings.shortcuts, and the database write at the end stores that result.
void GlobalShortcutConfig::save() const {
	// The dialog has just refreshed the copy from the live settings.
	settings.shortcuts = bindingsToSave();
	settings.enable_global_shortcuts = qcbEnableGlobalShortcuts->isChecked();

	// Computed before the boxes are written into the copy: the copy still holds the live values,
	// so this detects a change against what is running. The restart flag is only ever set here,
	// never cleared.
	const bool engineChoiceChanged = settings.win_uiaccess != qcbEnableUIAccess->isChecked() ||
	                                 settings.enable_gkey != qcbEnableGKey->isChecked() ||
	                                 settings.enable_xbox_win != qcbEnableXboxInput->isChecked();
	settings.win_uiaccess = qcbEnableUIAccess->isChecked();
	settings.enable_gkey = qcbEnableGKey->isChecked();
	settings.enable_xbox_win = qcbEnableXboxInput->isChecked();
	if (engineChoiceChanged) {
		settings.requireRestartToApply = true;
	}

	// The database keeps only the server-specific bindings of the list, for this server.
	const QByteArray digest = m_services.currentServerDigest();
	Database *database = m_services.databaseOrNull();
	// With no connected server (empty digest) or no database, nothing is written and the bindings
	// live only in the settings.
	if (!digest.isEmpty() && database) {
		database->setShortcuts(digest, settings.shortcuts);
	}
}

void GlobalShortcutConfig::accept() const {
	if (GlobalShortcutEngine *engine = GlobalShortcutEngine::engine) {
		// The index is rebuilt before the switch is applied; without an engine this does nothing.
		engine->requestRemap();
		engine->setEnabled(settings.enable_global_shortcuts);
	}
}

void GlobalShortcutConfig::reload() {
	// Stable, so bindings of the same action keep their relative order, and a new binding's -1
	// sorts ahead of every non-negative index. The list is sorted before the tree is rebuilt,
	// which keeps row i equal to entry i.
	std::stable_sort(m_shortcuts.begin(), m_shortcuts.end(),
	                 [](const Shortcut &a, const Shortcut &b) { return a.index < b.index; });
	qtwShortcuts->clear();
	for (const Shortcut &shortcut : qAsConst(m_shortcuts)) {
		QTreeWidgetItem *item = makeShortcutRow(shortcut);
		qtwShortcuts->addTopLevelItem(item);
		// Runs the row handler by hand, because adding the item emits no itemChanged; the handler
		// fills the accessible texts and replaces data of the wrong type.
		on_qtwShortcuts_itemChanged(item, ColumnFunction);
	}
}

QTreeWidgetItem *GlobalShortcutConfig::makeShortcutRow(const Shortcut &shortcut) const {
	const GlobalShortcut *action = registeredAction(shortcut.index);
	auto *item = new QTreeWidgetItem();
	// Stored as unsigned int and read back with toUInt and a cast to int in
	// on_qtwShortcuts_itemChanged; with a 32-bit unsigned int a new binding's -1 is kept as
	// 4294967295 and comes back as -1.
	item->setData(ColumnFunction, Qt::DisplayRole, static_cast< unsigned int >(shortcut.index));
	if (action) {
		// Stored data is shown only if it is valid and of the action's default type; otherwise the
		// default is shown, and the row handler then stores that default into the binding.
		const bool dataFits = shortcut.data.isValid() && shortcut.data.userType() == action->defaultData().userType();
		item->setData(ColumnData, Qt::DisplayRole, dataFits ? shortcut.data : action->defaultData());
	}
	item->setData(ColumnShortcut, Qt::DisplayRole, shortcut.buttons);
	item->setCheckState(ColumnSuppress, shortcut.suppress ? Qt::Checked : Qt::Unchecked);
	item->setFlags(item->flags() | Qt::ItemIsEditable);
	if (action) {
		if (!action->qsToolTip.isEmpty()) {
			item->setData(ColumnFunction, Qt::ToolTipRole, action->qsToolTip);
		}
		if (!action->qsWhatsThis.isEmpty()) {
			item->setData(ColumnFunction, Qt::WhatsThisRole, action->qsWhatsThis);
		}
	}
	item->setData(ColumnShortcut, Qt::WhatsThisRole,
	              formText("<b>This is the global shortcut key combination.</b><br />Click this field and then press "
	                       "the desired key/button combo to rebind. Double-click to clear."));
	item->setData(ColumnSuppress, Qt::ToolTipRole, formText("Suppress keys from other applications"));
	item->setData(ColumnSuppress, Qt::WhatsThisRole,
	              formText("<b>This hides the button presses from other applications.</b><br />Enabling this will "
	                       "hide the button (or the last button of a multi-button combo) from other applications. Note "
	                       "that not all buttons can be suppressed."));
	return item;
}

void GlobalShortcutConfig::commit() {
	if (QTreeWidgetItem *item = qtwShortcuts->currentItem()) {
		// Closes the editor of the current cell whether or not it is persistent, reverting its value.
		qtwShortcuts->closePersistentEditor(item, qtwShortcuts->currentColumn());
	}
}

void GlobalShortcutConfig::on_qcbEnableGlobalShortcuts_stateChanged(int state) {
	// Anything other than Qt::Checked counts as off, a partially checked state included.
	const bool on = state == Qt::Checked;
	qpbAdd->setEnabled(on);
	// Remove also needs a current row, the same condition on_qtwShortcuts_currentItemChanged
	// applies.
	qpbRemove->setEnabled(on && qtwShortcuts->currentItem());
	qtwShortcuts->setEnabled(on);
	// The engine follows the switch on Apply (accept), so that Cancel leaves it as it was.
}

void GlobalShortcutConfig::on_qpbAdd_clicked(bool) {
	// Closes any open editor before reload clears and rebuilds every row.
	commit();
	Shortcut shortcut;
	// -1 marks a binding with no action chosen yet.
	shortcut.index = -1;
	shortcut.suppress = false;
	m_shortcuts << shortcut;
	reload();
	qtwShortcuts->setFocus(Qt::TabFocusReason);
}

void GlobalShortcutConfig::on_qpbRemove_clicked(bool) {
	commit();
	QTreeWidgetItem *item = qtwShortcuts->currentItem();
	if (!item) {
		return;
	}
	// Taken before the delete: deleting the item removes its row, so later rows move up by one,
	// exactly as removeAt does to the list.
	const int row = qtwShortcuts->indexOfTopLevelItem(item);
	delete item;
	if (row >= 0 && row < m_shortcuts.size()) {
		m_shortcuts.removeAt(row);
	}
	qtwShortcuts->setCurrentItem(nullptr);
}

void GlobalShortcutConfig::on_qtwShortcuts_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *) {
	qpbRemove->setEnabled(current != nullptr);
}

void GlobalShortcutConfig::on_qtwShortcuts_itemChanged(QTreeWidgetItem *item, int) {
	// Returns for an item that is not a top-level row of the tree, and when list and tree are out
	// of step.
	const int row = qtwShortcuts->indexOfTopLevelItem(item);
	if (row < 0 || row >= m_shortcuts.size()) {
		return;
	}
	// Every column is read back whichever column changed, so the binding mirrors the whole row
	// after each change.
	Shortcut &shortcut = m_shortcuts[row];
	shortcut.index = static_cast< int >(item->data(ColumnFunction, Qt::DisplayRole).toUInt());
	shortcut.data = item->data(ColumnData, Qt::DisplayRole);
	shortcut.buttons = item->data(ColumnShortcut, Qt::DisplayRole).toList();
	shortcut.suppress = item->checkState(ColumnSuppress) == Qt::Checked;

	if (const GlobalShortcut *action = registeredAction(shortcut.index)) {
		if (action->defaultData().userType() != shortcut.data.userType()) {
			// Re-enters this handler, which stores the new data into the binding.
			item->setData(ColumnData, Qt::DisplayRole, action->defaultData());
		}
		// The accessible text names the action, or "Unassigned" when no registered action is found
		// for the index.
		item->setData(ColumnFunction, Qt::AccessibleTextRole, action->name());
	} else {
		item->setData(ColumnFunction, Qt::AccessibleTextRole, tr("Unassigned"));
	}
	// Read from the list rather than the row, after the re-entered handler may already have stored
	// the default data there.
	item->setData(ColumnData, Qt::AccessibleTextRole, m_shortcuts[row].data);
	item->setData(ColumnSuppress, Qt::AccessibleDescriptionRole,
	              item->checkState(ColumnSuppress) == Qt::Checked ? tr("checked") : tr("unchecked"));
	qtwShortcuts->resizeColumnToContents(ColumnFunction);
}

#include "moc_GlobalShortcutConfig.cpp"
