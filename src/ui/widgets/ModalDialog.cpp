#include "ui/widgets/ModalDialog.h"

#include "platform/ScriptedAnswers.h"

#include <QtCore/QTimer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QInputDialog>

#include <optional>

namespace {

#ifdef DRENOT_DEVELOPMENT_BUILD
/// The next scripted text answer; nothing when answers are not scripted, a null string to cancel.
std::optional< QString > nextScriptedText() {
	static ScriptedAnswers answers("DRENOT_TEST_INPUT");
	if (!answers.active()) {
		return std::nullopt;
	}
	const std::optional< QString > answer = answers.next();
	if (!answer || *answer == QLatin1String("<cancel>")) {
		return QString();
	}
	return answer->isNull() ? QStringLiteral("") : *answer;
}
#endif

} // namespace

int runModalDialog(QDialog &dialog) {
#ifdef DRENOT_DEVELOPMENT_BUILD
	if (qEnvironmentVariable("DRENOT_TEST_DIALOGS") == QLatin1String("reject")) {
		QTimer::singleShot(0, &dialog, &QDialog::reject);
	}
#endif
	return dialog.exec();
}

bool askForText(QWidget *parent, const QString &title, const QString &label, QLineEdit::EchoMode echo, QString &text) {
#ifdef DRENOT_DEVELOPMENT_BUILD
	if (const std::optional< QString > scripted = nextScriptedText()) {
		qDebug("ModalDialog: scripted answer to \"%s\"", qUtf8Printable(title));
		if (scripted->isNull()) {
			return false;
		}
		text = *scripted;
		return true;
	}
#endif
	bool ok = false;
	const QString answer = QInputDialog::getText(parent, title, label, echo, text, &ok);
	if (ok) {
		text = answer;
	}
	return ok;
}
