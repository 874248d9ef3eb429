/*
 * Builds and runs the dialog that adds or edits one server entry. setupUi lays out an optional
 * inline notice with Fill and Ignore buttons above the address, port, username, password and label
 * fields. Each text change in those fields reruns validate, which copies the trimmed texts into
 * members and enables OK only when host, username and a port in 1–65535 are all set. A pending
 * ServerItem, taken from the clipboard or from the running connection, is held until Fill copies
 * it into the fields or the dialog is destroyed. customLabel records whether the user chose the
 * label, so address edits and accept overwrite only a label that follows the address.
 */
#include "ui/connect/ConnectDialogEdit.h"

#include "branding/Branding.h"
#include "model/Channel.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "ui/connect/ServerItem.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QIntValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Every visible string in this file goes through here: it is translated in the ConnectDialogEdit
// context, then passed to Drenot::brand.
QString editText(const char *text) {
	return Drenot::brand(QCoreApplication::translate("ConnectDialogEdit", text));
}

// Untranslated source strings for one line edit; call sites mark them with QT_TRANSLATE_NOOP, and
// makeField translates them through editText when the field is built.
struct FieldTexts {
	const char *toolTip;
	const char *whatsThis;
	const char *accessibleName;
	const char *placeholder;
};

// The dialog owns the new edit, and its object name must match the on_<name>_<signal> slots that
// connectSlotsByName wires up.
QLineEdit *makeField(QDialog *dialog, const char *objectName, const FieldTexts &texts) {
	auto *edit = new QLineEdit(dialog);
	edit->setObjectName(QLatin1String(objectName));
	edit->setToolTip(editText(texts.toolTip));
	edit->setWhatsThis(editText(texts.whatsThis));
	edit->setAccessibleName(editText(texts.accessibleName));
	edit->setPlaceholderText(editText(texts.placeholder));
	return edit;
}

// The buddy makes the '&' mnemonic in the caption move focus to its field.
QLabel *makeCaption(QDialog *dialog, const char *objectName, const char *text, QWidget *buddy) {
	auto *label = new QLabel(editText(text), dialog);
	label->setObjectName(QLatin1String(objectName));
	label->setBuddy(buddy);
	return label;
}

} // namespace

