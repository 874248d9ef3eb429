/*
 * Checks when WASAPINotificationClient emits doResetAudio, using the virtual device backend
 * selected through DRENOT_AUDIO_DEVICES. Each parameterised case opens nothing, the default
 * communications microphone, or the selected speakers through WASAPISystem::openDevice with the
 * client, then injects one device event and counts the signals. A reset is expected only when the
 * event touches what was opened: a default change for the role in use, a format or speaker-layout
 * change, or the device coming back. After a reset the in-use lists are empty, so repeating the
 * event emits nothing. A last test checks the client's COM interfaces and reference counts.
 */
#include "TempEnvironment.h"
#include "audio/WASAPINotificationClient.h"
#include "audio/WASAPISystem.h"
#include "platform/VirtualAudioDevices.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kMic = QString::fromLatin1(VirtualAudioDevices::kMicrophoneId);
const QString kSpeakers = QString::fromLatin1(VirtualAudioDevices::kSpeakersId);
// A property key equal to neither watched key; a change to it must not cause a reset.
const PROPERTYKEY kOtherKey = {{0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}}, 9};

enum class Opened { Nothing, DefaultMic, SelectedSpeakers };

struct ResetCase {
	const char *label;
	Opened opened;
	std::function< void() > inject;
	bool resets;
};

class NotificationReset : public ::testing::TestWithParam< ResetCase > {
protected:
	// Selects the virtual backend and resets its devices, so no case sees another case's changes.
	void SetUp() override {
		env.set("DRENOT_AUDIO_DEVICES", "virtual");
		VirtualAudioDevices::reset();
	}
	TempEnvironment env;
};

TEST_P(NotificationReset, ResetsOnlyForDevicesInUse) {
	const ResetCase &c = GetParam();
	WASAPINotificationClient client(VirtualAudioDevices::enumerator());
	QSignalSpy resets(&client, &WASAPINotificationClient::doResetAudio);
	if (c.opened == Opened::DefaultMic) {
		// An empty id opens the default capture device for the communications role, which is what
		// makes default changes matter.
		ASSERT_TRUE(WASAPISystem::openDevice(QString(), eCapture, eCommunications, client));
	} else if (c.opened == Opened::SelectedSpeakers) {
		ASSERT_TRUE(WASAPISystem::openDevice(kSpeakers, eRender, eCommunications, client));
	}
	c.inject();
	EXPECT_EQ(resets.count(), c.resets ? 1 : 0);
	if (c.resets) {
		EXPECT_TRUE(client.devicesInUse().isEmpty());
		EXPECT_TRUE(client.defaultDevicesInUse().isEmpty());
		// The lists describe what was opened since the last reset: the same event again does nothing.
		c.inject();
		EXPECT_EQ(resets.count(), 1);
	}
}

