/*
 * Builds and runs the dialog that asks for the user name and, when push-to-talk is the transmit
 * mode and a shortcut engine exists, for the push-to-talk key. Key capture goes from startCapture,
 * which installs an application-wide event filter and listens to the engine, through
 * buttonPressed, which collects the combination, to stopCapture, which disconnects and removes the
 * filter after a short grace period. refresh runs after every change and keeps the labels, the key
 * button and Connect in step with the name, the chosen keys and the capture state. run turns the
 * answer into saved settings through storePushToTalkButtons.
 */
#include "product/WelcomeDialog.h"

#include "branding/Branding.h"
#include "settings/DefaultServer.h"
#include "settings/GlobalState.h"
#include "shortcuts/GlobalShortcut.h"
#include "ui/main/MainWindow.h"
#include "ui/widgets/ModalDialog.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <optional>

namespace Drenot {

namespace {

constexpr int kMinimumWidth = 380;
// How long the event filter keeps swallowing input after a capture ends.
constexpr int kFilterGraceMs = 300;

// Evaluated once per dialog. The key section appears only when push-to-talk is the transmit mode
// and a shortcut engine exists.
bool keySectionWanted() {
	return g_globalState->settings.transmit_mode == Settings::AudioTransmit::PushToTalk &&
	       GlobalShortcutEngine::engine != nullptr;
}

// Null while there is no main window, and the key helpers below then do nothing.
GlobalShortcut *pushToTalkShortcut() {
	MainWindow *window = g_globalState->mainWindow;
	return window ? window->gsPushToTalk : nullptr;
}

// Returns the buttons of the first saved shortcut whose index matches the push-to-talk action. The
// result is empty when no such shortcut is saved or the action is missing.
QList< QVariant > storedPushToTalkButtons() {
	const GlobalShortcut *pushToTalk = pushToTalkShortcut();
	if (!pushToTalk) {
		return {};
	}
	for (const Shortcut &shortcut : g_globalState->settings.shortcuts) {
		if (shortcut.index == pushToTalk->index()) {
			return shortcut.buttons;
		}
	}
	return {};
}

QLabel *headingLabel(const QString &text, QWidget *parent) {
	auto *label = new QLabel(text, parent);
	label->setTextFormat(Qt::PlainText);
	label->setWordWrap(true);
	QFont font = label->font();
	font.setWeight(75);
	label->setFont(font);
	return label;
}

// The label starts hidden, and callers show it when its condition holds.
QLabel *errorLabel(const QString &text, QWidget *parent) {
	auto *label = new QLabel(text, parent);
	label->setWordWrap(true);
	label->setStyleSheet(QStringLiteral("color: #c0392b;"));
	label->hide();
	return label;
}

// Matches mouse buttons named "1" and "2", which capture refuses. Any other mouse button is
// accepted.
bool isLeftOrRightMouseButton(const ButtonInfo &info) {
	return info.devicePrefix == QLatin1String("M") &&
	       (info.name == QLatin1String("1") || info.name == QLatin1String("2"));
}

} // namespace

// The key section is fixed at construction. The stored push-to-talk buttons preload the choice, so
// a user who already has a key only needs a valid name for Connect to be enabled.
WelcomeDialog::WelcomeDialog(QWidget *parent, bool changeName, const QString &message)
    : QDialog(parent), m_keySectionShown(keySectionWanted()) {
	setObjectName(QStringLiteral("DrenotWelcomeDialog"));
	setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
	setMinimumWidth(kMinimumWidth);
	auto *layout = new QVBoxLayout(this);
	layout->setSpacing(10);
	setWindowTitle(changeName ? bilingual(QStringLiteral("Adını değiştir"), QStringLiteral("Change your name"))
	                          : bilingual(QStringLiteral("Drenot'e hoş geldin"), QStringLiteral("Welcome to Drenot")));
	m_chosenButtons = storedPushToTalkButtons();

	// Change-name mode has no greeting. A non-empty message is shown as plain text in the red
	// error style, visible from the start.
	if (!changeName) {
		auto *greeting = new QLabel(
		    bilingual(QStringLiteral("<h2>Merhaba!</h2><p>Arkadaşlarınla konuşmaya başlamadan önce adını yaz.</p>"),
		              QStringLiteral("<h2>Hello!</h2><p>Type your name before you start talking to your friends.</p>")),
		    this);
		greeting->setObjectName(QStringLiteral("greeting"));
		greeting->setTextFormat(Qt::RichText);
		greeting->setWordWrap(true);
		layout->addWidget(greeting);
	}
	if (!message.isEmpty()) {
		QLabel *messageLabel = errorLabel(message, this);
		messageLabel->setObjectName(QStringLiteral("message"));
		messageLabel->setTextFormat(Qt::PlainText);
		messageLabel->show();
		layout->addWidget(messageLabel);
	}

	QLabel *nameHeading =
	    headingLabel(bilingual(QStringLiteral("Adın ne?"), QStringLiteral("What is your name?")), this);
	m_nameField = new QLineEdit(g_globalState->settings.username, this);
	m_nameField->setObjectName(QStringLiteral("name"));
	m_nameField->setPlaceholderText(
	    bilingual(QStringLiteral("Arkadaşlarının göreceği ad"), QStringLiteral("The name your friends will see")));
	nameHeading->setBuddy(m_nameField);
	layout->addWidget(nameHeading);
	layout->addWidget(m_nameField);
	m_nameError = errorLabel(
	    bilingual(QStringLiteral("Bu ad olmaz. Harf, rakam, boşluk ve basit işaretler kullan; başta ve sonda boşluk "
	                             "olmasın."),
	              QStringLiteral("This name does not work. Use letters, digits, spaces and simple punctuation, "
	                             "without spaces at the beginning or the end.")),
	    this);
	m_nameError->setObjectName(QStringLiteral("nameError"));
	layout->addWidget(m_nameError);

	if (m_keySectionShown) {
		layout->addSpacing(6);
		layout->addWidget(headingLabel(bilingual(QStringLiteral("Konuşmak için hangi tuşa basılı tutacaksın?"),
		                                         QStringLiteral("Which key will you hold down to talk?")),
		                               this));
		auto *row = new QHBoxLayout();
		m_keyLabel = new QLabel(this);
		m_keyLabel->setObjectName(QStringLiteral("key"));
		m_keyLabel->setWordWrap(true);
		m_keyButton = new QPushButton(this);
		m_keyButton->setObjectName(QStringLiteral("keyButton"));
		// Not auto-default, so this button cannot take the Enter key away from Connect when it has
		// focus.
		m_keyButton->setAutoDefault(false);
		row->addWidget(m_keyLabel, 1);
		row->addWidget(m_keyButton);
		layout->addLayout(row);
		auto *hint = new QLabel(bilingual(QStringLiteral("Bu tuşa basılı tuttuğun sürece arkadaşların seni duyar."),
		                                  QStringLiteral("Your friends hear you as long as you hold this key down.")),
		                        this);
		hint->setWordWrap(true);
		// Disabled only so that the hint is drawn greyed out.
		hint->setEnabled(false);
		layout->addWidget(hint);
		m_mouseError = errorLabel(bilingual(QStringLiteral("Farenin sol ve sağ tuşu olmaz. Lütfen başka bir tuş seç."),
		                                    QStringLiteral("The left and right mouse buttons cannot be used. Please "
		                                                   "pick another key.")),
		                          this);
		m_mouseError->setObjectName(QStringLiteral("mouseError"));
		layout->addWidget(m_mouseError);
		connect(m_keyButton, &QPushButton::clicked, this, [this] { startCapture(); });
	}

	layout->addStretch();
	auto *buttons = new QDialogButtonBox(this);
	m_connectButton = buttons->addButton(bilingual(QStringLiteral("Bağlan"), QStringLiteral("Connect")),
	                                     QDialogButtonBox::AcceptRole);
	m_connectButton->setObjectName(QStringLiteral("connect"));
	m_connectButton->setDefault(true);
	// Only change-name mode gets a Cancel button. The first run offers Connect alone.
	if (changeName) {
		buttons->addButton(bilingual(QStringLiteral("Vazgeç"), QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
	}
	// Both signals go through the accept and reject overrides below, so the capture checks apply
	// to them.
	connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
	connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
	layout->addWidget(buttons);

	// The final refresh sets the initial texts and the Connect state before the dialog is shown.
	connect(m_nameField, &QLineEdit::textChanged, this, [this] { refresh(); });
	refresh();
	m_nameField->setFocus();
}

// stopCapture schedules the filter removal on a timer whose context is this dialog, and that timer
// dies with the dialog. The filter is therefore removed here directly.
WelcomeDialog::~WelcomeDialog() {
	stopCapture();
	removeFilter();
}

QString WelcomeDialog::chosenName() const {
	return m_nameField->text().trimmed();
}

// For example, the name "Ali" with the key section shown and no key chosen gives no name error but
// a disabled Connect. An empty name hides the error, yet Connect stays disabled because
// isValidUserName refuses empty names.
void WelcomeDialog::refresh() {
	const QString name = chosenName();
	const bool nameValid = isValidUserName(name);
	m_nameError->setVisible(!name.isEmpty() && !nameValid);
	const bool keyFine = !m_keySectionShown || !m_chosenButtons.isEmpty();
	if (m_keySectionShown) {
		if (m_capturing) {
			// Key names are HTML-escaped because the label may read its text as rich text, which
			// the bold markup in the chosen-key branch relies on.
			m_keyLabel->setText(m_capturedButtons.isEmpty()
			                        ? bilingual(QStringLiteral("Şimdi kullanmak istediğin tuşa bas…"),
			                                    QStringLiteral("Now press the key you want to use..."))
			                        : describeButtons(m_capturedButtons).toHtmlEscaped());
			m_keyButton->setText(bilingual(QStringLiteral("Dinleniyor…"), QStringLiteral("Listening...")));
		} else if (!m_chosenButtons.isEmpty()) {
			m_keyLabel->setText(QStringLiteral("<b>%1</b>").arg(describeButtons(m_chosenButtons).toHtmlEscaped()));
			m_keyButton->setText(bilingual(QStringLiteral("Değiştir"), QStringLiteral("Change")));
		} else {
			m_keyLabel->setText(
			    bilingual(QStringLiteral("Henüz bir tuş seçmedin."), QStringLiteral("You have not picked a key yet.")));
			m_keyButton->setText(bilingual(QStringLiteral("Tuş seç"), QStringLiteral("Pick a key")));
		}
		m_keyButton->setEnabled(!m_capturing);
	}
	// Connect needs a valid name, a key whenever the section is shown, and no capture in progress.
	m_connectButton->setEnabled(nameValid && keyFine && !m_capturing);
}

// Returns at once while a capture is already running or when there is no engine.
void WelcomeDialog::startCapture() {
	GlobalShortcutEngine *engine = GlobalShortcutEngine::engine;
	if (m_capturing || !engine) {
		return;
	}
	m_capturing = true;
	m_capturedButtons.clear();
	m_mouseError->hide();
	// The filter may still be installed from the grace period of an earlier capture. The flag
	// keeps it from being installed twice.
	if (!m_filterInstalled) {
		qApp->installEventFilter(this);
		m_filterInstalled = true;
	}
	engine->startCapture();
	// The connection is queued, so buttonPressed runs from the event loop rather than inside the
	// engine's emission. The handle is kept for the disconnect in stopCapture.
	m_engineConnection = connect(
	    engine, &GlobalShortcutEngine::buttonPressed, this, [this](bool last) { buttonPressed(last); },
	    Qt::QueuedConnection);
	refresh();
}

// Merges the engine's pressedSinceCapture into m_capturedButtons without duplicates, so pressing
// Ctrl and then Space builds up "Ctrl + Space". Until last is true, it only redraws.
void WelcomeDialog::buttonPressed(bool last) {
	GlobalShortcutEngine *engine = GlobalShortcutEngine::engine;
	if (!m_capturing || !engine) {
		return;
	}
	for (const QVariant &button : engine->pressedSinceCapture()) {
		if (!m_capturedButtons.contains(button)) {
			m_capturedButtons.append(button);
		}
	}
	if (!last) {
		refresh();
		return;
	}
	// On the last press, mouse buttons 1 and 2 are dropped. [M1, Ctrl] sets Ctrl as the choice
	// with no error. [M1] alone keeps the earlier choice and shows the mouse error.
	QList< QVariant > kept;
	bool refused = false;
	for (const QVariant &button : m_capturedButtons) {
		if (isLeftOrRightMouseButton(engine->buttonInfo(button))) {
			refused = true;
		} else {
			kept.append(button);
		}
	}
	if (!kept.isEmpty()) {
		m_chosenButtons = kept;
	}
	m_mouseError->setVisible(refused && kept.isEmpty());
	stopCapture();
}

// Returns at once when no capture runs, which lets the destructor and reject call it
// unconditionally.
void WelcomeDialog::stopCapture() {
	if (!m_capturing) {
		return;
	}
	m_capturing = false;
	disconnect(m_engineConnection);
	// The key that ended the capture is still being released: keep swallowing input a moment so
	// that it neither types into the name field nor presses a button.
	QTimer::singleShot(kFilterGraceMs, this, [this] {
		// If a new capture started within the grace period, the filter stays in place.
		if (!m_capturing) {
			removeFilter();
		}
	});
	refresh();
}

void WelcomeDialog::removeFilter() {
	if (m_filterInstalled) {
		qApp->removeEventFilter(this);
		m_filterInstalled = false;
	}
}

// While installed on the application, the filter swallows every mouse and key event in all
// windows. ShortcutOverride is swallowed as well, so no shortcut fires. All other events pass on.
bool WelcomeDialog::eventFilter(QObject *watched, QEvent *event) {
	switch (event->type()) {
	case QEvent::MouseButtonPress:
	case QEvent::MouseButtonRelease:
	case QEvent::MouseButtonDblClick:
	case QEvent::KeyPress:
	case QEvent::KeyRelease:
	case QEvent::ShortcutOverride:
		return true;
	default:
		return QDialog::eventFilter(watched, event);
	}
}

// The Enter key and the button box both end up here. Accepting only when Connect is enabled and no
// capture runs applies refresh's rules to every path.
void WelcomeDialog::accept() {
	if (!m_capturing && m_connectButton->isEnabled()) {
		QDialog::accept();
	}
}

// Closing the dialog during a capture only ends the capture, and the dialog stays open.
void WelcomeDialog::reject() {
	if (m_capturing) {
		stopCapture();
		return;
	}
	QDialog::reject();
}

// The dialog is built the same way in both paths, so a scripted answer is judged by the same rules
// as a typed one. A scripted null string counts as a cancel.
bool WelcomeDialog::run(QWidget *parent, bool changeName, const QString &message) {
	WelcomeDialog dialog(parent, changeName, message);
	bool accepted = false;
	if (const std::optional< QString > scripted = nextScriptedText()) {
		// Tests script the name typed; the dialog checks it as if it had been typed.
		qDebug("WelcomeDialog: scripted answer (%s mode)", changeName ? "change-name" : "first-run");
		if (!scripted->isNull()) {
			// setText emits textChanged, and refresh runs before the Connect state is read.
			dialog.m_nameField->setText(*scripted);
			accepted = dialog.m_connectButton->isEnabled();
		}
	} else {
		accepted = runModalDialog(dialog) == QDialog::Accepted;
	}
	if (!accepted) {
		return false;
	}
	Settings &settings = g_globalState->settings;
	settings.username = dialog.chosenName();
	// With the key section, the mode is set through the main window when one exists. Without a
	// main window, the setting is written and published directly. The settings are saved in both
	// cases.
	if (dialog.hasKeySection()) {
		storePushToTalkButtons(dialog.chosenButtons());
		if (MainWindow *window = g_globalState->mainWindow) {
			window->setTransmissionMode(Settings::AudioTransmit::PushToTalk);
		} else {
			settings.transmit_mode = Settings::AudioTransmit::PushToTalk;
			g_globalState->publishSettings();
		}
	}
	settings.save();
	return true;
}

// Rebuilds the shortcut list. Entries for other actions stay in order, the first push-to-talk
// entry gets the new buttons, later entries with the same index are dropped, and an entry is
// appended when none existed. With [A(3), P(5), P(5)] and push-to-talk index 5, the result is
// [A(3), P(5) with the new buttons].
void storePushToTalkButtons(const QList< QVariant > &buttons) {
	const GlobalShortcut *pushToTalk = pushToTalkShortcut();
	GlobalShortcutEngine *engine = GlobalShortcutEngine::engine;
	if (!pushToTalk || !engine) {
		return;
	}
	const int index = pushToTalk->index();
	QList< Shortcut > updated;
	bool found = false;
	for (const Shortcut &shortcut : g_globalState->settings.shortcuts) {
		if (shortcut.index != index) {
			updated.append(shortcut);
		} else if (!found) {
			Shortcut replaced = shortcut;
			replaced.buttons = buttons;
			updated.append(replaced);
			found = true;
		}
	}
	if (!found) {
		Shortcut added;
		added.index = index;
		added.buttons = buttons;
		updated.append(added);
	}
	g_globalState->settings.shortcuts = updated;
	engine->requestRemap();
}

// Without an engine, each button gets a default-constructed ButtonInfo. A button with the "M"
// device prefix reads as the bilingual "Mouse button N". Any other button reads as its device
// prefix followed by its name.
QString describeButtons(const QList< QVariant > &buttons) {
	GlobalShortcutEngine *engine = GlobalShortcutEngine::engine;
	QStringList parts;
	for (const QVariant &button : buttons) {
		const ButtonInfo info = engine ? engine->buttonInfo(button) : ButtonInfo();
		parts.append(info.devicePrefix == QLatin1String("M")
		                 ? bilingual(QStringLiteral("Fare tuşu %1"), QStringLiteral("Mouse button %1")).arg(info.name)
		                 : info.devicePrefix + info.name);
	}
	return parts.join(QStringLiteral(" + "));
}

} // namespace Drenot
