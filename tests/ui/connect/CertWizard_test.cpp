/*
 * Drives the certificate wizard through simulated clicks and keystrokes against a fresh
 * GlobalState per test, checking which pages each Welcome choice visits, what identity ends up in
 * settings.certificate, and what an export writes. SetUpTestSuite builds every PKCS#12 fixture
 * once with OpensslTool, and all tests share it through s_tool. A test sets stored() first, then
 * calls open() before any helper that touches wizard. walk() or advance() then move page by page
 * until the window closes. The currentIdChanged connection records page ids, which are compared
 * with expected sequences, and some tests change files between the page check and the commit.
 */
#include "identity/Identity.h"
#include "settings/GlobalState.h"
#include "ui/connect/CertView.h"
#include "ui/connect/CertWizard.h"
#include "ui/widgets/CompletablePage.h"

#include "OpensslTool.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include <sys/stat.h>

namespace {

// Returns the certificates subfolder of the screenshot directory, taken from
// DRENOT_TEST_OUTPUT_DIR when that variable is non-empty, else from the build-time default; mkpath
// creates it first so the following cd succeeds.
QDir screenshotFolder() {
	const QByteArray configured = qgetenv("DRENOT_TEST_OUTPUT_DIR");
	QDir folder(configured.isEmpty() ? QStringLiteral(DRENOT_TEST_OUTPUT_DEFAULT) : QString::fromLocal8Bit(configured));
	folder.mkpath(QStringLiteral("certificates"));
	folder.cd(QStringLiteral("certificates"));
	return folder;
}

/// The wizard shown on the screen with a live settings record, worked through its buttons and
/// fields as a user does.
class CertWizardTest : public ::testing::Test {
protected:
	// Builds a root, inter, leaf chain once for the whole suite. chain.pem joins inter and root,
	// so chain.p12 carries three certificates, the chain length the tests expect. The other files
	// vary the password or encryption of the same leaf, except ec.p12, which holds its own
	// self-signed EC identity.
	static void SetUpTestSuite() {
		// Resolves skin: paths to the Default theme in the source tree, which the welcome page's
		// radio icons are checked against.
		QDir::setSearchPaths(QStringLiteral("skin"), {QStringLiteral(DRENOT_SOURCE_DIR "/src/product/themes/Default")});
		s_tool = new OpensslTool;
		// The critical CA:TRUE constraint marks root as an authority that can sign inter.
		s_tool->makeSelfSigned("root", "-addext basicConstraints=critical,CA:TRUE");
		s_tool->makeSignedBy("inter", "root");
		s_tool->makeSignedBy("leaf", "inter");
		s_tool->write("chain.pem", s_tool->read("inter.crt") + s_tool->read("root.crt"));
		// An empty export password: plain.p12 opens without one, unlike password.p12 with its
		// password.
		s_tool->must(
		    {"pkcs12", "-export", "-inkey", "leaf.key", "-in", "leaf.crt", "-passout", "pass:", "-out", "plain.p12"});
		s_tool->must({"pkcs12", "-export", "-inkey", "leaf.key", "-in", "leaf.crt", "-passout", "pass:geheim", "-out",
		              "password.p12"});
		s_tool->must({"pkcs12", "-export", "-inkey", "leaf.key", "-in", "leaf.crt", "-certfile", "chain.pem",
		              "-passout", "pass:", "-out", "chain.p12"});
		// Old-style files: RC2 certificates with a 3DES key, and 3DES throughout.
		s_tool->must({"pkcs12", "-export", "-legacy", "-inkey", "leaf.key", "-in", "leaf.crt", "-passout", "pass:alt",
		              "-out", "legacy.p12"});
		s_tool->must({"pkcs12", "-export", "-keypbe", "PBE-SHA1-3DES", "-certpbe", "PBE-SHA1-3DES", "-inkey",
		              "leaf.key", "-in", "leaf.crt", "-passout", "pass:alt", "-out", "3des.p12"});
		s_tool->must({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
		              "ec.key", "-out", "ec.crt", "-subj", "/CN=ec", "-days", "30"});
		s_tool->must({"pkcs12", "-export", "-inkey", "ec.key", "-in", "ec.crt", "-passout", "pass:", "-out", "ec.p12"});
		makeMismatchedFile();
	}
	static void TearDownTestSuite() {
		delete s_tool;
		s_tool = nullptr;
	}

