/*
 * A dialog for viewing and editing the server's ban list. It is built in code and wired to its
 * on_* slots by object name. The constructor hands the received message to BanListFill. A
 * zero-interval timer then calls fill on each event-loop pass with a time budget: first
 * BanListFill converts the entries, then the list widget gets its rows in chunks, while the search
 * field stays usable. Once all rows are in, row i of qlwBans shows bans[i], and changeBans keeps
 * that match as single bans are added, replaced or removed. accept finishes any filling and sends
 * every ban through the AdminSend.
 */
#include "ui/admin/BanEditor.h"

#include "core/SliceBudget.h"
#include "platform/MessageBox.h"
#include "ui/admin/BanListFill.h"
#include "ui/admin/BanOrder.h"

#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

// Matches how Ban stores masks: a mask of 24 entered for an IPv4 address is kept as 120.
constexpr int kMappedOffset = 96;
// Minutes are the finest unit the date editors show, and endIsAcceptable compares at the same
// precision.
const char *const kDateTimeFormat = "yyyy-MM-dd HH:mm";
/// The time one pass of the event loop spends filling the list: well under the 100 ms at a time a
/// user notices, even where the machine is several times slower.
constexpr int kFillSliceMilliseconds = 20;
/// The rows added to the list at once; each addition makes the view lay out its rows again.
constexpr int kRowsPerAddition = 5000;

/// The mask limit of an address text: 32 for IPv4, 128 for IPv6, 0 when it is no address.
int maskLimit(const QString &text) {
	// Returns 0 for text QHostAddress cannot parse, which on_qleIP_textChanged treats as invalid
	// input.
	QHostAddress address;
	if (!address.setAddress(text)) {
		return 0;
	}
	return address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128;
}

// Converts to local time and drops seconds and milliseconds, so an end set to the current minute
// does not count as past.
QDateTime toMinute(const QDateTime &time) {
	const QDateTime local = time.toLocalTime();
	return QDateTime(local.date(), QTime(local.time().hour(), local.time().minute()));
}

} // namespace

// Gives BanOrder an unlimited budget, so the ordering is done in this one call rather than spread
// over event-loop passes.
void sortBans(QVector< Ban > &bans) {
	SliceBudget budget = SliceBudget::unlimited();
	BanOrder(bans).advance(budget);
}

// Copies the message and delegates, so both constructors share one setup.
BanEditor::BanEditor(const PalvorProto::BanList &msg, AdminSend send, QWidget *parent)
    : BanEditor(PalvorProto::BanList(msg), std::move(send), parent) {}

BanEditor::BanEditor(PalvorProto::BanList &&msg, AdminSend send, QWidget *parent)
    : QDialog(parent), m_send(std::move(send)), m_fill(std::make_unique< BanListFill >(std::move(msg))) {
	// buildForm must run before clearFields and connectSlotsByName, because both need the widgets
	// and their object names.
	buildForm();
	clearFields();
	m_fillTimer = new QTimer(this);
	// An interval of 0 fires once per pass of the event loop, so user input is handled between
	// fill slices.
	m_fillTimer->setInterval(0);
	connect(m_fillTimer, &QTimer::timeout, this, [this] {
		SliceBudget budget(kFillSliceMilliseconds);
		fill(budget);
	});
	QMetaObject::connectSlotsByName(this);
	// Editing stays disabled until fill reports that every row is in.
	setFilling(true);
	m_fillTimer->start();
}

BanEditor::~BanEditor() = default;

