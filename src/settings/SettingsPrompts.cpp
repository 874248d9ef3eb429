/*
 * Builds and shows the modal boxes of the settings load, each one filled into a MessageBoxSpec and
 * handed to MessageBox::show. The texts of the first two boxes come from promptText, which picks
 * the Turkish literal while the Turkish interface flag is set and otherwise the translated,
 * branded English one. askLoadBackup returns the user's answer, and the two warnings only inform.
 */
#include "settings/SettingsPrompts.h"

#include "branding/Branding.h"
#include "platform/MessageBox.h"

#include <QtCore/QCoreApplication>

namespace {

/// A prompt text: the Turkish literal, or the English one looked up in the translations of
/// context QObject and branded.
QString promptText(const char *english, const QString &turkish) {
	// The flag is read at every call, so a change of interface language applies to the next box
	// shown.
	if (Drenot::turkishInterface.load()) {
		return turkish;
	}
	// The English literal is also the lookup key in context QObject, so rewording it loses its
	// existing translations.
	return Drenot::brand(QCoreApplication::translate("QObject", english));
}

QString title() {
	return promptText("Potentially broken settings", QStringLiteral("Ayarlar bozuk olabilir"));
}

} // namespace

namespace SettingsPrompts {

bool askLoadBackup() {
	// Read once for the button labels; promptText reads the flag again for each text.
	const bool turkish = Drenot::turkishInterface.load();

	MessageBoxSpec spec;
	spec.icon = QMessageBox::Question;
	spec.title = title();
	spec.text = promptText("Load backup settings?", QStringLiteral("Ayarların yedeği yüklensin mi?"));
	spec.informativeText = promptText(
	    "It seems that Palvor did not perform a normal shutdown. If you did not intentionally kill the application, "
	    "this could mean that the used settings caused a crash. Do you want to load the setting's backup instead?",
	    QStringLiteral("Drenot geçen sefer düzgün kapanmamış. Uygulamayı bilerek kapatmadıysan bunun sebebi ayarlar "
	                   "olabilir. Onun yerine ayarların yedeği yüklensin mi?"));
	spec.buttons = QMessageBox::Yes | QMessageBox::No;
	// No is both the default and the escape button, so Enter and Escape both make the function
	// return false.
	spec.defaultButton = QMessageBox::No;
	spec.escapeButton = QMessageBox::No;
	spec.buttonTexts.insert(QMessageBox::Yes, turkish ? QStringLiteral("Evet") : Drenot::brand(QStringLiteral("Yes")));
	spec.buttonTexts.insert(QMessageBox::No, turkish ? QStringLiteral("Hayır") : Drenot::brand(QStringLiteral("No")));

	// Any result other than Yes, including a box closed another way, counts as no.
	return MessageBox::show(spec) == QMessageBox::Yes;
}

void warnBackupAlsoBroken(const QString &settingsPath, const QString &backupPath) {
	MessageBoxSpec spec;
	spec.icon = QMessageBox::Warning;
	spec.title = title();
	spec.text = promptText("The backed-up settings also seem to have been saved without Palvor exiting normally "
	                       "(potentially indicating a crash).",
	                       QStringLiteral("Ayarların yedeği de Drenot düzgün kapanmadan kaydedilmiş (uygulama "
	                                      "çökmüş olabilir)."));
	// Branded before the paths go in, so paths are never altered; escaped, as the text is markup.
	spec.informativeText =
	    promptText("If you experience repeated crashes with these settings, you might have to manually delete the "
	               "settings files at <pre>%1</pre> and <pre>%2</pre> in order to reset all settings to their "
	               "default value.",
	               QStringLiteral("Drenot bu ayarlarla tekrar tekrar çökerse, tüm ayarları sıfırlamak için "
	                              "<pre>%1</pre> ve <pre>%2</pre> dosyalarını elle silmen gerekebilir."))
	        .arg(settingsPath.toHtmlEscaped(), backupPath.toHtmlEscaped());
	// Set explicitly rather than left to detection, so the <pre> tags are always taken as markup.
	spec.textFormat = Qt::RichText;
	spec.buttons = QMessageBox::Ok;

	MessageBox::show(spec);
}

void warnShortcutsLost(int count) {
	MessageBoxSpec spec;
	spec.icon = QMessageBox::Warning;
	// This box has no Turkish text and no branding; title and text only go through translation.
	spec.title = QCoreApplication::translate("QObject", "Shortcuts migration incomplete");
	spec.text =
	    QCoreApplication::translate("QObject", "Unfortunately %1 shortcut(s) could not be migrated.\nYou can register "
	                                           "them again.")
	        .arg(count);
	spec.buttons = QMessageBox::Ok;

	MessageBox::show(spec);
}

} // namespace SettingsPrompts
