/*
 * Routes both file dialogs through one shared queue of scripted answers in development builds, and
 * otherwise shows the Qt file dialogs.
 */
#include "platform/FileDialog.h"

#include "platform/ScriptedAnswers.h"

#include <QtWidgets/QFileDialog>

#include <optional>

namespace {

#ifdef DRENOT_DEVELOPMENT_BUILD
/// The next scripted file name; nothing when answers are not scripted, an empty name to cancel.
std::optional< QString > nextScriptedFile() {
	// Static, so both dialog kinds consume the same queue in order.
	static ScriptedAnswers answers("DRENOT_TEST_FILE");
	if (!answers.active()) {
		return std::nullopt;
	}
	const std::optional< QString > answer = answers.next();
	// Running out of answers, or "<cancel>", yields an empty name, which is returned as a
	// cancelled dialog without showing a real one.
	if (!answer || *answer == QLatin1String("<cancel>")) {
		return QString();
	}
	return *answer;
}
#endif

} // namespace

QString chooseFileToSave(QWidget *parent, const QString &title, const QString &start, const QString &filter) {
#ifdef DRENOT_DEVELOPMENT_BUILD
	if (const std::optional< QString > scripted = nextScriptedFile()) {
		return *scripted;
	}
#endif
	return QFileDialog::getSaveFileName(parent, title, start, filter);
}

QString chooseFileToOpen(QWidget *parent, const QString &title, const QString &start, const QString &filter) {
#ifdef DRENOT_DEVELOPMENT_BUILD
	if (const std::optional< QString > scripted = nextScriptedFile()) {
		return *scripted;
	}
#endif
	return QFileDialog::getOpenFileName(parent, title, start, filter);
}
