/*
 * Shows message boxes described by a MessageBoxSpec and returns the chosen button; MessageBoxW on
 * top turns MB_ type flags into a spec and the answer into an ID value. show() goes through
 * showNow(), which moves the work onto the GUI thread when needed, and then showOnGuiThread(),
 * which picks a QMessageBox or, for text too large for the screen, a scrolling dialog. In
 * development builds show() first takes answers from a ScriptedAnswers keyed by
 * DRENOT_TEST_MESSAGEBOX and logs each box as a JSON line; both paths share one mutex.
 */
#include "platform/MessageBox.h"

#include "platform/ScriptedAnswers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>

#include <cstdio>
#include <mutex>
#include <optional>

namespace {

// Maps a standard button to the lower-case name used by scripted answers and the log, and to its
// default English label.
struct ButtonInfo {
	QMessageBox::StandardButton button;
	const char *name;
	const char *text;
};

// In ascending standard-button value, which is the order the box lists them in.
const ButtonInfo kButtons[] = {
    {QMessageBox::Ok, "ok", "OK"},
    {QMessageBox::Save, "save", "Save"},
    {QMessageBox::SaveAll, "saveall", "Save All"},
    {QMessageBox::Open, "open", "Open"},
    {QMessageBox::Yes, "yes", "Yes"},
    {QMessageBox::YesToAll, "yestoall", "Yes to All"},
    {QMessageBox::No, "no", "No"},
    {QMessageBox::NoToAll, "notoall", "No to All"},
    {QMessageBox::Abort, "abort", "Abort"},
    {QMessageBox::Retry, "retry", "Retry"},
    {QMessageBox::Ignore, "ignore", "Ignore"},
    {QMessageBox::Close, "close", "Close"},
    {QMessageBox::Cancel, "cancel", "Cancel"},
    {QMessageBox::Discard, "discard", "Discard"},
    {QMessageBox::Help, "help", "Help"},
    {QMessageBox::Apply, "apply", "Apply"},
    {QMessageBox::Reset, "reset", "Reset"},
    {QMessageBox::RestoreDefaults, "restoredefaults", "Restore Defaults"},
};

// Linear search of kButtons; null for ActionButton, NoButton or any value not in the table, which
// callers turn into an empty string.
const ButtonInfo *infoOf(QMessageBox::StandardButton button) {
	for (const ButtonInfo &info : kButtons) {
		if (info.button == button) {
			return &info;
		}
	}
	return nullptr;
}

QString iconName(QMessageBox::Icon icon) {
	switch (icon) {
	case QMessageBox::Information:
		return QStringLiteral("information");
	case QMessageBox::Warning:
		return QStringLiteral("warning");
	case QMessageBox::Critical:
		return QStringLiteral("critical");
	case QMessageBox::Question:
		return QStringLiteral("question");
	case QMessageBox::NoIcon:
		break;
	}
	return QString();
}

// The action button always takes the spec's text; other buttons take an override from buttonTexts
// before the table's label.
QString labelOf(const MessageBoxSpec &spec, QMessageBox::StandardButton button) {
	if (button == MessageBox::ActionButton) {
		return spec.actionButtonText;
	}
	const auto custom = spec.buttonTexts.constFind(button);
	return custom != spec.buttonTexts.constEnd() ? custom.value() : MessageBox::defaultButtonText(button);
}

// Drops single '&' mnemonic markers while keeping '&&' as a literal '&', parking it on \x01 so the
// removal cannot touch it. Example: "Save &All" gives "Save All" and "R&&D" gives "R&D".
QString withoutMnemonic(QString label) {
	label.replace(QLatin1String("&&"), QLatin1String("\x01"));
	label.remove(QLatin1Char('&'));
	label.replace(QLatin1Char('\x01'), QLatin1Char('&'));
	return label;
}

#ifdef DRENOT_DEVELOPMENT_BUILD
// Serialises the log file across threads.
std::mutex &hookMutex() {
	static std::mutex mutex;
	return mutex;
}

ScriptedAnswers &scriptedAnswers() {
	// Built on first use, which C++ makes thread-safe; the lock in show() guards later calls.
	static ScriptedAnswers answers("DRENOT_TEST_MESSAGEBOX");
	return answers;
}

// The next scripted answer, or nothing when answers are not scripted; closing ("escape") once they
// are used up.
std::optional< QString > nextScriptedAnswer() {
	if (!scriptedAnswers().active()) {
		return std::nullopt;
	}
	const std::optional< QString > answer = scriptedAnswers().next();
	// Surrounding whitespace is trimmed before matching.
	return answer ? answer->trimmed() : QStringLiteral("escape");
}

/// The box's buttons in the order it lists them, the action button last.
QList< QMessageBox::StandardButton > allButtons(const MessageBoxSpec &spec) {
	// Fixes the indices that scripted answers use: 0 is the first listed button, and the action
	// button, when there is one, has the last index.
	QList< QMessageBox::StandardButton > buttons = MessageBox::orderedButtons(spec.buttons);
	if (!spec.actionButtonText.isEmpty()) {
		buttons.append(MessageBox::ActionButton);
	}
	return buttons;
}

// Tries in order "escape", a button's name, an index into allButtons, then a label without its
// mnemonic, all ignoring case; anything else closes the box. Example: with Yes|No and the answer
// "1", no name matches, so the index gives No.
QMessageBox::StandardButton resolveAnswer(const MessageBoxSpec &spec, const QString &answer) {
	const QList< QMessageBox::StandardButton > buttons = allButtons(spec);
	if (answer.compare(QLatin1String("escape"), Qt::CaseInsensitive) == 0) {
		return MessageBox::effectiveEscapeButton(spec);
	}
	for (QMessageBox::StandardButton button : buttons) {
		if (answer.compare(MessageBox::buttonName(button), Qt::CaseInsensitive) == 0) {
			return button;
		}
	}
	bool isIndex = false;
	const int index = answer.toInt(&isIndex);
	if (isIndex && index >= 0 && index < buttons.size()) {
		return buttons.at(index);
	}
	for (QMessageBox::StandardButton button : buttons) {
		if (answer.compare(withoutMnemonic(labelOf(spec, button)), Qt::CaseInsensitive) == 0) {
			return button;
		}
	}
	std::fprintf(stderr, "MessageBox: scripted answer \"%s\" matches no button of \"%s\"; closing it\n",
	             answer.toUtf8().constData(), spec.title.toUtf8().constData());
	return MessageBox::effectiveEscapeButton(spec);
}

// Appends the box to the test log. Called with the hook mutex held.
void recordBox(const MessageBoxSpec &spec, QMessageBox::StandardButton answer) {
	// Without the log variable nothing is written, but the scripted answer still applies.
	const QString path = qEnvironmentVariable("DRENOT_TEST_MESSAGEBOX_LOG");
	if (path.isEmpty()) {
		return;
	}
	QJsonArray buttons;
	for (QMessageBox::StandardButton button : allButtons(spec)) {
		buttons.append(QJsonObject{{QStringLiteral("name"), MessageBox::buttonName(button)},
		                           {QStringLiteral("text"), labelOf(spec, button)}});
	}
	const QJsonObject entry{
	    {QStringLiteral("icon"), iconName(spec.icon)},
	    {QStringLiteral("title"), spec.title},
	    {QStringLiteral("text"), spec.text},
	    {QStringLiteral("informativeText"), spec.informativeText},
	    {QStringLiteral("buttons"), buttons},
	    {QStringLiteral("defaultButton"), MessageBox::buttonName(spec.defaultButton)},
	    {QStringLiteral("answer"), MessageBox::buttonName(answer)},
	};
	QFile file(path);
	// Append mode keeps earlier entries; if the file cannot be opened, the entry is dropped
	// silently.
	if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
		file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
	}
}
#endif

