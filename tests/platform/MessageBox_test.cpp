/*
 * Tests MessageBox::show and the MessageBoxW replacement through the DRENOT_TEST_MESSAGEBOX
 * script, which holds semicolon-separated answers used one per box. A second variable names a
 * JSON-lines log that gets one entry per box. MessageBoxTest calls resetScript before and after
 * every test and sets variables through a TempEnvironment. The last two tests run with no script.
 * There, a timer polls for the active modal widget, checks it and clicks OK, which is what lets
 * MessageBox::show return.
 */
#include "JsonLines.h"
#include "platform/MessageBox.h"

#include "support/TempEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QThread>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A Yes/No question whose default is No and whose buttons carry custom texts. An answer can
// therefore match a standard name, an index or a button's text.
MessageBoxSpec crashPrompt() {
	MessageBoxSpec spec;
	spec.icon = QMessageBox::Question;
	spec.title = QStringLiteral("Ayarlar bozuk olabilir");
	spec.text = QStringLiteral("Ayarların yedeği yüklensin mi?");
	spec.informativeText = QStringLiteral("details");
	spec.buttons = QMessageBox::Yes | QMessageBox::No;
	spec.defaultButton = QMessageBox::No;
	spec.buttonTexts = {{QMessageBox::Yes, QStringLiteral("&Evet")}, {QMessageBox::No, QStringLiteral("Hayır")}};
	return spec;
}

QList< QJsonObject > readLog(const QString &path) {
	return readJsonLines(path);
}

class MessageBoxTest : public ::testing::Test {
protected:
	void SetUp() override { MessageBox::resetScript(); }
	void TearDown() override { MessageBox::resetScript(); }

	TempEnvironment env;
};

struct AnswerCase {
	const char *answer;
	QMessageBox::StandardButton expected;
};

void PrintTo(const AnswerCase &c, std::ostream *os) {
	*os << '"' << c.answer << '"';
}

class MessageBoxAnswerTest : public MessageBoxTest, public ::testing::WithParamInterface< AnswerCase > {};

TEST_P(MessageBoxAnswerTest, ScriptedAnswerChoosesButton) {
	env.set("DRENOT_TEST_MESSAGEBOX", GetParam().answer);
	EXPECT_EQ(MessageBox::show(crashPrompt()), GetParam().expected);
}

// These cases expect an answer to match a button by name or by text regardless of case, with the
// '&' of "&Evet" ignored, or by index, where 0 and 1 choose Yes and No. escape, "ok", "7" and an
// empty answer all give No here.
INSTANTIATE_TEST_SUITE_P(Answers, MessageBoxAnswerTest,
                         ::testing::Values(AnswerCase{"yes", QMessageBox::Yes}, AnswerCase{"NO", QMessageBox::No},
                                           AnswerCase{"0", QMessageBox::Yes}, AnswerCase{"1", QMessageBox::No},
                                           AnswerCase{"evet", QMessageBox::Yes}, AnswerCase{"Hayır", QMessageBox::No},
                                           AnswerCase{"escape", QMessageBox::No},
                                           // Not a button of this box: closed, never a real box.
                                           AnswerCase{"ok", QMessageBox::No}, AnswerCase{"7", QMessageBox::No},
                                           AnswerCase{"", QMessageBox::No}));

// Once the three scripted answers are used up, the fourth box gets No, the same result as an
// answer that matches no button.
TEST_F(MessageBoxTest, AnswersAreConsumedInOrderThenBoxesAreClosed) {
	env.set("DRENOT_TEST_MESSAGEBOX", "yes;no;yes");
	EXPECT_EQ(MessageBox::show(crashPrompt()), QMessageBox::Yes);
	EXPECT_EQ(MessageBox::show(crashPrompt()), QMessageBox::No);
	EXPECT_EQ(MessageBox::show(crashPrompt()), QMessageBox::Yes);
	EXPECT_EQ(MessageBox::show(crashPrompt()), QMessageBox::No);

	// A new script starts from its first answer.
	env.set("DRENOT_TEST_MESSAGEBOX", "yes");
	EXPECT_EQ(MessageBox::show(crashPrompt()), QMessageBox::Yes);
}

