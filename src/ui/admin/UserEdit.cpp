/*
 * Shows the server's registered accounts in a sortable tree view, through a filter proxy over a
 * UserListModel built from the received list. The search box sets a wildcard filter. The
 * inactivity spin box and unit combo set a minimum number of inactive days. Rename and Remove act
 * on the view's current index and selection. Edits stay in the model until Ok; accept then sends
 * the model's update, and only when the model reports changes.
 */
#include "ui/admin/UserEdit.h"

#include "ui/widgets/PVComboBox.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

// The model is created in the initializer list, before buildForm, so it exists when the view is
// given the filter; the clock is passed on to the model.
UserEdit::UserEdit(const PalvorProto::UserList &msg, AdminSend send, QWidget *parent, UserListModel::Clock clock)
    : QDialog(parent), model(new UserListModel(msg, this, std::move(clock))),
      filter(new UserListFilterProxyModel(this)), m_send(std::move(send)) {
	buildForm();
	setWindowTitle(tr("Registered users: %n account(s)", nullptr, msg.users_size()));
	filter->setSourceModel(model);
	qtvUserList->setModel(filter);
	// Connected after setModel, because setting a model gives the view a new selection model;
	// connecting earlier would bind to the replaced one.
	connect(qtvUserList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &UserEdit::onSelectionChanged);
	connect(qtvUserList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
	        &UserEdit::onCurrentRowChanged);
	qtvUserList->setFocus();
	qtvUserList->setContextMenuPolicy(Qt::CustomContextMenu);
	QHeaderView *header = qtvUserList->header();
	header->setSectionResizeMode(UserListModel::NickColumn, QHeaderView::Stretch);
	// A names-only list has no inactivity or last channel columns to size, and in that case the
	// inactivity filter controls are hidden.
	if (!model->isNamesOnly()) {
		header->setSectionResizeMode(UserListModel::InactiveDaysColumn, QHeaderView::ResizeToContents);
		header->setSectionResizeMode(UserListModel::LastChannelColumn, QHeaderView::Stretch);
	} else {
		qlInactive->hide();
		qsbInactive->hide();
		qcbInactive->hide();
	}
	qtvUserList->sortByColumn(UserListModel::NickColumn, Qt::AscendingOrder);
	// Runs last, once every child carries its object name, to wire the on_<name>_<signal> slots
	// such as the search, spin box and combo handlers.
	QMetaObject::connectSlotsByName(this);
}

UserEdit::~UserEdit() = default;

void UserEdit::buildForm() {
	setObjectName(QStringLiteral("UserEdit"));
	resize(542, 470);
	setMinimumSize(381, 470);
	auto *outer = new QVBoxLayout(this);
	qgbUserList = new QGroupBox(tr("Registered Users"), this);
	qgbUserList->setObjectName(QStringLiteral("qgbUserList"));
	outer->addWidget(qgbUserList);
	qbbButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
	qbbButtons->setObjectName(QStringLiteral("qbbButtons"));
	outer->addWidget(qbbButtons);
	connect(qbbButtons, &QDialogButtonBox::accepted, this, &UserEdit::accept);
	connect(qbbButtons, &QDialogButtonBox::rejected, this, &UserEdit::reject);

	auto *grid = new QGridLayout(qgbUserList);
	qtvUserList = new QTreeView(qgbUserList);
	qtvUserList->setObjectName(QStringLiteral("qtvUserList"));
	qtvUserList->setAlternatingRowColors(true);
	qtvUserList->setSelectionMode(QAbstractItemView::ExtendedSelection);
	qtvUserList->setRootIsDecorated(false);
	qtvUserList->setSortingEnabled(true);
	qtvUserList->setAccessibleName(tr("User list"));
	// The list spans all six columns of row 0. Row 1 holds the search box, inactivity label, spin
	// box, unit combo, Rename and Remove.
	grid->addWidget(qtvUserList, 0, 0, 1, 6);

	qlSearch = new QLineEdit(qgbUserList);
	qlSearch->setObjectName(QStringLiteral("qlSearch"));
	qlSearch->setAccessibleName(tr("Search for user"));
	qlSearch->setPlaceholderText(tr("Who are you looking for?"));
	grid->addWidget(qlSearch, 1, 0);

	qlInactive = new QLabel(tr("Inactive for"), qgbUserList);
	qlInactive->setObjectName(QStringLiteral("qlInactive"));
	grid->addWidget(qlInactive, 1, 1);
	qsbInactive = new QSpinBox(qgbUserList);
	qsbInactive->setObjectName(QStringLiteral("qsbInactive"));
	qsbInactive->setRange(0, 9999);
	qsbInactive->setValue(0);
	qsbInactive->setMaximumWidth(48);
	qsbInactive->setAccessibleName(tr("Filter for inactivity"));
	qlInactive->setBuddy(qsbInactive);
	grid->addWidget(qsbInactive, 1, 2);
	qcbInactive = new PVComboBox(qgbUserList);
	qcbInactive->setObjectName(QStringLiteral("qcbInactive"));
	qcbInactive->addItems({tr("Days"), tr("Weeks"), tr("Months"), tr("Years")});
	qcbInactive->setAccessibleName(tr("Set inactivity filter mode"));
	grid->addWidget(qcbInactive, 1, 3);

	qpbRename = new QPushButton(tr("Rename"), qgbUserList);
	qpbRename->setObjectName(QStringLiteral("qpbRename"));
	// Both buttons start disabled and are enabled by the selection and current-row handlers.
	qpbRename->setEnabled(false);
	grid->addWidget(qpbRename, 1, 4);
	qpbRemove = new QPushButton(tr("Remove"), qgbUserList);
	qpbRemove->setObjectName(QStringLiteral("qpbRemove"));
	qpbRemove->setEnabled(false);
	grid->addWidget(qpbRemove, 1, 5);
}