	/// A well-formed, unencrypted PKCS#12 file whose key bag holds another key than the one of its
	/// certificate: the key of a second identity of the same encoded length is put in its place.
	static void makeMismatchedFile() {
		const OpensslTool &tool = *s_tool;
		// With no key or certificate encryption and no MAC, the key sits in the file as plain
		// PKCS#8 DER, so the byte search below can find it and swapping it breaks no checksum.
		tool.must({"pkcs12", "-export", "-inkey", "leaf.key", "-in", "leaf.crt", "-passout", "pass:", "-keypbe", "NONE",
		           "-certpbe", "NONE", "-nomac", "-out", "open.p12"});
		tool.must({"pkcs8", "-topk8", "-nocrypt", "-in", "leaf.key", "-outform", "DER", "-out", "leaf.p8"});
		const QByteArray leafKey = tool.read("leaf.p8");
		QByteArray otherKey;
		// The DER encoding of a fresh RSA key can differ in length from the leaf key's, so keys
		// are drawn until one matches, for at most 50 tries; equal length keeps every enclosing
		// ASN.1 length in the file valid.
		for (int attempt = 0; attempt < 50 && otherKey.size() != leafKey.size(); ++attempt) {
			tool.must({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", "other.key"});
			tool.must({"pkcs8", "-topk8", "-nocrypt", "-in", "other.key", "-outform", "DER", "-out", "other.p8"});
			otherKey = tool.read("other.p8");
		}
		QByteArray blob = tool.read("open.p12");
		const int at = blob.indexOf(leafKey);
		ASSERT_GE(at, 0);
		// If all 50 keys had another length, the assertion fails here and mismatch.p12 is never
		// written.
		ASSERT_EQ(otherKey.size(), leafKey.size());
		blob.replace(at, leafKey.size(), otherKey);
		tool.write("mismatch.p12", blob);
	}

	// Each test gets its own GlobalState, published through g_globalState, whose
	// settings.certificate the wizard starts from and writes to.
	void SetUp() override {
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
	}
	// The wizard is destroyed before the global pointer is cleared and the state freed, so it
	// never outlives the state it uses.
	void TearDown() override {
		wizard.reset();
		g_globalState = nullptr;
		state.reset();
	}

	// The wizard shows whatever stored() holds at this moment. The connection appends every page
	// the wizard reaches to pages, including the first one, which is why every expected sequence
	// starts with 0.
	void open() {
		wizard = std::make_unique< CertWizard >();
		QObject::connect(wizard.get(), &QWizard::currentIdChanged, [this](int id) { pages << id; });
		wizard->show();
		ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
		// Lets pending show and layout events finish before the test interacts with the pages.
		QCoreApplication::processEvents();
	}

	// Finds a descendant of the wizard by object name; a missing one is a non-fatal failure naming
	// it, and nullptr comes back.
	template < typename T = QWidget > T *child(const char *name) {
		T *widget = wizard->findChild< T * >(QLatin1String(name));
		EXPECT_NE(widget, nullptr) << name;
		return widget;
	}

	// A button counts only when visible, since QWizard keeps button objects that the current page
	// does not show.
	QAbstractButton *shownButton(QWizard::WizardButton which) {
		QAbstractButton *button = wizard->button(which);
		return button && button->isVisible() ? button : nullptr;
	}

	/// Presses the button that moves on: Finish, Commit or Next, whichever the page shows.
	void advance() {
		// Finish is tried first, then Commit, then Next; the first visible one is clicked. A
		// disabled one is a fatal failure rather than a silent no-op, so walk stops on a page that
		// refuses to complete.
		for (QWizard::WizardButton which : {QWizard::FinishButton, QWizard::CommitButton, QWizard::NextButton}) {
			if (QAbstractButton *button = shownButton(which)) {
				ASSERT_TRUE(button->isEnabled()) << "page " << wizard->currentId() << " cannot go on";
				QTest::mouseClick(button, Qt::LeftButton);
				QCoreApplication::processEvents();
				return;
			}
		}
		FAIL() << "no button moves on from page " << wizard->currentId();
	}

	// Uses the same button order as advance but does not click; it returns whether that button is
	// enabled, and false when none is visible.
	bool canAdvance() {
		for (QWizard::WizardButton which : {QWizard::FinishButton, QWizard::CommitButton, QWizard::NextButton}) {
			if (QAbstractButton *button = shownButton(which)) {
				return button->isEnabled();
			}
		}
		return false;
	}

	void typeInto(const char *field, const QString &text) {
		QLineEdit *edit = child< QLineEdit >(field);
		ASSERT_TRUE(edit);
		edit->setFocus();
		// Ctrl+A and Backspace clear earlier text first, so the field ends up holding exactly
		// text, empty included, and sees the key events a user would send.
		QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
		QTest::keyClick(edit, Qt::Key_Backspace);
		QTest::keyClicks(edit, text);
	}

	void choose(const char *radio) {
		QRadioButton *button = child< QRadioButton >(radio);
		ASSERT_TRUE(button);
		ASSERT_TRUE(button->isEnabled()) << radio;
		// The click lands 8 pixels from the left edge, halfway down, near the indicator at the
		// start of the button rather than its middle.
		QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
		ASSERT_TRUE(button->isChecked()) << radio;
	}

	/// Works every page the wizard shows with the given choice until it closes; onPage sees each
	/// page before it is left.
	void walk(const char *choice, const std::function< void(int) > &onPage = {}) {
		// The 10-step cap ends a wizard that would otherwise never close. Each step fills the
		// page's required fields, lets onPage see the page, then advances.
		for (int step = 0; step < 10 && wizard->isVisible(); ++step) {
			const int id = wizard->currentId();
			switch (id) {
			case CertWizard::Welcome:
				// A null choice keeps whatever radio the welcome page checks by default, which the
				// automatic case relies on.
				if (choice) {
					choose(choice);
				}
				break;
			case CertWizard::New:
				typeInto("qleName", QStringLiteral("Alice Example"));
				typeInto("qleEmail", QStringLiteral("alice@example.org"));
				break;
			case CertWizard::Import:
				typeInto("qleImportFile", QDir::toNativeSeparators(tool.path("chain.p12")));
				break;
			case CertWizard::Export:
				typeInto("qleExportFile", exportPath());
				break;
			default:
				break;
			}
			if (onPage) {
				onPage(id);
			}
			advance();
			// advance reports a missing or disabled button as fatal; stopping here avoids clicking
			// on in a broken state.
			if (::testing::Test::HasFatalFailure()) {
				return;
			}
		}
		// Ten steps cover every path here, so a wizard still shown means some page never led to a
		// closing button.
		EXPECT_FALSE(wizard->isVisible());
	}

	// Every export in these tests targets exported.p12 in the tool's folder.
	QString exportPath() const { return tool.path(QStringLiteral("exported.p12")); }

	/// The certificate openssl reads from an exported file, as PEM.
	QSslCertificate readBackWithOpenssl() const {
		// Reads the file with an empty password and only the client certificate; the output is cut
		// at the first PEM header because openssl prints bag attributes before it.
		const QByteArray pem = tool.must({"pkcs12", "-in", exportPath(), "-passin", "pass:", "-nokeys", "-clcerts"});
		return QSslCertificate(pem.mid(pem.indexOf("-----BEGIN")), QSsl::Pem);
	}

	// Returned by reference so tests can plant an identity or clear it before open().
	Settings::KeyPair &stored() { return state->settings.certificate; }

	static OpensslTool *s_tool;
	// Bound in each fixture to the suite's shared tool; valid only between SetUpTestSuite and
	// TearDownTestSuite.
	const OpensslTool &tool = *s_tool;
	std::unique_ptr< GlobalState > state;
	std::unique_ptr< CertWizard > wizard;
	QList< int > pages;
};

OpensslTool *CertWizardTest::s_tool = nullptr;

TEST_F(CertWizardTest, EveryChoiceTakesItsPagesAndLeavesItsIdentity) {
	enum Outcome { Generated, Created, Imported, Unchanged };
	// Each case gives whether an identity exists before opening, the welcome radio to pick (null
	// for the default), the page ids expected in order, what the stored identity must become, and
	// whether an export file must be written. Page 4 appears only when an existing identity is
	// replaced.
	const struct {
		const char *label;
		bool identity;
		const char *choice;
		QList< int > pages;
		Outcome outcome;
		bool exports;
	} cases[] = {
	    {"automatic", false, nullptr, {0, 5}, Generated, false},
	    {"create", false, "qrbCreate", {0, 1, 3, 5}, Created, true},
	    {"create_replacing", true, "qrbCreate", {0, 1, 4, 3, 5}, Created, true},
	    {"import", false, "qrbImport", {0, 2, 5}, Imported, false},
	    {"import_replacing", true, "qrbImport", {0, 2, 4, 5}, Imported, false},
	    {"export", true, "qrbExport", {0, 3}, Unchanged, true},
	};
	// before is the identity planted for the replacing and export cases; fromFile is what
	// importing chain.p12 must yield: the leaf plus its two chain certificates.
	const Settings::KeyPair before = Identity::generate(QStringLiteral("Before"));
	const Settings::KeyPair fromFile = Identity::importPkcs12(tool.read("chain.p12"));
	ASSERT_EQ(fromFile.certificates.size(), 3);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		// The target is recreated with fixed content so cases that must not export can prove the
		// file was left alone.
		QFile::remove(exportPath());
		// A file already at the export target is replaced whole.
		tool.write("exported.p12", "old content");
		stored() = c.identity ? before : Settings::KeyPair();
		pages.clear();
		open();
		// Quick setup is offered only without an identity and export only with one; the welcome
		// page shows the current identity only when there is one.
		EXPECT_EQ(child< QRadioButton >("qrbQuick")->isEnabled(), !c.identity);
		EXPECT_EQ(child< QRadioButton >("qrbExport")->isEnabled(), c.identity);
		EXPECT_EQ(child< CertView >("cvWelcome")->isVisible(), c.identity);
		walk(c.choice);
		EXPECT_EQ(pages, c.pages);

		// Every path, including plain export, must leave a valid identity in the settings.
		ASSERT_TRUE(Identity::validate(stored()));
		switch (c.outcome) {
		case Generated:
			// The default path replaces nothing planted, so the generated identity must differ
			// from before and carry the wizard's fixed common name.
			EXPECT_NE(stored(), before);
			EXPECT_EQ(stored().certificates.first().subjectInfo(QSslCertificate::CommonName),
			          QStringList{"Drenot User"});
			break;
		case Created:
			EXPECT_EQ(stored().certificates.first().subjectInfo(QSslCertificate::CommonName),
			          QStringList{"Alice Example"});
			EXPECT_EQ(stored().certificates.first().subjectAlternativeNames().values(QSsl::EmailEntry),
			          QStringList{"alice@example.org"});
			break;
		case Imported:
			EXPECT_EQ(stored(), fromFile);
			break;
		case Unchanged:
			EXPECT_EQ(stored(), before);
			break;
		}
		if (c.exports) {
			// The written file must read back under an empty password with the stored leaf, and be
			// readable and writable by its owner alone: 0600.
			EXPECT_EQ(readBackWithOpenssl(), stored().certificates.first());
			struct stat info {};
			ASSERT_EQ(::stat(QFile::encodeName(exportPath()).constData(), &info), 0);
			EXPECT_EQ(info.st_mode & 0777, mode_t(0600));
		} else {
			EXPECT_EQ(tool.read("exported.p12"), QByteArray("old content"));
		}
		// state is kept across cases, which is why stored() is assigned again at the top of each.
		wizard.reset();
	}
}

TEST_F(CertWizardTest, TheCreatePathCannotGoOnWithoutASuccessfulExport) {
	open();
	choose("qrbCreate");
	advance();
	// An empty email is accepted, so the New page moves on to Export.
	typeInto("qleEmail", QString());
	advance();
	ASSERT_EQ(wizard->currentId(), int(CertWizard::Export));
	// Next stays disabled until a name is given and that file can be created.
	EXPECT_FALSE(canAdvance()) << "no file named yet";
	typeInto("qleExportFile", tool.path(QStringLiteral("missing-folder/identity.p12")));
	EXPECT_FALSE(canAdvance()) << "the file cannot be created";
	// The failed check creates no folder on the way.
	EXPECT_FALSE(QFileInfo::exists(tool.path(QStringLiteral("missing-folder"))));
	const QString probe = tool.path(QStringLiteral("probe.p12"));
	typeInto("qleExportFile", probe);
	EXPECT_TRUE(canAdvance());
	// The check writes the named file to test it and deletes it again; only the commit writes it
	// for good.
	EXPECT_FALSE(QFileInfo::exists(probe)) << "the name is tried and removed again";
	advance();
	ASSERT_EQ(wizard->currentId(), int(CertWizard::Finish));
	// Back is absent or disabled on Finish because the export page commits.
	EXPECT_FALSE(shownButton(QWizard::BackButton) && shownButton(QWizard::BackButton)->isEnabled())
	    << "the export page is a commit page";
	// The committed file must import as a valid identity.
	EXPECT_TRUE(Identity::validate(Identity::importPkcs12(tool.read("probe.p12"))));
}

TEST_F(CertWizardTest, TheSaveDialogGivesANameWithoutSuffixTheP12One) {
	const struct {
		const char *typed;
		const char *expected;
	} cases[] = {{"backup", "backup.p12"}, {"backup.pfx", "backup.pfx"}, {"backup.old", "backup.old"}};
	stored() = Identity::generate();
	open();
	choose("qrbExport");
	advance();
	ASSERT_EQ(wizard->currentId(), int(CertWizard::Export));
	for (const auto &c : cases) {
		SCOPED_TRACE(c.typed);
		bool answered = false;
		// The file dialog runs modally inside the click below, so its answer is scheduled
		// beforehand on a timer that fires within the dialog's own event loop.
		QTimer::singleShot(300, [&] {
			auto *dialog = qobject_cast< QFileDialog * >(QApplication::activeModalWidget());
			ASSERT_TRUE(dialog);
			EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select file to export certificate to"));
			// fileNameEdit is the name QFileDialog gives its file-name field in its widget-based
			// form; typing a full path and Return accepts it.
			QLineEdit *name = dialog->findChild< QLineEdit * >(QStringLiteral("fileNameEdit"));
			ASSERT_TRUE(name);
			QTest::keyClicks(name, tool.path(QLatin1String(c.typed)));
			QTest::keyClick(name, Qt::Key_Return);
			answered = true;
		});
		QTest::mouseClick(child< QAbstractButton >("qpbExportFile"), Qt::LeftButton);
		// answered proves the timer ran and filled the dialog before the click returned.
		EXPECT_TRUE(answered);
		EXPECT_EQ(child< QLineEdit >("qleExportFile")->text(),
		          QDir::toNativeSeparators(tool.path(QLatin1String(c.expected))));
		EXPECT_TRUE(canAdvance());
	}
}

TEST_F(CertWizardTest, AFileThatChangesAfterItWasCheckedKeepsThePageWithAMessage) {
	const QString folder = tool.path(QStringLiteral("vanishing"));
	const QString file = folder + QStringLiteral("/identity.p12");
	// Export: the folder goes away between the check of the name and the commit.
	ASSERT_TRUE(QDir().mkpath(folder));
	stored() = Identity::generate();
	open();
	choose("qrbExport");
	advance();
	typeInto("qleExportFile", file);
	// The name passes the check while its folder still exists.
	ASSERT_TRUE(canAdvance());
	ASSERT_TRUE(QDir(folder).removeRecursively());
	advance();
	// The commit fails, the wizard stays on Export, and the reason shows as a tooltip.
	EXPECT_EQ(wizard->currentId(), int(CertWizard::Export));
	EXPECT_EQ(QToolTip::text(), QStringLiteral("The file could not be opened for writing. Please use another file."));
	wizard.reset();

	// Import: the file that imported while typed is gone, emptied or spoiled when Next is pressed.
	const struct {
		const char *label;
		std::function< void() > change;
		const char *message;
	} cases[] = {
	    {"removed", [&] { QFile::remove(file); }, "The file could not be opened for reading. Please use another file."},
	    {"emptied", [&] { QFile(file).resize(0); }, "The file is empty or could not be read. Please use another file."},
	    {"spoiled", [&] { QFile(file).resize(100); },
	     "The file did not contain a valid certificate and key. Please use another file."},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		ASSERT_TRUE(QDir().mkpath(folder));
		QFile::remove(file);
		// A fresh copy per case, since each change step destroys the previous one.
		ASSERT_TRUE(QFile::copy(tool.path("plain.p12"), file));
		stored() = Settings::KeyPair();
		open();
		choose("qrbImport");
		advance();
		typeInto("qleImportFile", file);
		// The file imported while typed, which enabled Next; only then is it changed.
		ASSERT_TRUE(canAdvance());
		c.change();
		advance();
		EXPECT_EQ(wizard->currentId(), int(CertWizard::Import));
		EXPECT_EQ(QToolTip::text(), QLatin1String(c.message));
		// A failed commit stores no identity.
		EXPECT_FALSE(Identity::validate(stored()));
		wizard.reset();
	}
}

TEST_F(CertWizardTest, TheNewPageChecksTheEmailUntilItChanges) {
	const char *const unusable = "Unable to use this email.<br />An email address may not contain commas or line "
	                             "breaks.";
	const char *const invalid = "Unable to validate email.<br />Enter a valid (or blank) email to continue.";
	const struct {
		const char *email; // one with a line break is pasted, as only a paste brings one into the field
		const char *error; // empty: accepted
	} cases[] = {
	    {"no-at-sign", invalid},
	    {"@example.org", invalid},
	    {"a@b,DNS:evil.example", unusable},
	    {"a@b\rDNS:evil.example", unusable},
	    {"a@b\r\nDNS:evil.example", invalid},
	    {"a@b\nDNS:evil.example", invalid},
	    {"a@b\n", unusable},
	    {"a@b", ""},
	    {"", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.email);
		stored() = Settings::KeyPair();
		open();
		choose("qrbCreate");
		advance();
		const QString email = QString::fromLatin1(c.email);
		if (email.contains(QLatin1Char('\r')) || email.contains(QLatin1Char('\n'))) {
			typeInto("qleEmail", QString());
			QGuiApplication::clipboard()->setText(email);
			QTest::keyClick(child< QLineEdit >("qleEmail"), Qt::Key_V, Qt::ControlModifier);
			// Confirms the field really holds the line break; otherwise the case would test a
			// different string.
			ASSERT_EQ(child< QLineEdit >("qleEmail")->text(), email) << "the paste keeps the line break";
		} else {
			typeInto("qleEmail", email);
		}
		advance();
		// An empty error string means the email is accepted.
		if (*c.error) {
			EXPECT_EQ(wizard->currentId(), int(CertWizard::New));
			EXPECT_EQ(child< QLabel >("qlError")->text(), QString::fromLatin1(c.error));
			// After a rejection Next stays disabled until the email changes; one added character
			// enables it again while the old message stays shown.
			EXPECT_FALSE(canAdvance());
			QTest::keyClicks(child< QLineEdit >("qleEmail"), QStringLiteral("x"));
			EXPECT_TRUE(canAdvance()) << "a change of the e-mail lets the user try again";
			EXPECT_EQ(child< QLabel >("qlError")->text(), QString::fromLatin1(c.error));
		} else {
			EXPECT_EQ(wizard->currentId(), int(CertWizard::Export));
		}
		wizard.reset();
	}
}

TEST_F(CertWizardTest, TheImportPageReadsFilesAsTheyAreTyped) {
	const struct {
		const char *file;
		const char *password; // typed after the first attempt failed
		bool asksForPassword;
		bool imports;
		// Files needing a password bring up the notice and enable the password field after a first
		// attempt without one; ec.p12 and mismatch.p12 bring it up too but never import, nor does
		// a wrong password.
		int chainLength;
	} cases[] = {
	    {"plain.p12", "", false, true, 1},    {"password.p12", "geheim", true, true, 1},
	    {"chain.p12", "", false, true, 3},    {"legacy.p12", "alt", true, true, 1},
	    {"3des.p12", "alt", true, true, 1},   {"ec.p12", "", true, false, 0},
	    {"mismatch.p12", "", true, false, 0}, {"password.p12", "falsch", true, false, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.file) + " " + c.password);
		stored() = Settings::KeyPair();
		open();
		choose("qrbImport");
		advance();
		ASSERT_EQ(wizard->currentId(), int(CertWizard::Import));
		QLineEdit *password = child< QLineEdit >("qlePassword");
		QLabel *notice = child< QLabel >("qlPasswordNotice");
		// The password field stays disabled until some import attempt has failed.
		EXPECT_FALSE(password->isEnabled()) << "no attempt failed yet";
		EXPECT_FALSE(notice->isVisible());

		typeInto("qleImportFile", QDir::toNativeSeparators(tool.path(QLatin1String(c.file))));
		EXPECT_EQ(notice->isVisible(), c.asksForPassword);
		EXPECT_EQ(password->isEnabled(), c.asksForPassword);
		if (c.asksForPassword) {
			EXPECT_EQ(notice->text(), QStringLiteral("Unable to import. Missing password or incompatible file type."));
			// Typing the password retries the import, as the checks below show.
			typeInto("qlePassword", QLatin1String(c.password));
		}
		EXPECT_EQ(canAdvance(), c.imports);
		const CertView *view = child< CertView >("cvImport");
		EXPECT_EQ(view->chain().size(), c.chainLength);
		if (!c.imports) {
			wizard.reset();
			continue;
		}
		// After a successful import the field is disabled again but keeps the password typed.
		EXPECT_FALSE(password->isEnabled()) << "disabled again after the import";
		EXPECT_EQ(password->text(), QLatin1String(c.password));
		EXPECT_FALSE(notice->isVisible());
		// The view's Name label shows the leaf's common name.
		EXPECT_EQ(view->findChild< QLabel * >(QStringLiteral("Name"))->text(), QStringLiteral("leaf"));
		// With no identity stored, no replace page comes in: Next leads to Finish, and Finish
		// stores the identity.
		advance();
		advance();
		EXPECT_EQ(stored().certificates.size(), c.chainLength);
		EXPECT_EQ(stored().certificates.first(), tool.certificate("leaf"));
		wizard.reset();
	}

