/*
 * Checks the Accessibility helpers that turn users and channels into screen-reader names and
 * descriptions, strip HTML tags, find a focus target and name wizard buttons. The fixture adds two
 * channels and the users 10 and 11 to the global registries in SetUp and removes them in TearDown,
 * so each test starts from the same state. The number passed to userToText and
 * channelToDescription is the local session: 10 matches self, and 0 matches no one.
 */
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "ui/widgets/Accessibility.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWizard>

#include <gtest/gtest.h>

namespace {

class AccessibilityTest : public ::testing::Test {
protected:
	void SetUp() override {
		root = Channel::add(0, QStringLiteral("Root"));
		lobby = Channel::add(1, QStringLiteral("Lobby"));
		// Session 10 is self, the user the tests treat as local.
		self = ClientUser::add(10, nullptr);
		self->name = QStringLiteral("me");
		other = ClientUser::add(11, nullptr);
		other->name = QStringLiteral("bob");
	}
	// Removes every registry entry SetUp added, so later tests find the same ids free.
	void TearDown() override {
		ClientUser::remove(10);
		ClientUser::remove(11);
		Channel::destroy(lobby);
		Channel::destroy(root);
	}

	Channel *root = nullptr;
	Channel *lobby = nullptr;
	ClientUser *self = nullptr;
	ClientUser *other = nullptr;
};

TEST_F(AccessibilityTest, UsersAreNamedByWhoTheyAre) {
	self->friendName = QStringLiteral("pal");
	// As the local session, self is named "This is you". Seen from session 0, the friend name wins
	// over the user name.
	EXPECT_EQ(Accessibility::userToText(self, 10), QStringLiteral("This is you, me"));
	EXPECT_EQ(Accessibility::userToText(self, 0), QStringLiteral("friend pal"));
	EXPECT_EQ(Accessibility::userToText(other, 10), QStringLiteral("user bob"));
	other->localNickname = QStringLiteral("bobby");
	// A local nickname replaces the name in the text.
	EXPECT_EQ(Accessibility::userToText(other, 10), QStringLiteral("user bobby"));
}

TEST_F(AccessibilityTest, UserDescriptionsListTheState) {
	struct Case {
		const char *label;
		std::function< void(ClientUser &) > set;
		const char *description;
	};
	// Each description lists states in a fixed order, each followed by a comma. A comment of up to
	// 20 characters is read out; 21 or more becomes "has a long comment". A userId of 0 still
	// counts as registered.
	const Case cases[] = {
	    {"registered", [](ClientUser &u) { u.userId = 3; }, "status unmuted,registered,"},
	    {"self muted and deafened", [](ClientUser &u) { u.selfMute = u.selfDeaf = true; },
	     "status muted and deafened,"},
	    {"suppressed", [](ClientUser &u) { u.suppress = true; }, "status muted,"},
	    {"locally muted", [](ClientUser &u) { u.localMute = true; }, "status locally muted,"},
	    {"20-character comment", [](ClientUser &u) { u.comment = QStringLiteral("12345678901234567890"); },
	     "status unmuted,12345678901234567890,"},
	    {"21-character comment", [](ClientUser &u) { u.comment = QStringLiteral("123456789012345678901"); },
	     "status unmuted,has a long comment,"},
	    {"everything",
	     [](ClientUser &u) {
		     u.recording = true;
		     u.prioritySpeaker = true;
		     u.localIgnore = true;
		     u.userId = 0;
	     },
	     "status unmuted,recording,priority speaker,text messages ignored,registered,"},
	};
	for (const Case &c : cases) {
		// A new user 20 for each case keeps one case's flags from leaking into the next.
		ClientUser *user = ClientUser::add(20, nullptr);
		c.set(*user);
		EXPECT_EQ(Accessibility::userToDescription(user), QString::fromLatin1(c.description)) << c.label;
		ClientUser::remove(20);
	}
}

TEST_F(AccessibilityTest, ChannelDescriptionsTellAccessFilterAndDescription) {
	EXPECT_EQ(Accessibility::channelToText(lobby), QStringLiteral("channel Lobby"));
	// The status goes from public, to accessible once entry is restricted, to inaccessible once
	// the local user cannot enter. "your channel" replaces all three while self stands there.
	EXPECT_EQ(Accessibility::channelToDescription(lobby, 10), QStringLiteral("status public,"));
	lobby->hasEnterRestrictions = true;
	EXPECT_EQ(Accessibility::channelToDescription(lobby, 10), QStringLiteral("status accessible,"));
	lobby->localUserCanEnter = false;
	EXPECT_EQ(Accessibility::channelToDescription(lobby, 10), QStringLiteral("status inaccessible,"));
	self->channel = lobby;
	EXPECT_EQ(Accessibility::channelToDescription(lobby, 10), QStringLiteral("status your channel,"));
	lobby->filterMode = ChannelFilterMode::Pin;
	lobby->description = QStringLiteral("quiet");
	// A description is added after ": ", and a Pin mark adds "pinned".
	EXPECT_EQ(Accessibility::channelToDescription(lobby, 10), QStringLiteral("status your channel,pinned,: quiet"));
	lobby->filterMode = ChannelFilterMode::Hide;
	// With local session 0 the channel is no longer yours, so "inaccessible" returns and the Hide
	// mark reads "filtered".
	EXPECT_EQ(Accessibility::channelToDescription(lobby, 0), QStringLiteral("status inaccessible,filtered,: quiet"));
	self->channel = nullptr;
}

TEST(AccessibilityText, TagsGoAndLoneBracketsStay) {
	EXPECT_EQ(Accessibility::removeHTMLTags(QStringLiteral("a <b>word</b> b")), QStringLiteral("a word b"));
	// A "<" with no closing ">" is kept as text.
	EXPECT_EQ(Accessibility::removeHTMLTags(QStringLiteral("1 < 2")), QStringLiteral("1 < 2"));
	QLabel label(QStringLiteral("<i>explained</i>"));
	QLineEdit edit;
	Accessibility::setDescriptionFromLabel(&edit, &label);
	EXPECT_EQ(edit.accessibleDescription(), QStringLiteral("explained"));
}

// The label is passed over even with StrongFocus, and the disabled button is passed over too, so
// the line edit is found.
TEST(AccessibilityFocus, FirstFocusableChildSkipsLabelsAndDisabledWidgets) {
	QWidget root;
	auto *layout = new QVBoxLayout(&root);
	auto *label = new QLabel(QStringLiteral("label"));
	label->setFocusPolicy(Qt::StrongFocus);
	auto *disabled = new QPushButton(QStringLiteral("off"));
	disabled->setEnabled(false);
	auto *wanted = new QLineEdit();
	layout->addWidget(label);
	layout->addWidget(disabled);
	layout->addWidget(wanted);
	EXPECT_EQ(Accessibility::findFirstFocusableChild(&root), wanted);
	root.setFocusPolicy(Qt::TabFocus);
	// Once root itself takes Tab focus it is returned before its children. A label with no
	// children gives null.
	EXPECT_EQ(Accessibility::findFirstFocusableChild(&root), &root);
	QLabel lonely;
	EXPECT_EQ(Accessibility::findFirstFocusableChild(&lonely), nullptr);

	QWizard wizard;
	wizard.addPage(new QWizardPage());
	// The wizard's Next and Back buttons get the accessible names "Next" and "Back".
	Accessibility::fixWizardButtonLabels(&wizard);
	EXPECT_EQ(wizard.button(QWizard::NextButton)->accessibleName(), QStringLiteral("Next"));
	EXPECT_EQ(wizard.button(QWizard::BackButton)->accessibleName(), QStringLiteral("Back"));
}

} // namespace