/// The available area of the screen the box opens on.
QRect availableArea(const MessageBoxSpec &spec) {
	// A parented box takes its parent's screen, else the screen under the cursor, else the primary
	// one; with no screen at all the area is empty.
	QScreen *screen = spec.parent ? spec.parent->screen() : QGuiApplication::screenAt(QCursor::pos());
	if (!screen) {
		screen = QGuiApplication::primaryScreen();
	}
	return screen ? screen->availableGeometry() : QRect();
}

/// Whether the text, laid out as the box lays it out, leaves room on the screen for the rest of
/// the box. The box only wraps lines, so a tall text would push its buttons off the screen.
bool fitsOnScreen(const MessageBoxSpec &spec, const QRect &area) {
	// An empty area counts as fitting, so the ordinary box is used.
	if (area.isEmpty()) {
		return true;
	}
	QLabel probe;
	probe.setTextFormat(spec.textFormat);
	probe.setText(spec.text + QLatin1Char('\n') + spec.informativeText);
	const QSize natural = probe.sizeHint();
	// The text may take at most half the height and two thirds of the width. Example: on a
	// 1920x1080 area a hint of 1000x600 fails on height (limit 540), so the scrolling box is
	// shown.
	return natural.height() <= area.height() / 2 && natural.width() <= area.width() * 2 / 3;
}

