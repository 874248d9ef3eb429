#ifndef DRENOT_APP_MODALDIALOG_H_
#define DRENOT_APP_MODALDIALOG_H_

class QDialog;

/// Runs a dialog modally and returns its result.
///
/// Development builds honour DRENOT_TEST_DIALOGS=reject for tests: the dialog is then rejected as
/// soon as its event loop runs, as if the user had cancelled it.
int runModalDialog(QDialog &dialog);

#endif