// Each object name set here must match an on_<name>_<signal> slot for connectSlotsByName to
// connect it.
void BanEditor::buildForm() {
	setObjectName(QStringLiteral("BanEditor"));
	resize(454, 470);
	setWindowTitle(tr("Palvor - Edit Bans"));
	auto *outer = new QVBoxLayout(this);
	qgbBanList = new QGroupBox(tr("Ban List"), this);
	qgbBanList->setObjectName(QStringLiteral("qgbBanList"));
	outer->addWidget(qgbBanList);
	qbbButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
	qbbButtons->setObjectName(QStringLiteral("qbbButtons"));
	outer->addWidget(qbbButtons);
	connect(qbbButtons, &QDialogButtonBox::accepted, this, &BanEditor::accept);
	connect(qbbButtons, &QDialogButtonBox::rejected, this, &BanEditor::reject);

	auto named = [](QWidget *widget, const char *name) {
		widget->setObjectName(QString::fromLatin1(name));
		return widget;
	};
	auto *inner = new QVBoxLayout(qgbBanList);
	qleSearch = new QLineEdit(qgbBanList);
	named(qleSearch, "qleSearch");
	qleSearch->setToolTip(tr("Search field"));
	qleSearch->setWhatsThis(
	    tr("This is the search field. Use it to find bans that have this username set in the username field."));
	qleSearch->setAccessibleName(tr("Search for banned user"));
	qleSearch->setPlaceholderText(tr("Who are you looking for?"));
	inner->addWidget(qleSearch);

	auto *row = new QHBoxLayout();
	inner->addLayout(row);
	qlwBans = new QListWidget(qgbBanList);
	named(qlwBans, "qlwBans");
	qlwBans->setAlternatingRowColors(true);
	qlwBans->setSortingEnabled(false);
	qlwBans->setUniformItemSizes(true);
	qlwBans->setToolTip(tr("Banned users"));
	qlwBans->setWhatsThis(tr("This is a list with banned users."));
	qlwBans->setAccessibleName(tr("List of banned users"));
	row->addWidget(qlwBans, 1);

	auto *form = new QFormLayout();
	row->addLayout(form, 1);
	// Making the field the label's buddy lets the label's & shortcut move focus to the field.
	auto addRow = [&](QLabel *&label, const QString &caption, const char *labelName, QWidget *field) {
		label = new QLabel(caption, qgbBanList);
		named(label, labelName);
		label->setBuddy(field);
		form->addRow(label, field);
	};
	qleUser = new QLineEdit(qgbBanList);
	named(qleUser, "qleUser");
	qleUser->setAccessibleName(tr("Username to ban"));
	qleUser->setPlaceholderText(tr("No nickname"));
	addRow(qlUser, tr("User"), "qlUser", qleUser);

	qleIP = new QLineEdit(qgbBanList);
	named(qleIP, "qleIP");
	qleIP->setToolTip(tr("IP address"));
	qleIP->setAccessibleName(tr("IP address to ban"));
	qleIP->setPlaceholderText(tr("No IP address"));
	addRow(qlIP, tr("&Address"), "qlIP", qleIP);

	qsbMask = new QSpinBox(qgbBanList);
	named(qsbMask, "qsbMask");
	// 8 to 128 is the range Ban::isValid accepts. on_qleIP_textChanged lowers the maximum to 32
	// for IPv4 text.
	qsbMask->setRange(8, 128);
	qsbMask->setValue(128);
	qsbMask->setAccessibleName(tr("Mask"));
	addRow(qlMask, tr("&Mask"), "qlMask", qsbMask);

	qleReason = new QLineEdit(qgbBanList);
	named(qleReason, "qleReason");
	qleReason->setToolTip(tr("Reason for the ban"));
	qleReason->setAccessibleName(tr("Ban reason"));
	qleReason->setPlaceholderText(tr("No reason"));
	addRow(qlReason, tr("Reason"), "qlReason", qleReason);

	qdteStart = new QDateTimeEdit(qgbBanList);
	named(qdteStart, "qdteStart");
	// The start is never typed: Add sets it to the current time, and selecting a ban shows that
	// ban's start.
	qdteStart->setEnabled(false);
	qdteStart->setCalendarPopup(false);
	qdteStart->setDisplayFormat(QString::fromLatin1(kDateTimeFormat));
	qdteStart->setAccessibleName(tr("Ban start date/time"));
	addRow(qlStart, tr("Start"), "qlStart", qdteStart);

	qdteEnd = new QDateTimeEdit(qgbBanList);
	named(qdteEnd, "qdteEnd");
	qdteEnd->setCalendarPopup(true);
	qdteEnd->setDisplayFormat(QString::fromLatin1(kDateTimeFormat));
	qdteEnd->setToolTip(tr("Ban end date"));
	qdteEnd->setWhatsThis(tr("Ban end date. If you set the same date for start and end, the ban will be permanent "
	                         "(it will not expire)."));
	qdteEnd->setAccessibleName(tr("Ban end date/time"));
	addRow(qlEnd, tr("End"), "qlEnd", qdteEnd);

	qleHash = new QLineEdit(qgbBanList);
	named(qleHash, "qleHash");
	qleHash->setInputMethodHints(Qt::ImhLowercaseOnly | Qt::ImhNoAutoUppercase);
	qleHash->setToolTip(tr("Certificate hash"));
	qleHash->setAccessibleName(tr("Certificate hash to ban"));
	qleHash->setPlaceholderText(tr("No certificate hash"));
	addRow(qliHash, tr("Hash"), "qliHash", qleHash);

	auto *buttons = new QHBoxLayout();
	inner->addLayout(buttons);
	auto button = [&](const QString &text, const char *name) {
		auto *pushButton = new QPushButton(text, qgbBanList);
		named(pushButton, name);
		buttons->addWidget(pushButton);
		return pushButton;
	};
	qpbAdd = button(tr("&Add"), "qpbAdd");
	qpbAdd->setEnabled(false);
	qpbAdd->setWhatsThis(tr("Use this button if you want to add a new ban."));
	qpbUpdate = button(tr("&Update"), "qpbUpdate");
	qpbUpdate->setEnabled(false);
	qpbUpdate->setWhatsThis(tr("Use this button if you want to update ban information."));
	qpbRemove = button(tr("&Remove"), "qpbRemove");
	qpbRemove->setEnabled(false);
	qpbRemove->setWhatsThis(tr("Use this button if you want to remove user from the ban list."));
	qpbClear = button(tr("Clear"), "qpbClear");
	qpbClear->setToolTip(tr("Clear all fields"));
	qpbClear->setWhatsThis(tr("This button clears all fields. Use it if you want to add a new ban."));
}