/// A box of the same parts (icon, text, informative text, buttons) whose text scrolls inside an
/// area that the screen holds.
QMessageBox::StandardButton showScrolling(const MessageBoxSpec &spec, const QRect &area) {
	// Children created with new below are owned by the dialog and freed with it; exec() blocks
	// until it is answered, so the lambda's captured references stay valid.
	QDialog dialog(spec.parent);
	dialog.setWindowTitle(spec.title);
	dialog.setModal(true);
	QGridLayout *layout = new QGridLayout(&dialog);

	if (spec.icon != QMessageBox::NoIcon) {
		QLabel *icon = new QLabel(&dialog);
		icon->setPixmap(QMessageBox::standardIcon(spec.icon));
		layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
	}
	QLabel *text = new QLabel(spec.text);
	text->setTextFormat(spec.textFormat);
	text->setTextInteractionFlags(Qt::TextSelectableByMouse);
	text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	text->setContentsMargins(4, 4, 4, 4);
	QScrollArea *scroll = new QScrollArea(&dialog);
	scroll->setWidget(text);
	scroll->setWidgetResizable(true);
	layout->addWidget(scroll, 0, 1);
	if (!spec.informativeText.isEmpty()) {
		QLabel *informative = new QLabel(spec.informativeText, &dialog);
		informative->setTextFormat(spec.textFormat);
		informative->setWordWrap(true);
		layout->addWidget(informative, 1, 1);
	}

	// QDialogButtonBox and QMessageBox standard buttons share their flag values, which these casts
	// rely on.
	QDialogButtonBox *buttons =
	    new QDialogButtonBox(QDialogButtonBox::StandardButtons(static_cast< int >(spec.buttons)), &dialog);
	for (auto it = spec.buttonTexts.cbegin(); it != spec.buttonTexts.cend(); ++it) {
		if (QPushButton *button = buttons->button(static_cast< QDialogButtonBox::StandardButton >(it.key()))) {
			button->setText(it.value());
		}
	}
	if (spec.defaultButton != QMessageBox::NoButton) {
		if (QPushButton *button =
		        buttons->button(static_cast< QDialogButtonBox::StandardButton >(spec.defaultButton))) {
			button->setDefault(true);
		}
	}
	// Kept by pointer because an ActionRole button has no standard-button value of its own.
	QPushButton *action = spec.actionButtonText.isEmpty()
	                          ? nullptr
	                          : buttons->addButton(spec.actionButtonText, QDialogButtonBox::ActionRole);
	layout->addWidget(buttons, 2, 0, 1, 2);

	// Closing the box (Escape, the window's close button) stands for its escape button.
	QMessageBox::StandardButton chosen = MessageBox::effectiveEscapeButton(spec);
	// The action button is compared first because standardButton() reports a non-standard button
	// as NoButton.
	QObject::connect(buttons, &QDialogButtonBox::clicked, &dialog, [&](QAbstractButton *button) {
		chosen = button == action ? MessageBox::ActionButton
		                          : static_cast< QMessageBox::StandardButton >(buttons->standardButton(button));
		dialog.accept();
	});

	// As large as the text wants, up to nine tenths of the screen; centred on it.
	const int scrollBar = dialog.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
	// The dialog's hint with the scroll area's hint swapped for the full text's hint, plus room
	// for the scroll area's frame and one scroll bar in each direction.
	const QSize wanted = dialog.sizeHint() - scroll->sizeHint() + text->sizeHint() +
	                     QSize(2 * scroll->frameWidth() + scrollBar, 2 * scroll->frameWidth() + scrollBar);
	// Example: on a 1920x1080 area the box grows to at most 1728x972.
	const QSize size = wanted.boundedTo(area.size() * 9 / 10);
	dialog.resize(size);
	dialog.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
	dialog.exec();
	return chosen;
}

