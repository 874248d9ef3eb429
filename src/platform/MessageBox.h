#ifndef DRENOT_PLATFORM_MESSAGEBOX_H_
#define DRENOT_PLATFORM_MESSAGEBOX_H_

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtWidgets/QMessageBox>

class QWidget;

/// Everything one modal message box shows and offers.
struct MessageBoxSpec {
	QMessageBox::Icon icon = QMessageBox::NoIcon;
	QString title;
	QString text;
	QString informativeText;
	/// Applies to the main and the informative text.
	Qt::TextFormat textFormat = Qt::AutoText;
	QMessageBox::StandardButtons buttons = QMessageBox::Ok;
	QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
	/// The button that closing the box (Escape, the window's close button) stands for; NoButton lets
	/// the box choose as Qt does: the only button, else the first rejecting one, else the first "no".
	QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
	/// Labels that replace the standard texts of some buttons (for example Turkish "Evet" for Yes).
	QMap< QMessageBox::StandardButton, QString > buttonTexts;
	/// Owner window; null for a box without owner.
	QWidget *parent = nullptr;
	/// The label of one more button, in the action role, after the standard ones; none when empty.
	/// Choosing it returns MessageBox::ActionButton.
	QString actionButtonText;
};

/// Shows modal message boxes from any thread. A box always fits its screen: a text too large for it
/// scrolls inside the box.
///
/// Development builds can script the answers instead of showing anything, for tests:
/// - DRENOT_TEST_MESSAGEBOX holds the answers, separated by ";", consumed one per box in order.
///   An answer is a button name ("ok", "yes", "no", "cancel", "close", "save", "discard", "abort",
///   "retry", "ignore", "apply", "reset", "help", "open", "saveall", "yestoall", "notoall",
///   "restoredefaults", "action" for the action button), the 0-based index of a button in the
///   box's button order (ascending standard-button value, so Ok before Cancel and Yes before No,
///   the action button last), a button's label (without "&", compared case-insensitively), or
///   "escape" for closing the box. While the variable is set no box is ever shown: once the answers
///   are used up, or for an answer that matches no button, every box is closed ("escape"). A
///   changed value starts again with its first answer.
/// - DRENOT_TEST_MESSAGEBOX_LOG names a file to which every box, scripted or shown, is appended as
///   one line of compact JSON: {"icon", "title", "text", "informativeText",
///   "buttons": [{"name", "text"}...], "defaultButton", "answer"} (names as above, "" for none).
namespace MessageBox {

/// What show returns when the button of MessageBoxSpec::actionButtonText was chosen; its script
/// and log name is "action".
constexpr QMessageBox::StandardButton ActionButton = static_cast< QMessageBox::StandardButton >(0x1);

/// Shows the box (or answers it from the script) and returns the button chosen; for a closed box the
/// escape button, NoButton when the box has none.
QMessageBox::StandardButton show(const MessageBoxSpec &spec);

/// The buttons of a set in the order the box lists them.
QList< QMessageBox::StandardButton > orderedButtons(QMessageBox::StandardButtons buttons);

/// The lower-case name of a standard button as the script uses it ("" for NoButton).
QString buttonName(QMessageBox::StandardButton button);

/// The English label of a standard button.
QString defaultButtonText(QMessageBox::StandardButton button);

/// The button that closing a box with these buttons stands for.
QMessageBox::StandardButton effectiveEscapeButton(const MessageBoxSpec &spec);

/// Forgets how many scripted answers were used, so the script starts again with its first answer.
void resetScript();

} // namespace MessageBox

// The shape of the Windows message-box call, for code that needs no more than it offers.

constexpr unsigned int MB_OK = 0x00000000u;
constexpr unsigned int MB_OKCANCEL = 0x00000001u;
constexpr unsigned int MB_ABORTRETRYIGNORE = 0x00000002u;
constexpr unsigned int MB_YESNOCANCEL = 0x00000003u;
constexpr unsigned int MB_YESNO = 0x00000004u;
constexpr unsigned int MB_RETRYCANCEL = 0x00000005u;
constexpr unsigned int MB_ICONERROR = 0x00000010u;
constexpr unsigned int MB_ICONQUESTION = 0x00000020u;
constexpr unsigned int MB_ICONWARNING = 0x00000030u;
constexpr unsigned int MB_ICONINFORMATION = 0x00000040u;
constexpr unsigned int MB_DEFBUTTON2 = 0x00000100u;
constexpr unsigned int MB_DEFBUTTON3 = 0x00000200u;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

/// Shows a box with the text, the caption and the buttons and icon that `type` selects; returns the ID
/// of the button chosen (IDCANCEL, or IDNO, IDOK for boxes without Cancel, when the box was closed).
int MessageBoxW(QWidget *owner, const QString &text, const QString &caption, unsigned int type);

#endif