void UserEdit::accept() {
	// Nothing is sent when the model has no changes or no callback is set; the dialog closes
	// either way.
	if (model->hasChanges() && m_send) {
		m_send(model->buildUpdate(), Palvor::Protocol::TCPMessageType::UserList);
	}
	QDialog::accept();
}

void UserEdit::on_qlSearch_textChanged(const QString &text) {
	filter->setFilterWildcard(text);
}

void UserEdit::applyInactivityFilter() {
	static constexpr int kDaysPerUnit[] = {1, 7, 30, 365};
	const int index = qcbInactive->currentIndex();
	// The combo index selects the days per unit. An index outside 0..3, such as -1 with no current
	// item, gives a factor of 0 and so no minimum. Example: 3 with Weeks gives 21 days, and 2 with
	// Months gives 60.
	const int factor = index >= 0 && index < 4 ? kDaysPerUnit[index] : 0;
	filter->setFilterMinimumInactiveDays(qsbInactive->value() * factor);
}

void UserEdit::on_qsbInactive_valueChanged(int) {
	applyInactivityFilter();
}

void UserEdit::on_qcbInactive_currentIndexChanged(int) {
	applyInactivityFilter();
}

void UserEdit::onSelectionChanged(const QItemSelection &, const QItemSelection &) {
	// Reads the view's whole selection rather than the delta arguments, so the button tracks
	// whether anything at all stays selected.
	qpbRemove->setEnabled(!qtvUserList->selectionModel()->selection().isEmpty());
}

void UserEdit::onCurrentRowChanged(const QModelIndex &current, const QModelIndex &) {
	qpbRename->setEnabled(current.isValid());
}

void UserEdit::on_qpbRename_clicked() {
	QModelIndex current = qtvUserList->currentIndex();
	if (!current.isValid()) {
		return;
	}
	// Moves to the nick column of the same row, so the editor opens on the name whichever cell was
	// current.
	if (current.column() != UserListModel::NickColumn) {
		current = current.sibling(current.row(), UserListModel::NickColumn);
		qtvUserList->setCurrentIndex(current);
	}
	qtvUserList->edit(current);
}

void UserEdit::on_qpbRemove_clicked() {
	// The selection is in proxy coordinates; it is handed to the filter, which removes the
	// matching rows.
	filter->removeRowsInSelection(qtvUserList->selectionModel()->selection());
}

void UserEdit::on_qtvUserList_customContextMenuRequested(const QPoint &point) {
	QMenu menu(this);
	// Rename appears only with a valid current index; Remove is always offered and acts on
	// whatever is selected.
	if (qtvUserList->currentIndex().isValid()) {
		menu.addAction(tr("Rename"), this, &UserEdit::on_qpbRename_clicked);
		menu.addSeparator();
	}
	menu.addAction(tr("Remove"), this, &UserEdit::on_qpbRemove_clicked);
	menu.exec(qtvUserList->viewport()->mapToGlobal(point));
}

#include "moc_UserEdit.cpp"