// Chooses the form by size; both take the same spec and report the custom button as ActionButton.
QMessageBox::StandardButton showOnGuiThread(const MessageBoxSpec &spec) {
	const QRect area = availableArea(spec);
	if (!fitsOnScreen(spec, area)) {
		return showScrolling(spec, area);
	}
	QMessageBox box(spec.icon, spec.title, spec.text, spec.buttons, spec.parent);
	box.setTextFormat(spec.textFormat);
	if (!spec.informativeText.isEmpty()) {
		box.setInformativeText(spec.informativeText);
	}
	for (auto it = spec.buttonTexts.cbegin(); it != spec.buttonTexts.cend(); ++it) {
		if (QAbstractButton *button = box.button(it.key())) {
			button->setText(it.value());
		}
	}
	if (spec.defaultButton != QMessageBox::NoButton) {
		box.setDefaultButton(spec.defaultButton);
	}
	QPushButton *action =
	    spec.actionButtonText.isEmpty() ? nullptr : box.addButton(spec.actionButtonText, QMessageBox::ActionRole);
	// Left unset when the spec has no escape button, so QMessageBox keeps its own choice.
	const QMessageBox::StandardButton escape = MessageBox::effectiveEscapeButton(spec);
	if (escape != QMessageBox::NoButton) {
		box.setEscapeButton(escape);
	}
	box.exec();
	QAbstractButton *clicked = box.clickedButton();
	if (clicked && clicked == action) {
		return MessageBox::ActionButton;
	}
	// With no clicked button the answer is the escape button, which may be NoButton.
	return clicked ? box.standardButton(clicked) : escape;
}

QMessageBox::StandardButton showNow(const MessageBoxSpec &spec) {
	// qobject_cast fails both without any application and with a non-widget QCoreApplication.
	if (!qobject_cast< QApplication * >(QCoreApplication::instance())) {
		// Without a widget application (very early start-up) nothing can be drawn; the text still
		// reaches the user through standard error, and the box counts as closed.
		std::fprintf(stderr, "%s: %s\n", spec.title.toLocal8Bit().constData(), spec.text.toLocal8Bit().constData());
		if (!spec.informativeText.isEmpty()) {
			std::fprintf(stderr, "%s\n", spec.informativeText.toLocal8Bit().constData());
		}
		return MessageBox::effectiveEscapeButton(spec);
	}
	if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
		return showOnGuiThread(spec);
	}
	// Widgets live on the GUI thread only; the calling thread waits there for the answer, as it
	// would for a native box.
	QMessageBox::StandardButton result = QMessageBox::NoButton;
	// BlockingQueuedConnection holds this thread until the GUI thread has run the lambda, so the
	// references to spec and result remain valid.
	QMetaObject::invokeMethod(
	    QCoreApplication::instance(), [&spec, &result]() { result = showOnGuiThread(spec); },
	    Qt::BlockingQueuedConnection);
	return result;
}

} // namespace

