#ifndef DRENOT_UI_WIDGETS_MODALDIALOG_H_
#define DRENOT_UI_WIDGETS_MODALDIALOG_H_

#include <QtCore/QString>
#include <QtWidgets/QLineEdit>

#include <optional>

class QDialog;
class QWidget;

/// Runs a dialog modally and returns its result.
///
/// Development builds honour DRENOT_TEST_DIALOGS=reject for tests: the dialog is then rejected as
/// soon as its event loop runs, as if the user had cancelled it.
int runModalDialog(QDialog &dialog);

/// Asks for one line of text in a modal dialog pre-filled with text; on confirmation text holds
/// the answer (which may be empty) and the result is true.
///
/// Development builds can script the answers for tests: DRENOT_TEST_INPUT holds them, separated by
/// ";" and consumed one per dialog in order; the answer "<cancel>", or none left, cancels the
/// dialog. While the variable is set no dialog is shown. Non-empty okText and cancelText replace
/// the labels of the two buttons.
bool askForText(QWidget *parent, const QString &title, const QString &label, QLineEdit::EchoMode echo, QString &text,
                const QString &okText = QString(), const QString &cancelText = QString());

/// The next scripted text answer of DRENOT_TEST_INPUT (see askForText) for a dialog that asks for
/// text in a form of its own: nothing when answers are not scripted (always in release builds), a
/// null string for "cancel".
std::optional< QString > nextScriptedText();

#endif
