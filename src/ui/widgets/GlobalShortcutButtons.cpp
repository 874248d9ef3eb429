/*
 * A modal dialog that edits the buttons bound to one shortcut. Each button is a QVariant
 * understood by GlobalShortcutEngine. The tree has two levels: a top item per device name, and
 * under it one child per button whose Qt::UserRole data holds that QVariant. setButtons fills the
 * tree and remembers the list it was given. The Add toggle starts engine capture and feeds each
 * buttonPressed signal into the tree until the last button is released. buttons() reads the
 * children back only once the dialog has been accepted. While capture runs, the dialog swallows
 * mouse and key presses addressed to itself.
 */
#include "ui/widgets/GlobalShortcutButtons.h"

#include "shortcuts/GlobalShortcut.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

/// The window the dialog is centred on: the nearest dialog from the parent up, else the main
/// window while it is shown.
QWidget *placementWindow(QWidget *parent) {
	// The parent chain is searched first, so a dialog opened from another dialog is centred on
	// that one.
	for (QWidget *widget = parent; widget; widget = widget->parentWidget()) {
		if (qobject_cast< QDialog * >(widget)) {
			return widget;
		}
	}
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		// The main window is matched by class name through the meta-object, so this file needs no
		// main window type. A hidden main window is skipped, leaving placement to Qt.
		if (widget->inherits("MainWindow") && widget->isVisible()) {
			return widget;
		}
	}
	return nullptr;
}

} // namespace

GlobalShortcutButtons::GlobalShortcutButtons(QWidget *parent) : QDialog(parent) {
	if (objectName().isEmpty()) {
		setObjectName(QStringLiteral("GlobalShortcutButtons"));
	}
	resize(250, 250);
	setWindowTitle(tr("Edit shortcut"));

	auto *mainLayout = new QVBoxLayout(this);
	mainLayout->setObjectName(QStringLiteral("mainLayout"));
	auto *groupBox = new QGroupBox(tr("Edit shortcut"), this);
	groupBox->setObjectName(QStringLiteral("groupBox"));
	auto *groupBoxLayout = new QVBoxLayout(groupBox);
	groupBoxLayout->setObjectName(QStringLiteral("groupBoxLayout"));

	m_buttonTree = new QTreeWidget(groupBox);
	m_buttonTree->setObjectName(QStringLiteral("buttonTree"));
	m_buttonTree->setColumnCount(1);
	m_buttonTree->setHeaderHidden(true);
	// Extended selection lets removeSelected delete several entries, or whole devices, at once.
	m_buttonTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
	m_buttonTree->setAccessibleName(tr("List of shortcuts"));
	groupBoxLayout->addWidget(m_buttonTree);

	auto *buttonLayout = new QHBoxLayout();
	buttonLayout->setObjectName(QStringLiteral("buttonLayout"));
	m_addButton = new QPushButton(tr("Add"), groupBox);
	m_addButton->setObjectName(QStringLiteral("addButton"));
	// Checkable: toggled(true) starts capture, and toggled(false), from the user or from
	// collectCaptured, stops it.
	m_addButton->setCheckable(true);
	m_addButton->setToolTip(tr("Start capture process"));
	m_addButton->setWhatsThis(
	    tr("<html><head/><body><p>Starts the capture process: all buttons you press will be added to the "
	       "tree.</p><p>Once all buttons are released, the capture process stops automatically.</p></body></html>"));
	m_addButton->setAccessibleDescription(
	    tr("Toggling this button will make the application listen for a shortcut. Once the shortcut is entered, the "
	       "application stops listening for a shortcut. Multiple shortcuts can be assigned to the current action. "
	       "Navigate to the shortcut list above to review the shortcuts currently assigned to the current action."));
	m_removeButton = new QPushButton(tr("Remove"), groupBox);
	m_removeButton->setObjectName(QStringLiteral("removeButton"));
	m_removeButton->setToolTip(tr("Remove the currently selected items"));
	m_removeButton->setAccessibleDescription(
	    tr("This button will remove the selected shortcut for the current action. Note that you will have to "
	       "select a shortcut from the list above first before this button has any effect."));
	buttonLayout->addWidget(m_addButton);
	buttonLayout->addWidget(m_removeButton);
	buttonLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	groupBoxLayout->addLayout(buttonLayout);
	mainLayout->addWidget(groupBox);

	auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
	buttonBox->setObjectName(QStringLiteral("buttonBox"));
	mainLayout->addWidget(buttonBox);

	connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
	connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
	setModal(true);
	connect(m_addButton, &QPushButton::toggled, this, &GlobalShortcutButtons::toggleCapture);
	connect(m_removeButton, &QPushButton::clicked, this, &GlobalShortcutButtons::removeSelected);

	// Centring uses the 250×250 size set above. For example, a window at (100,100) sized 800×600
	// has its centre at (499,399), so the dialog goes to (374,274).
	QPoint position = pos();
	if (const QWidget *window = placementWindow(parent)) {
		const QRect frame = window->geometry();
		position = frame.center() - QPoint(width() / 2, height() / 2);
	}
	// The move is deferred to the first pass of the event loop, which for a modal dialog is after
	// exec() has shown it.
	QTimer::singleShot(0, this, [this, position] { move(position); });
}

