/*
 * Wraps modal dialogs so that development builds can drive them from environment variables in
 * automated tests, while release builds run them unchanged. The scripted answers come from one
 * static reader shared by every caller, so they are consumed in call order across all dialogs.
 */
#include "ui/widgets/ModalDialog.h"

#include "platform/ScriptedAnswers.h"

#include <QtCore/QTimer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QInputDialog>

#include <optional>

// There are three outcomes: nullopt when answers are not scripted, a null QString for cancel (also
// once answers run out), or a non-null string, which may be empty.
std::optional< QString > nextScriptedText() {
#ifdef DRENOT_DEVELOPMENT_BUILD
	// The function-local static is created on the first call and kept for the process, so its
	// position in the answer list persists between dialogs.
	static ScriptedAnswers answers("DRENOT_TEST_INPUT");
	if (!answers.active()) {
		return std::nullopt;
	}
	const std::optional< QString > answer = answers.next();
	if (!answer || *answer == QLatin1String("<cancel>")) {
		return QString();
	}
	// An empty answer becomes a non-null empty string, so callers that test isNull do not mistake
	// it for cancel.
	return answer->isNull() ? QStringLiteral("") : *answer;
#else
	return std::nullopt;
#endif
}

int runModalDialog(QDialog &dialog) {
#ifdef DRENOT_DEVELOPMENT_BUILD
	if (qEnvironmentVariable("DRENOT_TEST_DIALOGS") == QLatin1String("reject")) {
		// The reject is queued rather than called, so it runs once exec() has entered its loop,
		// and exec() then returns Rejected.
		QTimer::singleShot(0, &dialog, &QDialog::reject);
	}
#endif
	return dialog.exec();
}

bool askForText(QWidget *parent, const QString &title, const QString &label, QLineEdit::EchoMode echo, QString &text,
                const QString &okText, const QString &cancelText) {
#ifdef DRENOT_DEVELOPMENT_BUILD
	// A scripted answer bypasses the dialog entirely; on cancel, text is left untouched.
	if (const std::optional< QString > scripted = nextScriptedText()) {
		qDebug("ModalDialog: scripted answer to \"%s\"", qUtf8Printable(title));
		if (scripted->isNull()) {
			return false;
		}
		text = *scripted;
		return true;
	}
#endif
	QInputDialog dialog(parent);
	dialog.setInputMode(QInputDialog::TextInput);
	dialog.setWindowTitle(title);
	dialog.setLabelText(label);
	dialog.setTextEchoMode(echo);
	// The caller's text pre-fills the field and also stays unchanged when the dialog is cancelled.
	dialog.setTextValue(text);
	if (!okText.isEmpty()) {
		dialog.setOkButtonText(okText);
	}
	if (!cancelText.isEmpty()) {
		dialog.setCancelButtonText(cancelText);
	}
	if (dialog.exec() != QDialog::Accepted) {
		return false;
	}
	text = dialog.textValue();
	return true;
}
