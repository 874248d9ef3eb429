#ifndef DRENOT_PLATFORM_FILEDIALOG_H_
#define DRENOT_PLATFORM_FILEDIALOG_H_

#include <QtCore/QString>

class QWidget;

/// Asks for a file name to save to, starting at `start`; empty when cancelled.
///
/// Development builds can script the answers for tests: DRENOT_TEST_FILE holds them, separated by
/// ";" and consumed one per dialog (of either kind) in order; the answer "<cancel>", or none left,
/// cancels. While the variable is set no dialog is shown.
QString chooseFileToSave(QWidget *parent, const QString &title, const QString &start, const QString &filter);

/// Asks for an existing file to open, starting at `start`; empty when cancelled. Scripted like
/// `chooseFileToSave`.
QString chooseFileToOpen(QWidget *parent, const QString &title, const QString &start, const QString &filter);

#endif
