/*
 * Runs dialogs modally, with an optional test rejection.
 */
#include "app/ModalDialog.h"

#include <QtCore/QTimer>
#include <QtWidgets/QDialog>

int runModalDialog(QDialog &dialog) {
#ifdef DRENOT_DEVELOPMENT_BUILD
	if (qEnvironmentVariable("DRENOT_TEST_DIALOGS") == QLatin1String("reject")) {
		// With zero delay it fires only once exec() has started its loop.
		QTimer::singleShot(0, &dialog, &QDialog::reject);
	}
#endif
	return dialog.exec();
}