GlobalShortcutButtons::~GlobalShortcutButtons() {
	// This stops engine signals from reaching a dialog that is destroyed while capture is still
	// on.
	disconnect(m_captureConnection);
}

QList< QVariant > GlobalShortcutButtons::buttons() const {
	// If the dialog was rejected or has not finished, the caller gets back exactly the list given
	// to setButtons, so Cancel discards every edit. After acceptance the order is device by
	// device, then button order within each device, which may differ from the original list.
	if (result() != QDialog::Accepted) {
		return m_initialButtons;
	}
	QList< QVariant > list;
	for (int i = 0; i < m_buttonTree->topLevelItemCount(); ++i) {
		const QTreeWidgetItem *device = m_buttonTree->topLevelItem(i);
		for (int j = 0; j < device->childCount(); ++j) {
			list << device->child(j)->data(0, Qt::UserRole);
		}
	}
	return list;
}

// Items already in the tree stay. Duplicates within the list collapse through addButton.
void GlobalShortcutButtons::setButtons(const QList< QVariant > &buttons) {
	m_initialButtons = buttons;
	for (const QVariant &button : buttons) {
		addButton(button);
	}
	adjustSize();
	// The focus is set once the dialog runs: an empty list focuses Add so capture can start at
	// once, otherwise the list gets the focus.
	QTimer::singleShot(0, this, [this, empty = buttons.isEmpty()] {
		(empty ? static_cast< QWidget * >(m_addButton) : m_buttonTree)->setFocus(Qt::TabFocusReason);
	});
}

void GlobalShortcutButtons::addButton(const QVariant &button) {
	// Without an engine, every button shows as device and name "Unknown", so all of them group
	// under one device item.
	GlobalShortcutEngine *engine = GlobalShortcutEngine::engine;
	ButtonInfo info;
	info.device = QCoreApplication::translate("GlobalShortcutEngine", "Unknown");
	info.name = info.device;
	if (engine) {
		info = engine->buttonInfo(button);
	}
	QTreeWidgetItem *device = nullptr;
	// Devices are matched by their displayed name, so two devices with the same name share one
	// item.
	for (int i = 0; i < m_buttonTree->topLevelItemCount() && !device; ++i) {
		if (m_buttonTree->topLevelItem(i)->text(0) == info.device) {
			device = m_buttonTree->topLevelItem(i);
		}
	}
	if (!device) {
		device = new QTreeWidgetItem(m_buttonTree, QStringList(info.device));
		device->setExpanded(true);
	}
	// The same button is listed once; two buttons whose names read alike both stay.
	for (int i = 0; i < device->childCount(); ++i) {
		if (device->child(i)->data(0, Qt::UserRole) == button) {
			return;
		}
	}
	auto *item = new QTreeWidgetItem(device, QStringList(info.name));
	item->setData(0, Qt::UserRole, button);
	device->setExpanded(true);
}

void GlobalShortcutButtons::toggleCapture(bool on) {
	GlobalShortcutEngine *engine = GlobalShortcutEngine::engine;
	// The filter is installed before capture starts, so presses made while listening do not reach
	// the dialog.
	if (on) {
		installEventFilter(this);
		if (engine) {
			engine->startCapture();
			// The connection is kept so that both the off branch and the destructor drop exactly
			// this link.
			m_captureConnection =
			    connect(engine, &GlobalShortcutEngine::buttonPressed, this, &GlobalShortcutButtons::collectCaptured);
		}
		m_addButton->setText(QObject::tr("Listening for input"));
	} else {
		// When no engine existed, the connection was never made and disconnecting it has no
		// effect.
		disconnect(m_captureConnection);
		removeEventFilter(this);
		m_addButton->setText(QObject::tr("Add"));
	}
}

// Everything pressed since capture began is added again; addButton skips entries already listed,
// so repeated signals add only new buttons.
void GlobalShortcutButtons::collectCaptured(bool last) {
	if (GlobalShortcutEngine *engine = GlobalShortcutEngine::engine) {
		for (const QVariant &button : engine->pressedSinceCapture()) {
			addButton(button);
		}
	}
	if (last) {
		// Unchecking emits toggled(false), which ends capture in toggleCapture.
		m_addButton->setChecked(false);
	}
}

void GlobalShortcutButtons::removeSelected() {
	// The selection is queried afresh each round because deleting a device item also deletes its
	// children, which may have been selected as well. A list taken once would still hold those
	// deleted children.
	while (!m_buttonTree->selectedItems().isEmpty()) {
		delete m_buttonTree->selectedItems().first();
	}
}

bool GlobalShortcutButtons::eventFilter(QObject *watched, QEvent *event) {
	// Only events sent to the dialog widget itself are swallowed, and only while capture has the
	// filter installed.
	if (watched == this && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
		return true;
	}
	return QDialog::eventFilter(watched, event);
}

#include "moc_GlobalShortcutButtons.cpp"
