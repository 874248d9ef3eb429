/*
 * Shows a plugin's name, version, authors and description and, on Yes, puts its library into the
 * user's plugin folder. The constructor checks the file, takes a shared object where it lies or
 * unpacks a bundle's library into a private temporary folder, probes it with Plugin::create and
 * derives the destination under getInstallDir. A Yes click runs install, which does nothing when
 * the destination already is the source, asks before replacing an existing file, writes through
 * QSaveFile and then deletes an unpacked library. A failure caught in the click handler is stored
 * and rethrown by exec once the dialog has ended.
 */
#include "plugins/PluginInstaller.h"

#include "platform/MessageBox.h"
#include "platform/ScriptedAnswers.h"
#include "plugins/Plugin.h"
#include "plugins/PluginBundle.h"
#include "plugins/PluginManager.h"
#include "plugins/PluginVersionText.h"
#include "settings/GlobalState.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

QFrame *horizontalLine(QWidget *parent, const char *name) {
	QFrame *line = new QFrame(parent);
	line->setObjectName(QLatin1String(name));
	line->setFrameShape(QFrame::HLine);
	line->setFrameShadow(QFrame::Sunken);
	return line;
}

// The translated text is wrapped in a bold HTML span, so captions are rich text while the value
// labels beside them are not.
QLabel *caption(QWidget *parent, const char *name, const QString &text) {
	QLabel *label = new QLabel(
	    QStringLiteral("<html><head/><body><p><span style=\" font-weight:600;\">%1</span></p></body></html>").arg(text),
	    parent);
	label->setObjectName(QLatin1String(name));
	return label;
}

QLabel *value(QWidget *parent, const char *name) {
	QLabel *label = new QLabel(parent);
	label->setObjectName(QLatin1String(name));
	label->setWordWrap(true);
	// Name, author and description come from the plugin itself, so markup in them is shown
	// literally instead of being rendered.
	label->setTextFormat(Qt::PlainText);
	return label;
}

/// The version as the confirmation shows it: "Unknown" for 0.0.0.
QString shownVersion(palvor_version_t version) {
	// Only 0.0.0 counts as unknown; 0.0.1 or 1.0.0 goes through pluginVersionToString.
	if (version.major == 0 && version.minor == 0 && version.patch == 0) {
		return QStringLiteral("Unknown");
	}
	return pluginVersionToString(version);
}

// The test looks only at the name and ignores case, so "Foo.SO" passes; the constructor uses the
// same test to choose between copying and unpacking.
bool isSharedObjectName(const QString &fileName) {
	return fileName.endsWith(QLatin1String(".so"), Qt::CaseInsensitive);
}

} // namespace

void Ui::PluginInstaller::setupUi(QDialog *dialog) {
	dialog->setObjectName(QStringLiteral("PluginInstaller"));
	dialog->resize(360, 332);
	dialog->setSizeGripEnabled(false);
	dialog->setWindowTitle(QStringLiteral("PluginInstaller"));
	QVBoxLayout *layout = new QVBoxLayout(dialog);

	qlPrompt =
	    new QLabel(QCoreApplication::translate(
	                   "PluginInstaller", "You are about to install the plugin listed below. Do you wish to proceed?"),
	               dialog);
	qlPrompt->setObjectName(QStringLiteral("qlPrompt"));
	qlPrompt->setWordWrap(true);
	layout->addWidget(qlPrompt);
	line = horizontalLine(dialog, "line");
	layout->addWidget(line);

	scrollArea = new QScrollArea(dialog);
	scrollArea->setObjectName(QStringLiteral("scrollArea"));
	scrollArea->setWidgetResizable(true);
	// Created without a parent; setWidget below makes the scroll area its owner.
	qwPluginInfo = new QWidget();
	qwPluginInfo->setObjectName(QStringLiteral("qwPluginInfo"));
	QFormLayout *form = new QFormLayout(qwPluginInfo);
	qlName_label = caption(qwPluginInfo, "qlName_label", QCoreApplication::translate("PluginInstaller", "Name:"));
	qlName = value(qwPluginInfo, "qlName");
	qlVersion_label =
	    caption(qwPluginInfo, "qlVersion_label", QCoreApplication::translate("PluginInstaller", "Version:"));
	qlVersion = value(qwPluginInfo, "qlVersion");
	qlAuthor_label =
	    caption(qwPluginInfo, "qlAuthor_label", QCoreApplication::translate("PluginInstaller", "Author(s):"));
	qlAuthor = value(qwPluginInfo, "qlAuthor");
	qlDescription_label =
	    caption(qwPluginInfo, "qlDescription_label", QCoreApplication::translate("PluginInstaller", "Description:"));
	qlDescription = value(qwPluginInfo, "qlDescription");
	qlDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	form->addRow(qlName_label, qlName);
	form->addRow(qlVersion_label, qlVersion);
	form->addRow(qlAuthor_label, qlAuthor);
	form->addRow(qlDescription_label, qlDescription);
	scrollArea->setWidget(qwPluginInfo);
	layout->addWidget(scrollArea);
	line_2 = horizontalLine(dialog, "line_2");
	layout->addWidget(line_2);

	QFrame *buttonFrame = new QFrame(dialog);
	buttonFrame->setObjectName(QStringLiteral("frame"));
	QHBoxLayout *buttons = new QHBoxLayout(buttonFrame);
	qpbNo = new QPushButton(QCoreApplication::translate("PluginInstaller", "&No"), buttonFrame);
	qpbNo->setObjectName(QStringLiteral("qpbNo"));
	qpbNo->setMinimumSize(80, 30);
	qpbYes = new QPushButton(QCoreApplication::translate("PluginInstaller", "&Yes"), buttonFrame);
	qpbYes->setObjectName(QStringLiteral("qpbYes"));
	qpbYes->setMinimumSize(80, 30);
	buttons->addWidget(qpbNo);
	buttons->addStretch(1);
	buttons->addWidget(qpbYes);
	layout->addWidget(buttonFrame);
}