TEST_F(MessageBoxTest, EveryBoxIsRecordedWithItsButtonsAndAnswer) {
	const QString log = env.path(QStringLiteral("boxes.jsonl"));
	env.set("DRENOT_TEST_MESSAGEBOX", "yes");
	env.set("DRENOT_TEST_MESSAGEBOX_LOG", log.toUtf8());

	MessageBox::show(crashPrompt());
	// The single scripted answer was used by the first box. This MB_OK | MB_ICONERROR box is still
	// logged, with icon critical, its one OK button and the answer ok.
	MessageBoxW(nullptr, QStringLiteral("Unable to complete RelaunchWithoutUIAccessIfNecessary"),
	            QStringLiteral("Drenot Early Init Error 50"), MB_OK | MB_ICONERROR);

	const QList< QJsonObject > entries = readLog(log);
	ASSERT_EQ(entries.size(), 2);
	const QJsonObject &first = entries.at(0);
	EXPECT_EQ(first.value("icon").toString(), "question");
	EXPECT_EQ(first.value("title").toString(), QStringLiteral("Ayarlar bozuk olabilir"));
	EXPECT_EQ(first.value("text").toString(), QStringLiteral("Ayarların yedeği yüklensin mi?"));
	EXPECT_EQ(first.value("informativeText").toString(), "details");
	EXPECT_EQ(first.value("defaultButton").toString(), "no");
	EXPECT_EQ(first.value("answer").toString(), "yes");
	const QJsonArray buttons = first.value("buttons").toArray();
	ASSERT_EQ(buttons.size(), 2);
	EXPECT_EQ(buttons.at(0).toObject().value("name").toString(), "yes");
	EXPECT_EQ(buttons.at(0).toObject().value("text").toString(), "&Evet");
	EXPECT_EQ(buttons.at(1).toObject().value("text").toString(), QStringLiteral("Hayır"));

	const QJsonObject &second = entries.at(1);
	EXPECT_EQ(second.value("icon").toString(), "critical");
	EXPECT_EQ(second.value("title").toString(), "Drenot Early Init Error 50");
	EXPECT_EQ(second.value("answer").toString(), "ok");
	EXPECT_EQ(second.value("buttons").toArray().at(0).toObject().value("text").toString(), "OK");
}

struct Win32Case {
	unsigned int type;
	const char *answer;
	int expected;
};

void PrintTo(const Win32Case &c, std::ostream *os) {
	*os << "type " << c.type << " answer " << c.answer;
}

class MessageBoxWTest : public MessageBoxTest, public ::testing::WithParamInterface< Win32Case > {};

TEST_P(MessageBoxWTest, ReturnsWindowsButtonIds) {
	env.set("DRENOT_TEST_MESSAGEBOX", GetParam().answer);
	EXPECT_EQ(MessageBoxW(nullptr, "t", "c", GetParam().type), GetParam().expected);
}

// Each Win32 box returns the ID constant of the chosen button. escape gives IDCANCEL when the type
// has a Cancel button and IDOK for a lone OK.
INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxWTest,
    ::testing::Values(Win32Case{MB_OK, "ok", IDOK}, Win32Case{MB_OK, "escape", IDOK},
                      Win32Case{MB_OKCANCEL, "escape", IDCANCEL}, Win32Case{MB_YESNO | MB_ICONQUESTION, "yes", IDYES},
                      Win32Case{MB_YESNO, "no", IDNO}, Win32Case{MB_YESNOCANCEL, "escape", IDCANCEL},
                      Win32Case{MB_ABORTRETRYIGNORE, "retry", IDRETRY}, Win32Case{MB_RETRYCANCEL, "cancel", IDCANCEL}));