namespace MessageBox {

// Filters kButtons by the flags, so the result follows the table's order whatever order the flags
// were combined in.
QList< QMessageBox::StandardButton > orderedButtons(QMessageBox::StandardButtons buttons) {
	QList< QMessageBox::StandardButton > result;
	for (const ButtonInfo &info : kButtons) {
		if (buttons.testFlag(info.button)) {
			result.append(info.button);
		}
	}
	return result;
}

// ActionButton is not in the table and gets its own name; unknown buttons get an empty name.
QString buttonName(QMessageBox::StandardButton button) {
	if (button == ActionButton) {
		return QStringLiteral("action");
	}
	const ButtonInfo *info = infoOf(button);
	return info ? QString::fromLatin1(info->name) : QString();
}

QString defaultButtonText(QMessageBox::StandardButton button) {
	const ButtonInfo *info = infoOf(button);
	return info ? QString::fromLatin1(info->text) : QString();
}

// An escapeButton that is listed wins; then a lone button; then Cancel, Close, Abort; then No,
// NoToAll; else NoButton. Example: Yes|No|Cancel with no escape button gives Cancel, Yes|No gives
// No, and Ok|Save gives NoButton.
QMessageBox::StandardButton effectiveEscapeButton(const MessageBoxSpec &spec) {
	const QList< QMessageBox::StandardButton > buttons = orderedButtons(spec.buttons);
	if (spec.escapeButton != QMessageBox::NoButton && buttons.contains(spec.escapeButton)) {
		return spec.escapeButton;
	}
	if (buttons.size() == 1) {
		return buttons.first();
	}
	for (QMessageBox::StandardButton button : {QMessageBox::Cancel, QMessageBox::Close, QMessageBox::Abort}) {
		if (buttons.contains(button)) {
			return button;
		}
	}
	for (QMessageBox::StandardButton button : {QMessageBox::No, QMessageBox::NoToAll}) {
		if (buttons.contains(button)) {
			return button;
		}
	}
	return QMessageBox::NoButton;
}

// The scripted path resolves and logs under the hook mutex without showing anything. A real box is
// shown outside the lock, so boxes on other threads are not held up for its whole life, and the
// lock is taken again only to log.
QMessageBox::StandardButton show(const MessageBoxSpec &spec) {
#ifdef DRENOT_DEVELOPMENT_BUILD
	{
		std::lock_guard< std::mutex > lock(hookMutex());
		if (const std::optional< QString > answer = nextScriptedAnswer()) {
			const QMessageBox::StandardButton chosen = resolveAnswer(spec, *answer);
			recordBox(spec, chosen);
			return chosen;
		}
	}
	const QMessageBox::StandardButton chosen = showNow(spec);
	std::lock_guard< std::mutex > lock(hookMutex());
	recordBox(spec, chosen);
	return chosen;
#else
	return showNow(spec);
#endif
}

// Calls reset() on the scripted answers; does nothing outside development builds.
void resetScript() {
#ifdef DRENOT_DEVELOPMENT_BUILD
	scriptedAnswers().reset();
#endif
}

} // namespace MessageBox

// Builds a plain-text spec from the type flags: the low four bits pick the button set, the
// MB_DEFBUTTON bits pick the default, and the next four bits pick the icon.
int MessageBoxW(QWidget *owner, const QString &text, const QString &caption, unsigned int type) {
	MessageBoxSpec spec;
	spec.parent = owner;
	spec.title = caption;
	spec.text = text;
	// Plain text, as the native box shows it.
	spec.textFormat = Qt::PlainText;

	QList< QMessageBox::StandardButton > order;
	// Any button-set value not listed, MB_OK included, gives a lone OK button.
	switch (type & 0xFu) {
	case MB_OKCANCEL:
		order = {QMessageBox::Ok, QMessageBox::Cancel};
		break;
	case MB_ABORTRETRYIGNORE:
		order = {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
		break;
	case MB_YESNOCANCEL:
		order = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
		break;
	case MB_YESNO:
		order = {QMessageBox::Yes, QMessageBox::No};
		break;
	case MB_RETRYCANCEL:
		order = {QMessageBox::Retry, QMessageBox::Cancel};
		break;
	default:
		order = {QMessageBox::Ok};
		break;
	}
	spec.buttons = QMessageBox::NoButton;
	for (QMessageBox::StandardButton button : order) {
		spec.buttons |= button;
	}
	// MB_DEFBUTTON3 is tested first, and an index past the set falls back to the first button.
	// Example: MB_YESNO with MB_DEFBUTTON3 asks for index 2, which does not exist, so Yes becomes
	// the default.
	const int defaultIndex = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
	spec.defaultButton = order.value(defaultIndex, order.first());

	// Icon values not listed give no icon.
	switch (type & 0xF0u) {
	case MB_ICONERROR:
		spec.icon = QMessageBox::Critical;
		break;
	case MB_ICONQUESTION:
		spec.icon = QMessageBox::Question;
		break;
	case MB_ICONWARNING:
		spec.icon = QMessageBox::Warning;
		break;
	case MB_ICONINFORMATION:
		spec.icon = QMessageBox::Information;
		break;
	default:
		spec.icon = QMessageBox::NoIcon;
		break;
	}

	// Any other answer, such as Cancel or NoButton, maps to IDCANCEL.
	switch (MessageBox::show(spec)) {
	case QMessageBox::Ok:
		return IDOK;
	case QMessageBox::Abort:
		return IDABORT;
	case QMessageBox::Retry:
		return IDRETRY;
	case QMessageBox::Ignore:
		return IDIGNORE;
	case QMessageBox::Yes:
		return IDYES;
	case QMessageBox::No:
		return IDNO;
	default:
		return IDCANCEL;
	}
}