INSTANTIATE_TEST_SUITE_P(
    Events, NotificationReset,
    ::testing::Values(
        ResetCase{"DefaultChangeForConsoleRoleIgnored", Opened::DefaultMic,
                  [] { VirtualAudioDevices::fireDefaultDeviceChanged(eCapture, eConsole, kMic); }, false},
        ResetCase{"DefaultChangeForCommunicationsResets", Opened::DefaultMic,
                  [] { VirtualAudioDevices::fireDefaultDeviceChanged(eCapture, eCommunications, kMic); }, true},
        ResetCase{"DefaultChangeWithoutDefaultInUseIgnored", Opened::SelectedSpeakers,
                  [] { VirtualAudioDevices::fireDefaultDeviceChanged(eRender, eCommunications, kSpeakers); }, false},
        ResetCase{"NewDefaultForEveryRoleResetsOnce", Opened::DefaultMic,
                  [] {
	                  // Adding a device and making it the capture default sends default-change
	                  // notifications; exactly one reset is expected, since the first one clears
	                  // the in-use lists.
	                  VirtualAudioDevices::addDevice(eCapture, QStringLiteral("usb-mic"), QStringLiteral("USB"));
	                  VirtualAudioDevices::setDefaultDevice(eCapture, QStringLiteral("usb-mic"));
                  },
                  true},
        ResetCase{"FormatChangeOfDeviceInUseResets", Opened::SelectedSpeakers,
                  [] { VirtualAudioDevices::firePropertyValueChanged(kSpeakers, PKEY_AudioEngine_DeviceFormat); },
                  true},
        ResetCase{"SpeakerLayoutChangeResets", Opened::DefaultMic,
                  [] { VirtualAudioDevices::firePropertyValueChanged(kMic, PKEY_AudioEndpoint_PhysicalSpeakers); },
                  true},
        ResetCase{"FormatChangeOfOtherDeviceIgnored", Opened::DefaultMic,
                  [] { VirtualAudioDevices::firePropertyValueChanged(kSpeakers, PKEY_AudioEngine_DeviceFormat); },
                  false},
        ResetCase{"OtherPropertyIgnored", Opened::SelectedSpeakers,
                  [] { VirtualAudioDevices::firePropertyValueChanged(kSpeakers, kOtherKey); }, false},
        ResetCase{"FormatChangeBeforeAnyOpenIgnored", Opened::Nothing,
                  [] { VirtualAudioDevices::firePropertyValueChanged(kSpeakers, PKEY_AudioEngine_DeviceFormat); },
                  false},
        ResetCase{"DeviceInUseAddedAgainResets", Opened::SelectedSpeakers,
                  [] { VirtualAudioDevices::fireDeviceAdded(kSpeakers); }, true},
        ResetCase{"DeviceInUseActiveAgainResets", Opened::SelectedSpeakers,
                  [] { VirtualAudioDevices::setDeviceState(kSpeakers, DEVICE_STATE_ACTIVE); }, true},
        ResetCase{"RemovalDoesNothing", Opened::SelectedSpeakers,
                  [] {
	                  // Neither a removal nor an unplugged state resets; only the device coming
	                  // back does.
	                  VirtualAudioDevices::fireDeviceRemoved(kSpeakers);
	                  VirtualAudioDevices::setDeviceState(kSpeakers, DEVICE_STATE_UNPLUGGED);
                  },
                  false},
        ResetCase{"UnknownStateIgnored", Opened::SelectedSpeakers,
                  [] { VirtualAudioDevices::setDeviceState(kSpeakers, 0x40); }, false},
        ResetCase{"OtherDeviceAddedIgnored", Opened::SelectedSpeakers,
                  [] { VirtualAudioDevices::fireDeviceAdded(QStringLiteral("elsewhere")); }, false}),
    [](const ::testing::TestParamInfo< ResetCase > &info) { return std::string(info.param.label); });

// Built without an enumerator, so only the COM surface is used. Both supported interfaces return
// the object, and an unrelated GUID, a property key's fmtid here, gives E_NOINTERFACE and nulls
// the out pointer. The two successful queries each added a reference, so Release returns 2 and
// then 1.
TEST(NotificationClientIdentity, AnswersOnlyItsTwoInterfaces) {
	WASAPINotificationClient client(nullptr);
	void *object = nullptr;
	EXPECT_EQ(client.QueryInterface(WASAPINotificationClient::IID_IMMNotificationClient, &object), S_OK);
	EXPECT_EQ(object, static_cast< IMMNotificationClient * >(&client));
	EXPECT_EQ(client.QueryInterface(WASAPINotificationClient::IID_IUnknown, &object), S_OK);
	EXPECT_EQ(client.QueryInterface(PKEY_Device_FriendlyName.fmtid, &object), E_NOINTERFACE);
	EXPECT_EQ(object, nullptr);
	EXPECT_EQ(client.Release(), 2u);
	EXPECT_EQ(client.Release(), 1u);
}

} // namespace