// ok stays false when the address text does not parse or the built ban fails Ban::isValid. Both
// times are converted to UTC before the duration is derived.
Ban BanEditor::toBan(bool &ok) {
	Ban ban;
	QHostAddress parsed;
	ok = false;
	if (!parsed.setAddress(qleIP->text())) {
		return ban;
	}
	ban.address = HostAddress(parsed);
	ban.mask = qsbMask->value();
	if (ban.address.isV4Mapped()) {
		ban.mask += kMappedOffset;
	}
	ban.userName = qleUser->text();
	ban.certHash = qleHash->text();
	ban.reason = qleReason->text();
	ban.start = qdteStart->dateTime().toUTC();
	const QDateTime end = qdteEnd->dateTime().toUTC();
	// An end that is not after the start gives duration 0, a ban that never ends. For example, a
	// start of 12:00 and an end of 13:30 give 5400 seconds.
	ban.duration = ban.start < end ? static_cast< std::uint32_t >(ban.start.secsTo(end)) : 0;
	ok = ban.isValid();
	return ban;
}

bool BanEditor::endIsAcceptable() {
	const QDateTime end = qdteEnd->dateTime();
	// An end left as it was last shown is accepted even if it is past, so a cleared form or an
	// unchanged old ban can still be saved. Only an end edited to a minute earlier than the
	// current one is refused.
	if (end == m_shownEnd || toMinute(end) >= toMinute(QDateTime::currentDateTime())) {
		return true;
	}
	MessageBoxSpec spec;
	spec.icon = QMessageBox::Warning;
	spec.title = windowTitle();
	spec.text = tr("The end date of the ban lies in the past. Choose a later end, or the start date for a ban "
	               "that does not expire.");
	spec.textFormat = Qt::PlainText;
	spec.parent = this;
	MessageBox::show(spec);
	return false;
}

void BanEditor::setEnd(const QDateTime &end) {
	qdteEnd->setDateTime(end);
	// The value is read back from the widget, so m_shownEnd holds the end at the editor's own
	// precision, which is what endIsAcceptable compares against.
	m_shownEnd = qdteEnd->dateTime();
}

