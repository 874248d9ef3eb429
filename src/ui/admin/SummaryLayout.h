#ifndef DRENOT_UI_ADMIN_SUMMARYLAYOUT_H_
#define DRENOT_UI_ADMIN_SUMMARYLAYOUT_H_

class QDialog;
class QLabel;

/// Lays the dialog out as a plain-text summary line above a Close button, and returns the line.
QLabel *addSummaryLayout(QDialog *dialog);

#endif
