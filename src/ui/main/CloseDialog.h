#ifndef DRENOT_UI_MAIN_CLOSEDIALOG_H_
#define DRENOT_UI_MAIN_CLOSEDIALOG_H_

#include <QtCore/QPointer>

/// Rejects and deletes an open dialog and forgets it.
template < typename Dialog > void closeDialog(Dialog *&dialog) {
	if (dialog) {
		dialog->reject();
		delete dialog;
		dialog = nullptr;
	}
}

template < typename Dialog > void closeDialog(QPointer< Dialog > &dialog) {
	if (dialog) {
		dialog->reject();
		delete dialog.data();
	}
	dialog.clear();
}

#endif