void BanEditor::clearFields() {
	// No row stays current, so the cleared fields describe a new ban rather than a selected one.
	qlwBans->setCurrentRow(-1);
	qleUser->clear();
	qleIP->clear();
	qleReason->clear();
	qsbMask->setValue(defaultMask);
	qleHash->clear();
	const QDateTime now = QDateTime::currentDateTime();
	qdteStart->setDateTime(now);
	// Start and end are both set to now, so the default is a ban that never ends, and this end
	// counts as shown.
	setEnd(now);
}

void BanEditor::selectBan(const Ban &ban) {
	// indexOf uses Ban::operator==, so the first ban equal in every field is selected. Nothing
	// changes when no ban matches.
	const int row = static_cast< int >(bans.indexOf(ban));
	if (row >= 0) {
		qlwBans->setCurrentRow(row);
	}
}

void BanEditor::refreshBanList() {
	if (m_filling) {
		// The filling lists every ban once they are all in order.
		return;
	}
	qlwBans->clear();
	// Rows are added with an empty search, so none are hidden afterwards.
	m_rowsFiltered = false;
	sortBans(bans);
	SliceBudget budget = SliceBudget::unlimited();
	// addRows adds at most kRowsPerAddition rows per call, and the loop repeats until it reports
	// the list complete.
	while (!addRows(budget, QString())) {
	}
	showCount();
}

void BanEditor::fill(SliceBudget &budget) {
	// Phase one: while m_fill exists, its conversion advances within the budget, and fill returns
	// until the conversion is done.
	if (m_fill) {
		if (!m_fill->advance(budget)) {
			return;
		}
		// Swapping moves the finished vectors out without copying them, and m_fill is then
		// released.
		bans.swap(m_fill->bans());
		m_unreadable.swap(m_fill->unreadable());
		m_fill.reset();
		// Freeing the received list takes its own time: the rows start with the next pass.
		return;
	}
	// Phase two adds rows filtered by whatever search text has been typed so far, since the search
	// stays enabled while filling.
	if (!addRows(budget, qleSearch->text())) {
		return;
	}
	// When every row is in, fill stops the timer, shows the count, enables the form and emits
	// filled, in that order.
	m_fillTimer->stop();
	showCount();
	setFilling(false);
	emit filled();
}

// The widget's row count serves as the cursor: each call appends bans from there, at most
// kRowsPerAddition of them. For example, 12000 bans fill in three calls of 5000, 5000 and 2000,
// and only the third returns true. The items are added as one batch.
bool BanEditor::addRows(SliceBudget &budget, const QString &search) {
	const int first = qlwBans->count();
	const int end = std::min(static_cast< int >(bans.size()), first + kRowsPerAddition);
	QStringList texts;
	texts.reserve(end - first);
	for (int row = first; row < end; ++row) {
		texts.append(bans.at(row).displayText());
	}
	qlwBans->addItems(texts);
	// Only the new rows are filtered here. Earlier rows were filtered when they were added or by
	// on_qleSearch_textChanged.
	if (!search.isEmpty()) {
		m_rowsFiltered = true;
		for (int row = first; row < end; ++row) {
			QListWidgetItem *item = qlwBans->item(row);
			item->setHidden(!item->text().contains(search, Qt::CaseInsensitive));
		}
	}
	budget.spend(end - first);
	return end == bans.size();
}

void BanEditor::setFilling(bool filling) {
	// While m_filling is set, refreshBanList does nothing and accept finishes the filling first.
	m_filling = filling;
	for (QWidget *widget :
	     std::initializer_list< QWidget * >{qlwBans, qleUser, qleIP, qsbMask, qleReason, qdteEnd, qleHash, qpbClear,
	                                        qbbButtons->button(QDialogButtonBox::Ok)}) {
		widget->setEnabled(!filling);
	}
	// Add, Update and Remove stay as they are: nothing enables them while the rest is disabled.
	// The search is what works at once; the filled list takes the focus unless a search was typed.
	if (filling) {
		qleSearch->setFocus();
	} else if (qleSearch->text().isEmpty()) {
		qlwBans->setFocus();
	}
}