// Stored without a dot because it is compared with QFileInfo::suffix, which returns the text after
// the last dot, e.g. "palvor_plugin" for "x.palvor_plugin".
const QString PluginInstaller::pluginBundleSuffix = QStringLiteral("palvor_plugin");

PluginInstaller::PluginInstaller(const QFileInfo &file, QWidget *parent) : QDialog(parent), pluginArchive(file) {
	setupUi(this);
	setWindowIcon(QIcon(QStringLiteral("skin:palvor.svg")));
	connect(qpbYes, &QPushButton::clicked, this, &PluginInstaller::on_qpbYesClicked);
	connect(qpbNo, &QPushButton::clicked, this, &PluginInstaller::on_qpbNoClicked);

	// Rejects missing files, folders and names that are neither a bundle nor a shared object,
	// before anything is unpacked or loaded.
	if (!canBePluginFile(pluginArchive)) {
		throw PluginInstallException(tr("The file \"%1\" is not a valid plugin file!").arg(pluginArchive.fileName()));
	}
	// A plain library is copied later and the user's file stays; a bundle's library is unpacked
	// here and removed after a successful install.
	if (isSharedObjectName(pluginArchive.fileName())) {
		pluginSource = pluginArchive;
		copyPlugin = true;
	} else {
		// A private folder: nobody else can place or swap the file that is then loaded.
		m_unpackFolder = std::make_unique< QTemporaryDir >();
		if (!m_unpackFolder->isValid()) {
			throw PluginInstallException(tr("Unable to create a temporary folder for the plugin bundle"));
		}
		// A bad bundle throws PluginInstallException from extractLibrary, which leaves the
		// constructor unchanged.
		pluginSource =
		    QFileInfo(PluginBundle::extractLibrary(pluginArchive.absoluteFilePath(), m_unpackFolder->path()));
	}

	// Every std::exception from probing becomes one translated message naming only the file name.
	try {
		plugin = Plugin::create(pluginSource.absoluteFilePath());
	} catch (const std::exception &) {
		throw PluginInstallException(
		    tr("Unable to load plugin \"%1\" - check the plugin interface!").arg(pluginSource.fileName()));
	}
	// Only the file name is kept, so "/tmp/a/foo.so" installs as "<install dir>/foo.so", and
	// another plugin with the same file name takes the replacement path.
	pluginDestination = QFileInfo(QStringLiteral("%1/%2").arg(getInstallDir(), pluginSource.fileName()));

	qlName->setText(plugin->getName());
	qlVersion->setText(
	    QStringLiteral("%1 (API %2)").arg(shownVersion(plugin->getVersion()), shownVersion(plugin->getAPIVersion())));
	qlAuthor->setText(plugin->getAuthor());
	qlDescription->setText(plugin->getDescription());
}

PluginInstaller::~PluginInstaller() = default;

bool PluginInstaller::canBePluginFile(const QFileInfo &file) {
	if (!file.exists() || !file.isFile()) {
		return false;
	}
	if (file.suffix().compare(pluginBundleSuffix, Qt::CaseInsensitive) == 0) {
		return true;
	}
	return isSharedObjectName(file.fileName());
}

QString PluginInstaller::getInstallDir() {
	return g_globalState->basePath.absolutePath() + QStringLiteral("/Plugins");
}

