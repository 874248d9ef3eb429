/*
 * Checks the positional audio viewer both on its own and as the main window opens it. The first
 * fixture builds a fresh GlobalState and PluginManager for each test and publishes them through
 * g_globalState and state->pluginManager. Its TearDown takes them down in the reverse order.
 * Without a linked plugin the viewer shows the all-zero record, and while the audio wizard's
 * positional demo is on it shows a fixed pose. The second fixture reuses MessageHandlersTest for
 * its main window to check the viewer action.
 */
#include "MessageHandlerFixture.h"
#include "TempEnvironment.h"
#include "plugins/PluginManager.h"
#include "settings/GlobalState.h"
#include "ui/main/PositionalAudioViewer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class PositionalAudioViewerTest : public ::testing::Test {
protected:
	void SetUp() override {
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
		manager = std::make_unique< PluginManager >();
		state->pluginManager = manager.get();
	}
	// The pointers are cleared before the objects they point to are destroyed, so the global never
	// refers to a freed object.
	void TearDown() override {
		state->pluginManager = nullptr;
		manager.reset();
		g_globalState = nullptr;
		state.reset();
	}

	// The box is dereferenced without a check, so every name passed in must exist in the viewer.
	double value(const char *name) const { return viewer.findChild< QDoubleSpinBox * >(name)->value(); }

	TempEnvironment env;
	std::unique_ptr< GlobalState > state;
	std::unique_ptr< PluginManager > manager;
	// Constructed with the fixture, before SetUp installs the global state, so only refresh()
	// brings the state's values in.
	PositionalAudioViewer viewer;
};

} // namespace

TEST_F(PositionalAudioViewerTest, ShowsTheResetRecordWithoutALinkedPluginAndTheDemoDuringTheWizard) {
	const char *boxes[] = {"playerPosX", "playerDirZ", "playerAxisY", "cameraPosX", "cameraDirZ", "cameraAxisY"};
	viewer.refresh();
	for (const char *box : boxes) {
		EXPECT_EQ(value(box), 0.0) << box;
	}
	EXPECT_TRUE(viewer.findChild< QPlainTextEdit * >("context")->toPlainText().isEmpty());
	EXPECT_TRUE(viewer.findChild< QPlainTextEdit * >("identity")->toPlainText().isEmpty());

	// The wizard's positional test: facing +z with +y up, at the origin.
	state->audioWizardPositionalDemo = true;
	// A second refresh after the flag is set is what swaps in the demo values.
	viewer.refresh();
	const std::pair< const char *, double > demo[] = {{"playerPosX", 0.0}, {"playerDirZ", 1.0}, {"playerAxisY", 1.0},
	                                                  {"cameraPosX", 0.0}, {"cameraDirZ", 1.0}, {"cameraAxisY", 1.0},
	                                                  {"cameraDirX", 0.0}, {"playerAxisZ", 0.0}};
	for (const auto &expected : demo) {
		EXPECT_EQ(value(expected.first), expected.second) << expected.first;
	}

	// Every box is read-only, shows six decimals, and its group carries the title it names.
	for (const QDoubleSpinBox *box : viewer.findChildren< QDoubleSpinBox * >()) {
		EXPECT_TRUE(box->isReadOnly());
		EXPECT_EQ(box->decimals(), 6);
		EXPECT_EQ(box->maximum(), 999999999.0);
	}
	EXPECT_EQ(viewer.findChildren< QDoubleSpinBox * >().size(), 18);
	EXPECT_EQ(viewer.findChild< QGroupBox * >("cameraAxisGroup")->title(), QStringLiteral("Camera axis"));
	EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Positional Audio Viewer"));

	// The picture goes to the test output folder.
	viewer.show();
	// The screenshot folder comes from DRENOT_TEST_OUTPUT_DIR and falls back to the system temp
	// folder when that variable is unset or empty.
	QDir folder(QString::fromLocal8Bit(qgetenv("DRENOT_TEST_OUTPUT_DIR")));
	if (qEnvironmentVariableIsEmpty("DRENOT_TEST_OUTPUT_DIR")) {
		folder = QDir(QDir::tempPath());
	}
	ASSERT_TRUE(folder.mkpath(QStringLiteral("plugins")));
	EXPECT_TRUE(viewer.grab().save(folder.filePath(QStringLiteral("plugins/positional-audio-viewer.png"))));
}

class PositionalAudioViewerActionTest : public MessageHandlersTest {};

TEST_F(PositionalAudioViewerActionTest, TheActionOpensOneViewerAndClosingItForgetsIt) {
	// Two triggers must still leave exactly one visible viewer, counted over all top-level
	// widgets.
	window->qaPositionalAudioViewer->trigger();
	window->qaPositionalAudioViewer->trigger();
	QPointer< PositionalAudioViewer > viewer = window->positionalAudioViewer;
	ASSERT_TRUE(viewer);
	EXPECT_TRUE(viewer->isVisible());
	int open = 0;
	for (QWidget *top : QApplication::topLevelWidgets()) {
		open += qobject_cast< PositionalAudioViewer * >(top) && top->isVisible() ? 1 : 0;
	}
	EXPECT_EQ(open, 1);

	// Rejecting the viewer deletes it later, so deferred deletions are flushed before the QPointer
	// is checked to be null. A new trigger then builds a fresh viewer.
	viewer->reject();
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_FALSE(viewer);
	window->qaPositionalAudioViewer->trigger();
	EXPECT_TRUE(window->positionalAudioViewer);
}