// Grid rows: notice on row 1 spanning both columns, fields on rows 2, 3 and 5–7, checkbox on 8,
// buttons on 9; rows 0 and 4 stay empty. The fixed vertical policy lets adjustSize shrink the
// dialog when rows are hidden.
void Ui::ConnectDialogEdit::setupUi(QDialog *dialog) {
	dialog->setObjectName(QStringLiteral("ConnectDialogEdit"));
	dialog->resize(430, 356);
	dialog->setMinimumWidth(430);
	dialog->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
	dialog->setWindowTitle(editText("Edit Server"));

	gridLayout = new QGridLayout(dialog);
	gridLayout->setObjectName(QStringLiteral("gridLayout"));

	qwInlineNotice = new QWidget(dialog);
	qwInlineNotice->setObjectName(QStringLiteral("qwInlineNotice"));
	auto *horizontalLayout = new QHBoxLayout(qwInlineNotice);
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	qlPasteNotice = new QLabel(qwInlineNotice);
	qlPasteNotice->setObjectName(QStringLiteral("qlPasteNotice"));
	qlPasteNotice->setWordWrap(true);
	qlPasteNotice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	QSizePolicy noticePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	// Stretch 4 against the actions' 1 gives the notice text about four fifths of the row width.
	noticePolicy.setHorizontalStretch(4);
	qlPasteNotice->setSizePolicy(noticePolicy);
	horizontalLayout->addWidget(qlPasteNotice);
	qwActions = new QWidget(qwInlineNotice);
	qwActions->setObjectName(QStringLiteral("qwActions"));
	QSizePolicy actionsPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	actionsPolicy.setHorizontalStretch(1);
	qwActions->setSizePolicy(actionsPolicy);
	auto *qlActions = new QVBoxLayout(qwActions);
	qlActions->setObjectName(QStringLiteral("qlActions"));
	qlActions->setContentsMargins(0, 0, 0, 0);
	qbFill = new QPushButton(editText("&Fill"), qwActions);
	qbFill->setObjectName(QStringLiteral("qbFill"));
	qbDiscard = new QPushButton(editText("&Ignore"), qwActions);
	qbDiscard->setObjectName(QStringLiteral("qbDiscard"));
	// The buttons widen with their column but keep a fixed height.
	for (QPushButton *button : {qbFill, qbDiscard}) {
		button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
		qlActions->addWidget(button);
	}
	horizontalLayout->addWidget(qwActions);
	gridLayout->addWidget(qwInlineNotice, 1, 0, 1, 2);

	qleServer = makeField(dialog, "qleServer",
	                      {QT_TRANSLATE_NOOP("ConnectDialogEdit", "Internet address of the server."),
	                       QT_TRANSLATE_NOOP("ConnectDialogEdit",
	                                         "<b>Address</b><br/>\nInternet address of the server. This can be a "
	                                         "normal hostname, an IPv4/IPv6 address or a Bonjour service identifier. "
	                                         "Bonjour service identifiers have to be prefixed with a '@' to be "
	                                         "recognized by Palvor."),
	                       QT_TRANSLATE_NOOP("ConnectDialogEdit", "Server IP address"), "127.0.0.1"});
	qlePort = makeField(dialog, "qlePort",
	                    {QT_TRANSLATE_NOOP("ConnectDialogEdit", "Port on which the server is listening"),
	                     QT_TRANSLATE_NOOP("ConnectDialogEdit",
	                                       "<b>Port</b><br/>\nPort on which the server is listening. If the server is "
	                                       "identified by a Bonjour service identifier this field will be ignored."),
	                     QT_TRANSLATE_NOOP("ConnectDialogEdit", "Server port"), "64738"});
	qleUsername = makeField(
	    dialog, "qleUsername",
	    {QT_TRANSLATE_NOOP("ConnectDialogEdit", "Username to send to the server"),
	     QT_TRANSLATE_NOOP("ConnectDialogEdit",
	                       "<b>Username</b><br/>\nUsername to send to the server. Be aware that the server can impose "
	                       "restrictions on how a username might look like. Also your username could already be taken "
	                       "by another user."),
	     QT_TRANSLATE_NOOP("ConnectDialogEdit", "Username"), QT_TRANSLATE_NOOP("ConnectDialogEdit", "Your username")});
	qlePassword = makeField(
	    dialog, "qlePassword",
	    {QT_TRANSLATE_NOOP("ConnectDialogEdit", "Password to send to the server"),
	     QT_TRANSLATE_NOOP(
	         "ConnectDialogEdit",
	         "<b>Password</b><br/>\nPassword to be sent to the server on connect. This password is needed "
	         "when connecting as <i>SuperUser</i> or to a server using password authentication. If not "
	         "entered here the password will be queried on connect."),
	     QT_TRANSLATE_NOOP("ConnectDialogEdit", "Password"), QT_TRANSLATE_NOOP("ConnectDialogEdit", "Your password")});
	qleName = makeField(dialog, "qleName",
	                    {QT_TRANSLATE_NOOP("ConnectDialogEdit", "Name of the server"),
	                     QT_TRANSLATE_NOOP("ConnectDialogEdit",
	                                       "<b>Label</b><br/>\nLabel of the server. This is what the server will be "
	                                       "named like in your server list and can be chosen freely."),
	                     QT_TRANSLATE_NOOP("ConnectDialogEdit", "Label for server"),
	                     QT_TRANSLATE_NOOP("ConnectDialogEdit", "Local server label")});

	qliServer = makeCaption(dialog, "qliServer", QT_TRANSLATE_NOOP("ConnectDialogEdit", "A&ddress"), qleServer);
	qliPort = makeCaption(dialog, "qliPort", QT_TRANSLATE_NOOP("ConnectDialogEdit", "&Port"), qlePort);
	qliUsername = makeCaption(dialog, "qliUsername", QT_TRANSLATE_NOOP("ConnectDialogEdit", "&Username"), qleUsername);
	qliPassword = makeCaption(dialog, "qliPassword", QT_TRANSLATE_NOOP("ConnectDialogEdit", "Password"), qlePassword);
	qliName = makeCaption(dialog, "qliName", QT_TRANSLATE_NOOP("ConnectDialogEdit", "Label"), qleName);

	gridLayout->addWidget(qliServer, 2, 0);
	gridLayout->addWidget(qleServer, 2, 1);
	gridLayout->addWidget(qliPort, 3, 0);
	gridLayout->addWidget(qlePort, 3, 1);
	gridLayout->addWidget(qliUsername, 5, 0);
	gridLayout->addWidget(qleUsername, 5, 1);
	gridLayout->addWidget(qliPassword, 6, 0);
	gridLayout->addWidget(qlePassword, 6, 1);
	gridLayout->addWidget(qliName, 7, 0);
	gridLayout->addWidget(qleName, 7, 1);

	qcbShowPassword = new QCheckBox(editText("Show password"), dialog);
	qcbShowPassword->setObjectName(QStringLiteral("qcbShowPassword"));
	gridLayout->addWidget(qcbShowPassword, 8, 1);

	qdbbButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
	qdbbButtonBox->setObjectName(QStringLiteral("qdbbButtonBox"));
	gridLayout->addWidget(qdbbButtonBox, 9, 1);

	// Tab order follows the visual order of the rows, ending at the button box.
	QWidget::setTabOrder(qleServer, qlePort);
	QWidget::setTabOrder(qlePort, qleUsername);
	QWidget::setTabOrder(qleUsername, qlePassword);
	QWidget::setTabOrder(qlePassword, qleName);
	QWidget::setTabOrder(qleName, qcbShowPassword);
	QWidget::setTabOrder(qcbShowPassword, qdbbButtonBox);

	QObject::connect(qdbbButtonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
	QObject::connect(qdbbButtonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
	// Needed for on_qbFill_clicked and the other on_* slots; it matches them by the object names
	// set above.
	QMetaObject::connectSlotsByName(dialog);
}

// Add mode: a server found in the clipboard is offered first, and only without one is the running
// connection offered instead.
ConnectDialogEdit::ConnectDialogEdit(QWidget *parent) : QDialog(parent) {
	setupUi(this);
	setWindowTitle(editText("Add Server"));
	init();

	if (!updateFromClipboard()) {
		const ServerHandlerPtr handler = g_globalState ? g_globalState->serverHandler : ServerHandlerPtr();
		if (handler && handler->isRunning()) {
			QString label;
			// The root channel's name becomes the label unless it is the literal "Root", in which
			// case the label stays empty.
			if (const Channel *root = Channel::get(0)) {
				label = root->name == QLatin1String("Root") ? QString() : root->name;
			}
			showNotice(editText("You are currently connected to a server.\nDo you want to fill the dialog with "
			                    "the connection data of this server?\nHost: %1 Port: %2")
			               .arg(handler->qsHost)
			               .arg(handler->usPort));
			// Owned by this dialog until Fill consumes it or the destructor deletes it.
			pendingItem = new ServerItem(label, handler->qsHost, handler->usPort, handler->qsUser, handler->qsPassword);
		}
	}
	// Runs after the notice is set up, so the username field starts from settings whether or not
	// Fill is pressed later.
	if (g_globalState) {
		qleUsername->setText(g_globalState->settings.username);
	}
}

ConnectDialogEdit::ConnectDialogEdit(QWidget *parent, const QString &name_, const QString &host,
                                     const QString &userName_, quint16 port_, const QString &password_)
    : QDialog(parent) {
	setupUi(this);
	init();
	// A non-blank name marks the label as custom, so later address edits leave it alone.
	customLabel = !name_.simplified().isEmpty();
	qleName->setText(name_);
	qleServer->setText(host);
	qleUsername->setText(userName_);
	qlePort->setText(QString::number(port_));
	qlePassword->setText(password_);
	validate();
}

ConnectDialogEdit::~ConnectDialogEdit() {
	delete pendingItem;
}

// Must run after setupUi because it touches the widgets. pendingItem is nulled here because
// updateFromClipboard deletes it before replacing it.
void ConnectDialogEdit::init() {
	pendingItem = nullptr;
	port = 0;
	ok = true;
	customLabel = false;
	qwInlineNotice->hide();
	// The validator limits what can be typed; validate still checks the range because text set
	// from code skips it.
	qlePort->setValidator(new QIntValidator(1, 65535, qlePort));
	qlePort->setText(QStringLiteral("64738"));
	qlePassword->setEchoMode(QLineEdit::Password);
	for (QLineEdit *edit : {qleName, qleServer, qlePort, qleUsername, qlePassword}) {
		connect(edit, &QLineEdit::textChanged, this, &ConnectDialogEdit::validate);
	}
	validate();
}

// Worked case: port text "70000" parses, but it is above 65535, so port becomes 0 and OK is
// disabled; text "abc" fails to parse and also gives 0.
void ConnectDialogEdit::validate() {
	name = qleName->text().simplified();
	hostname = qleServer->text().simplified();
	bool isNumber = false;
	const uint value = qlePort->text().toUInt(&isNumber);
	port = isNumber && value >= 1 && value <= 65535 ? static_cast< quint16 >(value) : 0;
	userName = qleUsername->text().simplified();
	password = qlePassword->text();

	// A leading '@' marks a Bonjour identifier, whose port the help text says is ignored, so the
	// port field is disabled.
	qlePort->setEnabled(!(hostname.startsWith(QLatin1Char('@'))));

	const auto showPasswordRow = [this](bool visible) {
		qliPassword->setVisible(visible);
		qlePassword->setVisible(visible);
		qcbShowPassword->setVisible(visible);
		adjustSize();
	};
	// The password row is forced visible for "superuser" in any letter case and hidden only when
	// the password is empty; otherwise it keeps its current visibility, so a filled-in password
	// stays visible.
	if (userName.toLower() == QLatin1String("superuser")) {
		showPasswordRow(true);
	} else if (password.isEmpty()) {
		showPasswordRow(false);
	}

	ok = !hostname.isEmpty() && !userName.isEmpty() && port != 0;
	qdbbButtonBox->button(QDialogButtonBox::Ok)->setEnabled(ok);
}

// Re-validates first because accept can be triggered by Enter even if the button state is stale.
void ConnectDialogEdit::accept() {
	validate();
	if (!ok) {
		return;
	}
	QString server = qleServer->text().simplified();
	const int scheme = server.indexOf(QLatin1String("://"));
	if (scheme >= 0) {
		server.remove(0, scheme + 3);
	}
	const int slash = server.indexOf(QLatin1Char('/'));
	if (slash >= 0) {
		server.truncate(slash);
	}
	qleServer->setText(server);
	// The label follows the cleaned address when it is blank or was not chosen by the user.
	if (qleName->text().simplified().isEmpty() || !customLabel) {
		qleName->setText(server);
	}
	QDialog::accept();
}

void ConnectDialogEdit::hideNotice() {
	qwInlineNotice->hide();
	adjustSize();
}

// setText does not emit textEdited, so filling changes no customLabel state, but textChanged still
// reruns validate for each field.
void ConnectDialogEdit::on_qbFill_clicked() {
	hideNotice();
	if (!pendingItem) {
		return;
	}
	qleName->setText(pendingItem->name);
	qleServer->setText(pendingItem->hostname);
	qleUsername->setText(pendingItem->userName);
	qlePort->setText(QString::number(pendingItem->port));
	qlePassword->setText(pendingItem->password);
	// The item is consumed once; a second Fill finds nullptr and only hides the notice.
	delete pendingItem;
	pendingItem = nullptr;
}

// Ignoring keeps pendingItem alive; the destructor or the next clipboard update frees it.
void ConnectDialogEdit::on_qbDiscard_clicked() {
	hideNotice();
}

void ConnectDialogEdit::on_qcbShowPassword_toggled(bool checked) {
	qlePassword->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
}

// textEdited fires only for user typing: typing makes the label custom, and clearing a custom
// label to blank makes it follow the address again.
void ConnectDialogEdit::on_qleName_textEdited(const QString &text) {
	if (customLabel) {
		if (text.simplified().isEmpty()) {
			customLabel = false;
		}
	} else {
		customLabel = true;
	}
}

// Mirrors typed addresses into the label while the label is not custom; accept later replaces it
// with the cleaned address.
void ConnectDialogEdit::on_qleServer_textEdited(const QString &text) {
	if (!customLabel) {
		qleName->setText(text);
	}
}

void ConnectDialogEdit::showNotice(const QString &text) {
	// The label is found by its object name among the notice's children rather than through the
	// qlPasteNotice member.
	if (auto *label = qwInlineNotice->findChild< QLabel * >(QStringLiteral("qlPasteNotice"))) {
		label->setText(text);
	}
	qwInlineNotice->show();
	adjustSize();
}

// Returns true and shows the notice when the clipboard holds server data; otherwise pendingItem
// stays null, the notice is hidden and false tells the caller to try the running connection.
bool ConnectDialogEdit::updateFromClipboard() {
	delete pendingItem;
	pendingItem = nullptr;
	pendingItem = ServerItem::fromMimeData(QGuiApplication::clipboard()->mimeData(), false, true);
	if (pendingItem) {
		showNotice(editText("You have an URL in your clipboard.\nDo you want to fill the dialog with this "
		                    "data?\nHost: %1 Port: %2")
		               .arg(pendingItem->hostname)
		               .arg(pendingItem->port));
		return true;
	}
	hideNotice();
	return false;
}