void BanEditor::showCount() {
	// %n picks the plural form that fits the number of bans.
	setWindowTitle(tr("Ban List - %n Ban(s)", nullptr, static_cast< int >(bans.size())));
}

// A removedRow of -1 removes nothing, and a null added adds nothing; with both given, the ban is
// replaced. The binary searches need bans to be in operator< order already.
void BanEditor::changeBans(int removedRow, const Ban *added) {
	{
		// As after a full refresh, no row is current while the rows change.
		const QSignalBlocker blocker(qlwBans);
		// Blocking signals keeps on_qlwBans_currentRowChanged from reading a row while bans and
		// the list items are out of step.
		qlwBans->setCurrentRow(-1);
		if (removedRow >= 0) {
			bans.removeAt(removedRow);
			delete qlwBans->takeItem(removedRow);
		}
		if (added) {
			// A sort keeps bans that are equal in list order as they were: an added ban goes after
			// them, a replaced one where it stood among them.
			const auto lower = std::lower_bound(bans.cbegin(), bans.cend(), *added);
			const auto upper = std::upper_bound(lower, bans.cend(), *added);
			int row = static_cast< int >(upper - bans.cbegin());
			if (removedRow >= 0) {
				// For example, take equal bans at rows 3, 4 and 5. Replacing row 4 leaves equal
				// bans at rows 3 and 4, so lower is 3, upper is 5 and the ban returns to row 4. A
				// new equal ban, with nothing removed, goes to row 6.
				row = std::clamp(removedRow, static_cast< int >(lower - bans.cbegin()), row);
			}
			bans.insert(row, *added);
			qlwBans->insertItem(row, added->displayText());
		}
	}
	// Every row is shown again after a change, so the new row is visible. The search text stays in
	// the field.
	if (m_rowsFiltered) {
		for (int row = 0; row < qlwBans->count(); ++row) {
			qlwBans->item(row)->setHidden(false);
		}
		m_rowsFiltered = false;
	}
	showCount();
}

void BanEditor::on_qlwBans_currentRowChanged() {
	// Rows map to bans by index. When no row is current (-1), the method returns early and leaves
	// the fields as they are.
	const int row = qlwBans->currentRow();
	if (row < 0 || row >= bans.size()) {
		return;
	}
	const Ban &ban = bans.at(row);
	qpbAdd->setEnabled(false);
	qpbUpdate->setEnabled(false);
	qpbRemove->setEnabled(true);
	// setText clears each field's modified flag, so filling the form here does not enable Update.
	qleIP->setText(ban.address.toString());
	qsbMask->setValue(ban.shownMask());
	qleUser->setText(ban.userName);
	qleHash->setText(ban.certHash);
	qleReason->setText(ban.reason);
	const QDateTime start = ban.start.toLocalTime();
	qdteStart->setDateTime(start);
	// The end shown is the start plus the duration, and setEnd records it. Saving a ban without
	// changing its end therefore passes endIsAcceptable, even for an old ban.
	setEnd(start.addSecs(ban.duration));
}

void BanEditor::on_qleIP_textChanged(const QString &text) {
	const int limit = maskLimit(text);
	const bool valid = limit != 0;
	qleIP->setStyleSheet(valid ? QString() : QStringLiteral("background-color: #F08080;"));
	// isModified is true only after the user has typed, so an address set by code never enables
	// Add or Update.
	const bool edited = valid && qleIP->isModified();
	if (qlwBans->currentRow() >= 0) {
		qpbUpdate->setEnabled(edited);
	}
	qpbAdd->setEnabled(edited);
	qsbMask->setVisible(valid);
	qlMask->setVisible(valid);
	if (valid) {
		const int value = qsbMask->value();
		const int oldMaximum = qsbMask->maximum();
		qsbMask->setMaximum(limit);
		// A mask at the previous maximum follows the new maximum, so 128 becomes 32 for IPv4 text.
		// A lower mask that the user chose is kept, within the new maximum.
		if (value == oldMaximum) {
			qsbMask->setValue(limit);
		}
	}
}

