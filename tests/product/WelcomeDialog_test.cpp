/*
 * Tests the welcome dialog that asks for a user name and, in push-to-talk mode, for a key. Each
 * test points g_globalState at its own state and opens the dialog, with the shortcut engine
 * fixture created first when a key is needed. capture() drives one key capture in a fixed order:
 * click until the button is disabled, wait past the engine's gate, feed input, then wait until the
 * button is enabled again. The tests then read the outcome through named child widgets and the
 * dialog's chosen values.
 */
#include "product/WelcomeDialog.h"
#include "settings/GlobalState.h"
#include "shortcuts/ShortcutTestSupport.h"

#include "TurkishFlag.h"

#include <QtCore/QDir>
#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

constexpr quint16 kControl = 0x1D;
constexpr quint16 kSpace = 0x39;
constexpr int kPushToTalk = 1;

class WelcomeDialogTest : public ::testing::Test {
protected:
	void SetUp() override { g_globalState = &state; }
	void TearDown() override {
		// The dialog is destroyed while g_globalState still points at state.
		dialog.reset();
		g_globalState = nullptr;
	}

	/// A dialog in push-to-talk mode with the shortcut engine running.
	void openWithKeySection() {
		// Push-to-talk must be set before the dialog is built, otherwise it shows no key section.
		state.settings.transmit_mode = Settings::AudioTransmit::PushToTalk;
		engine = std::make_unique< EngineFixture >();
		// The engine must know the push-to-talk action for a captured key to be bound to it.
		engine->addAction(kPushToTalk);
		open(false);
		ASSERT_TRUE(dialog->hasKeySection());
	}

	void open(bool changeName, const QString &message = QString()) {
		dialog = std::make_unique< Drenot::WelcomeDialog >(nullptr, changeName, message);
		dialog->show();
		ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
	}

	template < typename T > T *child(const char *name) {
		T *widget = dialog->findChild< T * >(QLatin1String(name));
		// A missing widget fails the test, but null is still returned, so callers must not rely on
		// it.
		EXPECT_NE(widget, nullptr) << name;
		return widget;
	}

	/// Clicks the key button, lets the engine's capture gate pass and waits for the release.
	void capture(const std::function< void() > &press) {
		// Clicks are swallowed for a moment after an earlier capture ended.
		auto *button = child< QPushButton >("keyButton");
		// The click is repeated until the button turns disabled, which shows the capture has
		// begun, because clicks right after an earlier capture are ignored.
		ASSERT_TRUE(engine->waitFor([button] {
			QTest::mouseClick(button, Qt::LeftButton);
			return !button->isEnabled();
		}));
		// Presses within the first 100 ms of a capture are not captured by the engine.
		engine->settle(150);
		press();
		// The button is enabled again only once the capture has ended.
		ASSERT_TRUE(engine->waitFor([this] { return child< QPushButton >("keyButton")->isEnabled(); }));
	}

	GlobalState state;
	std::unique_ptr< EngineFixture > engine;
	std::unique_ptr< Drenot::WelcomeDialog > dialog;
};

TEST_F(WelcomeDialogTest, OnlyAUsableNameEnablesConnect) {
	struct Case {
		const char *typed;
		bool usable;
		bool complaint;
	};
	const Case cases[] = {
	    {"", false, false},   {"Ayşe", true, false},  {"  Ayşe  ", true, false},
	    {"a>b", false, true}, {"what?", false, true}, {"x_y<z", true, false},
	};
	open(false);
	// Voice activity (the default): only the name is asked for.
	EXPECT_FALSE(dialog->hasKeySection());
	EXPECT_EQ(dialog->findChild< QPushButton * >(QStringLiteral("keyButton")), nullptr);
	auto *name = child< QLineEdit >("name");
	for (const Case &test : cases) {
		name->setText(QString::fromUtf8(test.typed));
		EXPECT_EQ(child< QPushButton >("connect")->isEnabled(), test.usable) << test.typed;
		EXPECT_EQ(child< QLabel >("nameError")->isVisible(), test.complaint) << test.typed;
	}
	name->setText(QStringLiteral("  Ayşe  "));
	// The chosen name is returned trimmed.
	EXPECT_EQ(dialog->chosenName(), QStringLiteral("Ayşe"));
}

TEST_F(WelcomeDialogTest, ARefusedNameIsShownAboveTheQuestion) {
	open(true, QStringLiteral("The server did not accept this name. Please try another one."));
	EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Change your name"));
	auto *message = child< QLabel >("message");
	EXPECT_TRUE(message->isVisible());
	EXPECT_LT(message->y(), child< QLineEdit >("name")->y());
}

TEST_F(WelcomeDialogTest, ControlAndSpaceBecomeTheKeyWhenOneIsReleased) {
	openWithKeySection();
	child< QLineEdit >("name")->setText(QStringLiteral("Ayşe"));
	EXPECT_FALSE(child< QPushButton >("connect")->isEnabled()) << "no key chosen yet";
	capture([this] {
		// Control is still held when space is released; the capture ends on that first release and
		// keeps both keys that were down.
		engine->key(kControl, true);
		engine->key(kSpace, true);
		engine->key(kSpace, false);
	});
	// Control is let go only after the capture ended, so it does not start a new one.
	engine->key(kControl, false);
	EXPECT_EQ(dialog->chosenButtons().size(), 2);
	EXPECT_EQ(child< QLabel >("key")->text(), QStringLiteral("<b>Control_L + space</b>"));
	EXPECT_EQ(child< QPushButton >("keyButton")->text(), QStringLiteral("Change"));
	EXPECT_TRUE(child< QPushButton >("connect")->isEnabled());
}