	// A path that does not open clears the password.
	open();
	choose("qrbImport");
	advance();
	typeInto("qleImportFile", tool.path("password.p12"));
	typeInto("qlePassword", QStringLiteral("typed"));
	// Moving to a path that does not open clears the password and keeps Next disabled.
	typeInto("qleImportFile", tool.path("nothing-here.p12"));
	EXPECT_TRUE(child< QLineEdit >("qlePassword")->text().isEmpty());
	EXPECT_FALSE(canAdvance());
}

TEST_F(CertWizardTest, ScreenshotsOfEveryPage) {
	const QDir folder = screenshotFolder();
	// Maps each page id to its screenshot tag and to the object names of widgets that must be
	// present on it.
	const std::map< int, std::pair< const char *, std::vector< const char * > > > expected = {
	    {CertWizard::Welcome,
	     {"welcome", {"qlIntroText", "cvWelcome", "qrbQuick", "qrbCreate", "qrbImport", "qrbExport"}}},
	    {CertWizard::New, {"new", {"qlNewText", "qlName", "qleName", "qlEmail", "qleEmail"}}},
	    {CertWizard::Import,
	     {"import",
	      {"qlImportText", "qlImportFile", "qleImportFile", "qpbImportFile", "qlPassword", "qlePassword", "cvImport"}}},
	    {CertWizard::Export, {"export", {"qlExport", "qlExportFile", "qleExportFile", "qpbExportFile", "cvExport"}}},
	    {CertWizard::Replace, {"replace", {"qlReplace", "cvCurrent", "cvNew"}}},
	    {CertWizard::Finish, {"finish", {"qlFinishText"}}},
	};
	// With an identity (the wizard opened from the menu) the welcome page also shows the current one
	// and the replace page comes in; without one (the first start) neither does.
	for (const bool hasIdentity : {true, false}) {
		SCOPED_TRACE(hasIdentity ? "with an identity" : "without an identity");
		std::set< int > shot;
		// Checks that the page's listed widgets are shown (cvWelcome only with an identity) and
		// lie inside the window, that labels are non-empty and free of the brand string, that
		// wrapped labels are not cut, and that the page has a title; then saves a PNG and records
		// the id in shot.
		const auto photograph = [&](int id) {
			const auto &page = expected.at(id);
			for (const char *name : page.second) {
				QWidget *widget = child(name);
				ASSERT_TRUE(widget);
				const bool shown = hasIdentity || qstrcmp(name, "cvWelcome") != 0;
				EXPECT_EQ(widget->isVisible(), shown) << name;
				if (!shown) {
					continue;
				}
				// Maps the widget's origin into wizard coordinates so its whole rectangle can be
				// tested for containment.
				const QRect inWizard(widget->mapTo(wizard.get(), QPoint(0, 0)), widget->size());
				EXPECT_TRUE(wizard->rect().contains(inWizard)) << name << " lies outside the window";
				if (auto *label = qobject_cast< QLabel * >(widget)) {
					EXPECT_FALSE(label->text().isEmpty()) << name;
					EXPECT_FALSE(label->text().contains(QLatin1String("Palvor"))) << name << " shows the brand";
				}
			}
			// Every text that wraps gets the height it needs at its width: nothing is cut off.
			for (const QLabel *label : wizard->currentPage()->findChildren< QLabel * >()) {
				if (label->isVisible() && label->wordWrap() && !label->text().isEmpty()) {
					EXPECT_GE(label->height(), label->heightForWidth(label->width()))
					    << qPrintable(label->objectName()) << " is cut off on page " << page.first;
				}
			}
			EXPECT_EQ(wizard->currentPage()->title().isEmpty(), false);
			if (id == CertWizard::Welcome) {
				for (const char *name : {"qrbQuick", "qrbCreate", "qrbImport", "qrbExport"}) {
					EXPECT_FALSE(child< QRadioButton >(name)->icon().pixmap(32, 32).isNull())
					    << name << " has its icon";
				}
			}
			const QImage image = wizard->grab().toImage();
			ASSERT_FALSE(image.isNull());
			// For example, the import page without an identity on the offscreen platform gives
			// wizard-import-first-start-offscreen.png.
			const QString path = folder.filePath(QStringLiteral("wizard-%1%2-%3.png")
			                                         .arg(QLatin1String(page.first),
			                                              hasIdentity ? QString() : QStringLiteral("-first-start"),
			                                              QGuiApplication::platformName()));
			ASSERT_TRUE(image.save(path)) << qPrintable(path);
			std::cout << "screenshot: " << qPrintable(path) << std::endl;
			shot.insert(id);
		};
		// On first start the helper returns an empty key pair, so no identity exists.
		const auto identity = [hasIdentity](const char *email) {
			return hasIdentity ? Identity::generate(QStringLiteral("Current"), QLatin1String(email))
			                   : Settings::KeyPair();
		};
		stored() = identity("current@example.org");
		open();
		// The create path photographs Welcome, New, Replace (only with an identity), Export and
		// Finish; the import walk photographs only the Import page.
		walk("qrbCreate", photograph);
		stored() = identity("");
		open();
		walk("qrbImport", [&](int id) {
			if (id == CertWizard::Import) {
				photograph(id);
			}
		});
		// Without an identity the replace page never appears, so one page fewer is photographed.
		EXPECT_EQ(shot.size(), expected.size() - (hasIdentity ? 0 : 1));
		EXPECT_EQ(shot.count(CertWizard::Replace), hasIdentity ? 1u : 0u);
	}
}

} // namespace
