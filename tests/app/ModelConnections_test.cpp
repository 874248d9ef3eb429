#include "app/ModelConnections.h"
#include "core/LCDDeviceManager.h"
#include "model/UserModel.h"
#include "ui/config/LCD.h"
#include "ui/main/MessageHandlerFixture.h"

#include <QtTest/QSignalSpy>

namespace {

/// A display that counts the images it is handed.
class CountingDevice : public LCDDevice {
public:
	QString deviceName() const override { return QStringLiteral("Counter"); }
	QSize pixelSize() const override { return {160, 43}; }
	void setEnabled(bool) override {}
	void showImage(const QImage &, bool) override { ++shown; }

	int shown = 0;
};

class UserViewOnLcdTest : public MessageHandlersTest {};

// The window's tree and the LCD are joined once, where the program makes both: each change of the
// user view, made by what the server sends, redraws the LCD once, not once per connection made.
TEST_F(UserViewOnLcdTest, EachChangeOfTheUserViewRedrawsTheLcdOnce) {
	startSession();
	CountingDevice device;
	// The renderer sees no session of its own, so no timed refresh adds redraws to the count.
	GlobalState idle;
	LCD lcd({&device}, idle, [] { return std::uint64_t{1000000000}; });
	state->lcd = &lcd;
	ASSERT_NE(window->userModel, nullptr);
	connectUserViewToLcd(*window->userModel, lcd);

	QSignalSpy changes(window->userModel, &UserModel::userViewChanged);
	const int before = device.shown;
	addUser(10, "dan", 1);
	PalvorProto::UserState move = stateOf(2);
	move.set_channel_id(1);
	deliver(move);
	PalvorProto::UserRemove leave;
	leave.set_session(3);
	deliver(TCPMessageType::UserRemove, leave);

	ASSERT_GE(changes.count(), 3);
	EXPECT_EQ(device.shown - before, changes.count());
	state->lcd = nullptr;
}

} // namespace