void BanEditor::updateOnEdit(const QLineEdit *field) {
	// Update needs a selected row, and these fields never change Add.
	if (qlwBans->currentRow() >= 0) {
		qpbUpdate->setEnabled(field->isModified());
	}
}

void BanEditor::on_qleUser_textChanged(const QString &) {
	updateOnEdit(qleUser);
}

void BanEditor::on_qleReason_textChanged(const QString &) {
	updateOnEdit(qleReason);
}

void BanEditor::on_qleHash_textChanged(const QString &) {
	updateOnEdit(qleHash);
}

void BanEditor::on_qdteEnd_editingFinished() {
	// Editing the end counts as an update to the selected ban rather than a removal, so Remove is
	// turned off.
	qpbUpdate->setEnabled(!qleIP->text().isEmpty());
	qpbRemove->setEnabled(false);
}

void BanEditor::on_qpbAdd_clicked() {
	// A new ban starts now, so its duration is counted from the moment it is added.
	qdteStart->setDateTime(QDateTime::currentDateTime());
	bool ok = false;
	const Ban ban = toBan(ok);
	if (ok && endIsAcceptable()) {
		changeBans(-1, &ban);
		selectBan(ban);
	}
	// Whatever the outcome, no row stays current and the search field is emptied.
	qlwBans->setCurrentRow(-1);
	qleSearch->clear();
}

void BanEditor::on_qpbUpdate_clicked() {
	const int row = qlwBans->currentRow();
	if (row < 0 || row >= bans.size()) {
		return;
	}
	bool ok = false;
	const Ban ban = toBan(ok);
	if (!ok || !endIsAcceptable()) {
		return;
	}
	changeBans(row, &ban);
	selectBan(ban);
}

void BanEditor::on_qpbRemove_clicked() {
	const int row = qlwBans->currentRow();
	// With no valid row, -1 is passed, so bans stay untouched while the list is unfiltered and the
	// count is shown again.
	changeBans(row >= 0 && row < bans.size() ? row : -1, nullptr);
	clearFields();
	qpbRemove->setEnabled(false);
	qpbAdd->setEnabled(false);
}

void BanEditor::on_qpbClear_clicked() {
	clearFields();
	qpbAdd->setEnabled(false);
	qpbUpdate->setEnabled(false);
	qpbRemove->setEnabled(false);
}

void BanEditor::on_qleSearch_textChanged(const QString &text) {
	// Any edit to the search clears the form and the buttons, so a row the new filter hides is
	// never left loaded in the form.
	qlwBans->clearSelection();
	qpbAdd->setEnabled(false);
	qpbUpdate->setEnabled(false);
	qpbRemove->setEnabled(false);
	qleUser->clear();
	qleIP->clear();
	qleReason->clear();
	qsbMask->setValue(defaultMask);
	qleHash->clear();
	const QDateTime now = QDateTime::currentDateTime();
	qdteStart->setDateTime(now);
	setEnd(now);
	m_rowsFiltered = !text.isEmpty();
	for (int i = 0; i < qlwBans->count(); ++i) {
		QListWidgetItem *item = qlwBans->item(i);
		// An empty text matches every item, so clearing the search shows all rows.
		item->setHidden(!item->text().contains(text, Qt::CaseInsensitive));
	}
}

void BanEditor::accept() {
	// OK is disabled until the list is filled; an accept from elsewhere still sends every ban.
	while (m_filling) {
		// Each pass gets an unlimited budget, and the loop ends once fill clears m_filling.
		SliceBudget budget = SliceBudget::unlimited();
		fill(budget);
	}
	PalvorProto::BanList msg;
	for (const Ban &ban : bans) {
		ban.toEntry(*msg.add_bans());
	}
	// Entries that BanListFill could not read are sent back unchanged after the others, so
	// accepting does not drop them from the server's list.
	for (const PalvorProto::BanList_BanEntry &entry : m_unreadable) {
		*msg.add_bans() = entry;
	}
	// Without an AdminSend, nothing is sent, but the dialog still closes as accepted.
	if (m_send) {
		m_send(msg, Palvor::Protocol::TCPMessageType::BanList);
	}
	QDialog::accept();
}

#include "moc_BanEditor.cpp"