// The worker has no event loop of its own and the test thread blocks in wait, so the scripted box
// must answer without processing events. wait gives up after five seconds.
TEST_F(MessageBoxTest, ScriptedBoxFromAnotherThreadNeedsNoEventLoop) {
	env.set("DRENOT_TEST_MESSAGEBOX", "ok");
	QMessageBox::StandardButton result = QMessageBox::NoButton;
	std::unique_ptr< QThread > thread(QThread::create([&result]() {
		MessageBoxSpec spec;
		spec.text = QStringLiteral("from a worker");
		result = MessageBox::show(spec);
	}));
	thread->start();
	ASSERT_TRUE(thread->wait(5000));
	EXPECT_EQ(result, QMessageBox::Ok);
}

/// Shows a real box (no script), lets the check look at it once it is open, then presses OK.
QMessageBox::StandardButton showAndInspect(TempEnvironment &env, const MessageBoxSpec &spec,
                                           const std::function< void(QWidget *) > &check) {
	// The variable is set empty through env and then unset. This means no answer applies to the
	// box, not even the empty one, which would close it with the default button.
	env.set("DRENOT_TEST_MESSAGEBOX", QByteArray());
	qunsetenv("DRENOT_TEST_MESSAGEBOX");
	QTimer poll;
	poll.setInterval(10);
	// The timer fires every 10 ms inside the box's modal loop until an active, visible modal
	// widget exists. It stops before check so each box is inspected once, then clicks OK so show
	// returns.
	QObject::connect(&poll, &QTimer::timeout, [&]() {
		QWidget *box = QApplication::activeModalWidget();
		if (!box || !box->isVisible()) {
			return;
		}
		poll.stop();
		check(box);
		box->findChild< QDialogButtonBox * >()->button(QDialogButtonBox::Ok)->click();
	});
	poll.start();
	return MessageBox::show(spec);
}

TEST_F(MessageBoxTest, TextTallerThanTheScreenScrollsInsideABoxThatFits) {
	QStringList lines;
	for (int i = 0; i < 200; ++i) {
		lines << QStringLiteral("  --option-%1      a line of help that is long enough to need some room").arg(i);
	}
	MessageBoxSpec spec;
	spec.icon = QMessageBox::Information;
	spec.title = QStringLiteral("Invocation");
	spec.text = lines.join(QLatin1Char('\n'));

	const QMessageBox::StandardButton answer = showAndInspect(env, spec, [&](QWidget *box) {
		const QRect screen = box->screen()->availableGeometry();
		// The frame must fit the screen's available area even though the 200 lines are taller than
		// that area. The label holding them is taller than the scroll area's viewport, which is
		// what makes it scroll.
		EXPECT_TRUE(screen.contains(box->frameGeometry())) << box->frameGeometry().height();
		EXPECT_EQ(box->windowTitle(), spec.title);
		const QScrollArea *scroll = box->findChild< QScrollArea * >();
		ASSERT_NE(scroll, nullptr);
		const QLabel *text = qobject_cast< const QLabel * >(scroll->widget());
		ASSERT_NE(text, nullptr);
		EXPECT_EQ(text->text(), spec.text);
		EXPECT_GT(text->height(), scroll->viewport()->height());
	});
	EXPECT_EQ(answer, QMessageBox::Ok);
}

TEST_F(MessageBoxTest, ShortTextStaysAnOrdinaryMessageBox) {
	MessageBoxSpec spec;
	spec.text = QStringLiteral("Short.");
	const QMessageBox::StandardButton answer = showAndInspect(env, spec, [](QWidget *box) {
		// Short text gets a plain QMessageBox, with no scroll area anywhere inside it.
		EXPECT_NE(qobject_cast< QMessageBox * >(box), nullptr);
		EXPECT_EQ(box->findChild< QScrollArea * >(), nullptr);
	});
	EXPECT_EQ(answer, QMessageBox::Ok);
}

} // namespace