bool PluginInstaller::install() {
	if (!plugin) {
		throw PluginInstallException(QStringLiteral("[INTERNAL ERROR]: Trying to install an invalid plugin"));
	}
	// Canonical paths resolve links; exists() comes first because canonicalFilePath of a missing
	// file is empty. Choosing a file that already sits in the plugin folder therefore returns
	// false.
	if (pluginDestination.exists() &&
	    pluginSource.canonicalFilePath() == QFileInfo(pluginDestination.absoluteFilePath()).canonicalFilePath()) {
		return false;
	}
	// On Yes, confirmReplacement has already passed the installed plugin's id to the manager's
	// removePlugin before the file is overwritten.
	if (pluginDestination.exists() && !confirmReplacement()) {
		return false;
	}
	// The result is not checked; a folder that cannot be made shows up as a failed open in
	// replaceDestination.
	QDir().mkpath(getInstallDir());
	if (!replaceDestination()) {
		if (copyPlugin) {
			throw PluginInstallException(
			    tr("Unable to copy plugin library from \"%1\" to \"%2\"")
			        .arg(pluginSource.absoluteFilePath(), pluginDestination.absoluteFilePath()));
		}
		throw PluginInstallException(
		    tr("Unable to move plugin library to \"%1\"").arg(pluginDestination.absoluteFilePath()));
	}
	// The unpacked copy is deleted only after the write succeeded.
	if (!copyPlugin) {
		QFile::remove(pluginSource.absoluteFilePath());
	}
	return true;
}

bool PluginInstaller::confirmReplacement() {
	std::shared_ptr< Plugin > installed;
	// The manager may be null; then no installed plugin is found and the generic question about
	// the file is asked. The match is by exact absolute path string.
	if (PluginManager *manager = g_globalState->pluginManager) {
		for (const std::shared_ptr< Plugin > &candidate : manager->getPlugins()) {
			if (candidate->getFilePath() == pluginDestination.absoluteFilePath()) {
				installed = candidate;
				break;
			}
		}
	}
	MessageBoxSpec question;
	question.icon = QMessageBox::Question;
	question.parent = this;
	question.buttons = QMessageBox::Yes | QMessageBox::No;
	question.escapeButton = QMessageBox::No;
	question.title = tr("Overwrite plugin?");
	question.textFormat = Qt::PlainText;
	if (installed) {
		question.text = tr("The new plugin \"%1\" (%2) is about to overwrite the already installed plugin \"%3\" (%4). "
		                   "Do you wish to proceed?")
		                    .arg(plugin->getName(), pluginVersionToString(plugin->getVersion()), installed->getName(),
		                         pluginVersionToString(installed->getVersion()));
	} else {
		// A file that no plugin of this run owns is not replaced unasked either.
		question.text = tr("The new plugin \"%1\" (%2) is about to overwrite the file \"%3\". Do you wish to proceed?")
		                    .arg(plugin->getName(), pluginVersionToString(plugin->getVersion()),
		                         pluginDestination.absoluteFilePath());
	}
	// Escape maps to No, and any answer other than Yes declines.
	if (MessageBox::show(question) != QMessageBox::Yes) {
		return false;
	}
	if (installed) {
		g_globalState->pluginManager->removePlugin(installed->getID());
	}
	return true;
}

bool PluginInstaller::replaceDestination() const {
	QFile source(pluginSource.absoluteFilePath());
	if (!source.open(QIODevice::ReadOnly)) {
		return false;
	}
	// The old library stays in place until the new one is complete.
	QSaveFile target(pluginDestination.absoluteFilePath());
	if (!target.open(QIODevice::WriteOnly)) {
		return false;
	}
	// read returns -1 on error and 0 at the end, so the loop ends on either; a short write also
	// aborts.
	char buffer[8192];
	for (;;) {
		const qint64 count = source.read(buffer, sizeof(buffer));
		if (count < 0) {
			target.cancelWriting();
			return false;
		}
		if (count == 0) {
			break;
		}
		if (target.write(buffer, count) != count) {
			target.cancelWriting();
			return false;
		}
	}
	// commit replaces the destination with the finished temporary file; cancelWriting above
	// discards it and leaves the old library untouched.
	return target.commit();
}

int PluginInstaller::exec() {
#ifdef DRENOT_DEVELOPMENT_BUILD
	// Static, so the answers are consumed across every installer in the process, one per exec; a
	// missing answer or anything but "yes" clicks No.
	static ScriptedAnswers answers("DRENOT_TEST_PLUGIN_INSTALLER");
	if (answers.active()) {
		const std::optional< QString > answer = answers.next();
		QPushButton *button = answer && answer->trimmed() == QLatin1String("yes") ? qpbYes : qpbNo;
		// Queued with a zero timer so the click happens once QDialog::exec's event loop runs.
		QTimer::singleShot(0, button, &QPushButton::click);
	}
#endif
	const int result = QDialog::exec();
	// The failure is copied and reset before throwing, so a later exec does not throw it again;
	// throwing here keeps it out of Qt's event handling.
	if (m_installFailure) {
		const PluginInstallException failure = *m_installFailure;
		m_installFailure.reset();
		throw failure;
	}
	return result;
}

void PluginInstaller::on_qpbYesClicked() {
	try {
		// Only a completed install accepts; a false result or a stored failure falls through to
		// close, which ends exec as rejected.
		if (install()) {
			accept();
			return;
		}
	} catch (const PluginInstallException &failure) {
		m_installFailure = failure;
	}
	close();
}

void PluginInstaller::on_qpbNoClicked() {
	close();
}

#include "moc_PluginInstaller.cpp"
