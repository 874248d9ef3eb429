/*
 * Tests how the shortcut engine names buttons for display and how each button kind is stored as a
 * QVariant. A parameterized suite passes one button variant per row to buttonInfo and checks the
 * device, prefix and name texts. A second test builds the expected variant bytes from a user-type
 * header plus the type's body, compares them with what streaming produces, and reads the bytes
 * back.
 */
#include "ShortcutTestSupport.h"

#include <QtCore/QDataStream>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One table row: a label, the button variant, and the expected device, prefix and name.
struct InfoCase {
	const char *name;
	QVariant button;
	const char *device;
	const char *prefix;
	const char *text;
};

// gtest calls PrintTo to label parameters, so a failure shows the row's label instead of the
// struct's raw bytes.
void PrintTo(const InfoCase &c, std::ostream *os) {
	*os << c.name;
}

class ButtonInfoTest : public ::testing::TestWithParam< InfoCase > {};

// The engine exists only while an action exists, so an action is added before buttonInfo is
// called.
TEST_P(ButtonInfoTest, DeviceTextPrefixAndName) {
	EngineFixture fixture;
	fixture.addAction(1);
	const ButtonInfo info = fixture.engine().buttonInfo(GetParam().button);
	EXPECT_EQ(info.device, QString::fromUtf8(GetParam().device));
	EXPECT_EQ(info.devicePrefix, QString::fromUtf8(GetParam().prefix));
	EXPECT_EQ(info.name, QString::fromUtf8(GetParam().text));
}

// The rows show several rules. An extended flag changes a key's name. A scan code without a name
// falls back to prefix K and its decimal number, so 0x7F gives 127. Pads are numbered from 1 in
// the device text while their index starts at 0. A pad button past the table is Unknown. An HID
// button uses its device name and button number. A value that is not a button gives Unknown.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonInfoTest,
    ::testing::Values(InfoCase{"key A by the layout", keyButton(0x1E), "Keyboard", "", "A"},
                      InfoCase{"left control", keyButton(0x1D), "Keyboard", "", "Control_L"},
                      InfoCase{"right control is extended", keyButton(0x1D, true), "Keyboard", "", "Control_R"},
                      InfoCase{"cursor up", keyButton(0x48, true), "Keyboard", "", "Up"},
                      InfoCase{"keypad 8 shares the scan code", keyButton(0x48), "Keyboard", "", "KP_Up"},
                      InfoCase{"a scan code without a key", keyButton(0x7F, true), "Keyboard", "K", "127"},
                      InfoCase{"mouse side button", QVariant::fromValue(InputMouse::Side1), "Mouse", "M", "4"},
                      InfoCase{"pad 1 button B", QVariant::fromValue(InputXinput(0, 13)), "Xbox controller #1",
                               "Xbox1:", "B"},
                      InfoCase{"pad 2 right trigger", QVariant::fromValue(InputXinput(1, 17)), "Xbox controller #2",
                               "Xbox2:", "RightTrigger"},
                      InfoCase{"pad button beyond the table", QVariant::fromValue(InputXinput(0, 18)),
                               "Xbox controller #1", "Xbox1:", "Unknown"},
                      InfoCase{"HID button",
                               QVariant::fromValue(InputHid(0, QByteArrayLiteral("[1234:ABCD] Acme Pedal"),
                                                            QByteArrayLiteral("[1234:ABCD]:"))),
                               "[1234:ABCD] Acme Pedal", "[1234:ABCD]:", "0"},
                      InfoCase{"not a button", QVariant(42), "Unknown", "", "Unknown"}));

// Uses the same stream version as the settings file.
QByteArray streamedVariant(const QVariant &value) {
	QByteArray bytes;
	QDataStream stream(&bytes, QIODevice::WriteOnly);
	stream.setVersion(QDataStream::Qt_5_0);
	stream << value;
	return bytes;
}

// Builds the header of a variant holding a user type. Fixed leading bytes come first, then the
// name length as a quint32 counting the trailing NUL, then the name itself. Append mode places the
// length after the fixed bytes.
QByteArray userTypeHeader(const char *name) {
	const QByteArray text(name, static_cast< int >(qstrlen(name)) + 1);
	QByteArray header = QByteArray::fromHex("0000040000");
	QDataStream stream(&header, QIODevice::Append);
	stream << static_cast< quint32 >(text.size());
	return header + text;
}

// registerInputMetaTypes must run first, because the header carries the registered type name. Each
// case must match the bytes exactly and read back as an equal variant.
TEST(ButtonValues, EveryKindStreamsAsTheSettingsFileHoldsIt) {
	registerInputMetaTypes();
	const struct {
		QVariant value;
		const char *name;
		QByteArray body;
	} cases[] = {
	    {keyButton(0x1D, true), "InputKeyboard", QByteArray::fromHex("01001D")},
	    {QVariant::fromValue(InputMouse::Left), "InputMouse", QByteArray::fromHex("00000001")},
	    {QVariant::fromValue(InputXinput(3, 17)), "InputXinput", QByteArray::fromHex("0311")},
	    {QVariant::fromValue(InputHid(2, QByteArrayLiteral("[1:2] \xC3\xA9"), QByteArrayLiteral("[1:2]:"))), "InputHid",
	     QByteArray::fromHex("00000002"
	                         "0000000E005B0031003A0032005D002000E9"
	                         "0000000C005B0031003A0032005D003A")},
	};
	for (const auto &c : cases) {
		const QByteArray bytes = streamedVariant(c.value);
		EXPECT_EQ(bytes.toHex(), (userTypeHeader(c.name) + c.body).toHex()) << c.name;
		QDataStream reader(bytes);
		reader.setVersion(QDataStream::Qt_5_0);
		QVariant back;
		reader >> back;
		EXPECT_EQ(back, c.value) << c.name;
	}
}

} // namespace
