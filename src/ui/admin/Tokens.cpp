/*
 * Edits the access tokens stored for one server digest in a list widget. The constructor loads and
 * sorts the stored tokens, Add appends an editable placeholder and opens it for editing at once,
 * and Remove deletes every selected item. An item data role marks placeholders until an edit
 * changes the item, so editedTokens can leave untouched ones out. Accepting writes the filtered
 * list to the database first and then passes the same list to the send callback; Cancel only
 * rejects.
 */
#include "ui/admin/Tokens.h"

#include "storage/Database.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

/// Marks an item that still holds the text a new token starts with; editing it clears the mark.
constexpr int kPlaceholderRole = Qt::UserRole + 1;

} // namespace

Tokens::Tokens(Database &database, const QByteArray &serverDigest, SendTokens send, QWidget *parent)
    : QDialog(parent), m_database(database), digest(serverDigest), m_send(std::move(send)) {
	setObjectName(QStringLiteral("Tokens"));
	resize(514, 659);
	setWindowTitle(tr("Palvor - Access Tokens"));
	auto *layout = new QVBoxLayout(this);
	qlwTokens = new QListWidget(this);
	qlwTokens->setObjectName(QStringLiteral("qlwTokens"));
	qlwTokens->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
	qlwTokens->setAlternatingRowColors(true);
	qlwTokens->setSelectionMode(QAbstractItemView::MultiSelection);
	qlwTokens->setSortingEnabled(true);
	qlwTokens->setToolTip(tr("List of access tokens on current server"));
	qlwTokens->setAccessibleName(tr("Token List"));
	qlwTokens->setAccessibleDescription(tr("Use the arrow keys to navigate this list of access tokens. The tokens "
	                                       "are displayed in plain text."));
	qlwTokens->setWhatsThis(
	    tr("<b>This is an editable list of access tokens on the connected server.</b>\n<br />\nAn access token is a "
	       "text string, which can be used as a password for very simple access management on channels. Palvor "
	       "will remember the tokens you've used and resend them to the server next time you reconnect, so you "
	       "don't have to enter these every time.\n"));
	layout->addWidget(qlwTokens);
	auto *buttons = new QHBoxLayout();
	qpbAdd = new QPushButton(tr("&Add"), this);
	qpbAdd->setObjectName(QStringLiteral("qpbAdd"));
	qpbAdd->setToolTip(tr("Add a token"));
	qpbRemove = new QPushButton(tr("&Remove"), this);
	qpbRemove->setObjectName(QStringLiteral("qpbRemove"));
	qpbRemove->setToolTip(tr("Remove a token"));
	buttons->addWidget(qpbAdd);
	buttons->addWidget(qpbRemove);
	layout->addLayout(buttons);
	qbbButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
	qbbButtons->setObjectName(QStringLiteral("qbbButtons"));
	layout->addWidget(qbbButtons);
	connect(qbbButtons, &QDialogButtonBox::accepted, this, &Tokens::accept);
	connect(qbbButtons, &QDialogButtonBox::rejected, this, &Tokens::reject);
	// Any change to an item's data, such as a committed edit, drops its placeholder mark, so an
	// edited new token is no longer skipped by editedTokens.
	connect(qlwTokens, &QListWidget::itemChanged, this,
	        [](QListWidgetItem *item) { item->setData(kPlaceholderRole, QVariant()); });

	// Sorted before insertion; with sorting also enabled on the widget, the list stays ordered as
	// items are added.
	QStringList stored = m_database.tokens(digest);
	std::sort(stored.begin(), stored.end());
	for (const QString &token : stored) {
		addItem(token, false);
	}
	// Runs after every child has its object name, because it wires on_qpbAdd_clicked and
	// on_qpbRemove_clicked to the buttons by those names.
	QMetaObject::connectSlotsByName(this);
}

Tokens::~Tokens() = default;

void Tokens::addItem(const QString &text, bool placeholder) {
	auto *item = new QListWidgetItem(text);
	item->setFlags(item->flags() | Qt::ItemIsEditable);
	// The mark is set before the item joins the list, so this setData emits no itemChanged and the
	// lambda cannot clear the mark straight away.
	if (placeholder) {
		item->setData(kPlaceholderRole, true);
	}
	qlwTokens->addItem(item);
	if (placeholder) {
		qlwTokens->editItem(item);
	}
}

void Tokens::on_qpbAdd_clicked() {
	addItem(tr("Empty Token"), true);
}

void Tokens::on_qpbRemove_clicked() {
	// Deleting a QListWidgetItem takes it out of the list; with nothing selected, nothing happens.
	qDeleteAll(qlwTokens->selectedItems());
}

QStringList Tokens::editedTokens() const {
	QStringList tokens;
	for (int i = 0; i < qlwTokens->count(); ++i) {
		const QListWidgetItem *item = qlwTokens->item(i);
		// Example: "  abc " gives "abc", a row of spaces is dropped, and an untouched "Empty
		// Token" placeholder is skipped; duplicates are kept.
		const QString text = item->text().trimmed();
		if (!text.isEmpty() && !item->data(kPlaceholderRole).toBool()) {
			tokens.append(text);
		}
	}
	return tokens;
}

void Tokens::accept() {
	const QStringList tokens = editedTokens();
	// Stored before sending, so the database holds the list even when no callback is set.
	m_database.setTokens(digest, tokens);
	if (m_send) {
		m_send(digest, tokens);
	}
	QDialog::accept();
}

#include "moc_Tokens.cpp"