TEST_F(WelcomeDialogTest, TheLeftOrRightMouseButtonAloneIsRefused) {
	openWithKeySection();
	child< QLineEdit >("name")->setText(QStringLiteral("Ayşe"));
	// Button 2 pressed and released alone is refused and leaves no key chosen.
	capture([this] { engine->engine().handleMouse(RI_MOUSE_BUTTON_2_DOWN | RI_MOUSE_BUTTON_2_UP); });
	EXPECT_TRUE(dialog->chosenButtons().isEmpty());
	EXPECT_TRUE(child< QLabel >("mouseError")->isVisible());
	EXPECT_FALSE(child< QPushButton >("connect")->isEnabled());

	// With a key beside it the mouse button is dropped and the key kept, without complaint.
	capture([this] {
		// Button 1 is held while space is pressed and released; the result keeps only the key.
		engine->engine().handleMouse(RI_MOUSE_BUTTON_1_DOWN);
		engine->key(kSpace, true);
		engine->key(kSpace, false);
	});
	engine->engine().handleMouse(RI_MOUSE_BUTTON_1_UP);
	EXPECT_EQ(child< QLabel >("key")->text(), QStringLiteral("<b>space</b>"));
	EXPECT_FALSE(child< QLabel >("mouseError")->isVisible());
	EXPECT_TRUE(child< QPushButton >("connect")->isEnabled());
}

TEST_F(WelcomeDialogTest, ClosingDuringACaptureEndsOnlyTheCapture) {
	openWithKeySection();
	child< QLineEdit >("name")->setText(QStringLiteral("Ayşe"));
	auto *button = child< QPushButton >("keyButton");
	QTest::mouseClick(button, Qt::LeftButton);
	ASSERT_FALSE(button->isEnabled());
	// While a capture runs, accept does not close the dialog.
	dialog->accept();
	EXPECT_TRUE(dialog->isVisible()) << "accepted during a capture";
	// The title bar's close button reaches the dialog as a close request.
	dialog->close();
	EXPECT_TRUE(dialog->isVisible());
	EXPECT_TRUE(button->isEnabled());
	// The button goes back to its starting text because no key was chosen.
	EXPECT_EQ(button->text(), QStringLiteral("Pick a key"));
	// With no capture running, the second close request does close the dialog.
	dialog->close();
	EXPECT_FALSE(dialog->isVisible());
}

TEST_F(WelcomeDialogTest, TheTurkishInterfaceGetsTheTurkishTexts) {
	const TurkishFlag turkish(true);
	openWithKeySection();
	EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Drenot'e hoş geldin"));
	EXPECT_EQ(child< QPushButton >("connect")->text(), QStringLiteral("Bağlan"));
	EXPECT_EQ(child< QLabel >("key")->text(), QStringLiteral("Henüz bir tuş seçmedin."));
	// Unlike buttons 1 and 2, button 4 alone is accepted as the key.
	capture([this] { engine->engine().handleMouse(RI_MOUSE_BUTTON_4_DOWN | RI_MOUSE_BUTTON_4_UP); });
	EXPECT_EQ(child< QLabel >("key")->text(), QStringLiteral("<b>Fare tuşu 4</b>"));
}

TEST_F(WelcomeDialogTest, ScreenshotShowsEveryControlWhole) {
	openWithKeySection();
	child< QLineEdit >("name")->setText(QStringLiteral("Ayşe Öztürk"));
	capture([this] {
		engine->key(kControl, true);
		engine->key(kSpace, true);
		engine->key(kSpace, false);
	});
	engine->key(kControl, false);
	// Lets the dialog grow to fit the longer name and the two-key label before it is grabbed.
	dialog->adjustSize();
	QDir folder(qEnvironmentVariableIsEmpty("DRENOT_TEST_OUTPUT_DIR")
	                ? QDir::tempPath()
	                : QString::fromLocal8Bit(qgetenv("DRENOT_TEST_OUTPUT_DIR")));
	ASSERT_TRUE(folder.mkpath(QStringLiteral("product")));
	const QString path = folder.filePath(QStringLiteral("product/welcome-dialog.png"));
	ASSERT_TRUE(dialog->grab().save(path));
	std::cout << "screenshot: " << qPrintable(path) << std::endl;
	for (const char *name : {"greeting", "name", "key", "keyButton", "connect"}) {
		auto *widget = child< QWidget >(name);
		ASSERT_NE(widget, nullptr);
		EXPECT_TRUE(widget->isVisible()) << name;
		const QRect inDialog(widget->mapTo(dialog.get(), QPoint(0, 0)), widget->size());
		EXPECT_TRUE(dialog->rect().contains(inDialog)) << name << " lies outside the dialog";
		// Every control must be at least one full text line tall here.
		EXPECT_GE(widget->height(), widget->fontMetrics().height()) << name;
		if (auto *button = qobject_cast< QPushButton * >(widget)) {
			EXPECT_GE(widget->width(), widget->fontMetrics().horizontalAdvance(button->text())) << name;
		}
	}
}

} // namespace
