/*
 * Tests the static helpers of WASAPISystem: mapping the role setting to an ERole, checking a
 * device's mix format, listing device choices, and opening a device with a fallback. Each
 * parameterised suite feeds a table of rows through one test body. MixFormatClient stands in for a
 * real audio client, so checkMixFormat sees exactly the format a row builds. The device tests run
 * against the virtual device set, which the VirtualDevicesTest fixture selects through an
 * environment variable and resets before each test. The last test points the pulse backend at a
 * socket that does not exist, so no enumerator can be created.
 */
#include "AudioLogCollector.h"
#include "TempEnvironment.h"
#include "audio/WASAPINotificationClient.h"
#include "audio/WASAPISystem.h"
#include "platform/VirtualAudioDevices.h"
#include "settings/Settings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Selects the virtual backend through the environment and resets its state in SetUp. Sessions or
// devices that one test adds therefore do not carry over into the next. env is a member so its
// settings last for the whole test.
class VirtualDevicesTest : public ::testing::Test {
protected:
	void SetUp() override {
		env.set("DRENOT_AUDIO_DEVICES", "virtual");
		VirtualAudioDevices::reset();
	}
	TempEnvironment env;
};

// One row of the role table: the raw setting text and the role it must map to.
struct RoleCase {
	const char *setting;
	ERole role;
};

class RoleFromSettings : public ::testing::TestWithParam< RoleCase > {};

// Each row sets only wasapi_role on a default-constructed Settings, so the mapping alone decides
// the result.
TEST_P(RoleFromSettings, MapsTheWord) {
	Settings settings;
	settings.wasapi_role = QString::fromLatin1(GetParam().setting);
	EXPECT_EQ(WASAPISystem::roleFromSettings(settings), GetParam().role);
}

// The rows show that surrounding spaces and letter case are ignored ("  Multimedia " gives
// eMultimedia, "CONSOLE" gives eConsole). Both an empty string and an unrecognised word such as
// speaker give eCommunications.
INSTANTIATE_TEST_SUITE_P(Words, RoleFromSettings,
                         ::testing::Values(RoleCase{"  Multimedia ", eMultimedia}, RoleCase{"CONSOLE", eConsole},
                                           RoleCase{"communications", eCommunications}, RoleCase{"", eCommunications},
                                           RoleCase{"speaker", eCommunications}));

/// An audio client that only answers GetMixFormat, with a format the test builds.
class MixFormatClient : public IAudioClient {
public:
	// m_make runs on every GetMixFormat call, so each call hands back a fresh allocation that the
	// caller owns and must free.
	explicit MixFormatClient(std::function< WAVEFORMATEX *() > make) : m_make(std::move(make)) {}
	HRESULT GetMixFormat(WAVEFORMATEX **format) override {
		*format = m_make();
		// A null format from the factory is reported as AUDCLNT_E_DEVICE_INVALIDATED. That is how
		// the NoFormat row gets its expected hr in the log line.
		return *format ? S_OK : AUDCLNT_E_DEVICE_INVALIDATED;
	}
	// The remaining methods all return E_FAIL; in these tests only GetMixFormat carries data.
	HRESULT Initialize(AUDCLNT_SHAREMODE, DWORD, REFERENCE_TIME, REFERENCE_TIME, const WAVEFORMATEX *) override {
		return E_FAIL;
	}
	HRESULT GetBufferSize(UINT32 *) override { return E_FAIL; }
	HRESULT GetStreamLatency(REFERENCE_TIME *) override { return E_FAIL; }
	HRESULT GetCurrentPadding(UINT32 *) override { return E_FAIL; }
	HRESULT IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX *, WAVEFORMATEX **) override { return E_FAIL; }
	HRESULT GetDevicePeriod(REFERENCE_TIME *, REFERENCE_TIME *) override { return E_FAIL; }
	HRESULT Start() override { return E_FAIL; }
	HRESULT Stop() override { return E_FAIL; }
	HRESULT SetEventHandle(AudioEvent *) override { return E_FAIL; }
	HRESULT GetCaptureClient(std::shared_ptr< IAudioCaptureClient > *) override { return E_FAIL; }
	HRESULT GetRenderClient(std::shared_ptr< IAudioRenderClient > *) override { return E_FAIL; }

private:
	std::function< WAVEFORMATEX *() > m_make;
};

// Builds a plain two-channel 48 kHz format with CoTaskMemAlloc, to match the CoTaskMemFree at the
// end of the test. Block align is channels times bytes per sample: 16 bits gives 2*16/8 = 4 bytes,
// and 48000*4 = 192000 bytes per second.
WAVEFORMATEX *plainFormat(std::uint16_t tag, std::uint16_t bits) {
	auto *f = static_cast< WAVEFORMATEX * >(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
	f->wFormatTag = tag;
	f->nChannels = 2;
	f->nSamplesPerSec = 48000;
	f->wBitsPerSample = bits;
	f->nBlockAlign = static_cast< std::uint16_t >(2 * bits / 8);
	f->nAvgBytesPerSec = 48000 * f->nBlockAlign;
	return f;
}

// Starts from the extensible layout that allocateWaveFormat returns, then overwrites the
// sub-format GUID and the bit depth. The cast works because WAVEFORMATEXTENSIBLE begins with a
// WAVEFORMATEX.
WAVEFORMATEX *extensibleFormat(const GUID &sub, std::uint16_t bits) {
	WAVEFORMATEX *f = allocateWaveFormat(true, 2, 48000, 3);
	auto *ext = reinterpret_cast< WAVEFORMATEXTENSIBLE * >(f);
	ext->SubFormat = sub;
	f->wBitsPerSample = bits;
	return f;
}

// One row: a factory for the mix format, whether checkMixFormat must accept it, the sample format
// index to report (checked only when accepted), whether an extensible pointer must come back, and
// a log fragment that must appear (null for none).
struct MixCase {
	const char *label;
	std::function< WAVEFORMATEX *() > make;
	bool accepted;
	int sampleFormat;
	bool extensible;
	const char *warning;
};

class CheckMixFormat : public ::testing::TestWithParam< MixCase > {};

TEST_P(CheckMixFormat, AcceptsOnlyFloat32AndPcm16) {
	const MixCase &c = GetParam();
	AudioLogCollector log;
	MixFormatClient client(c.make);
	WAVEFORMATEX *format = nullptr;
	WAVEFORMATEXTENSIBLE *ext = nullptr;
	// Starts at -1, so an accepted row that never writes sampleFormat fails the comparison.
	int sampleFormat = -1;
	const bool ok = WASAPISystem::checkMixFormat("WASAPIOutput", "Output", &client, &format, &ext, &sampleFormat);
	EXPECT_EQ(ok, c.accepted);
	if (c.accepted) {
		EXPECT_EQ(sampleFormat, c.sampleFormat);
	}
	// ext must be set exactly for extensible formats. When set, it must point at the same
	// allocation as format.
	EXPECT_EQ(ext != nullptr, c.extensible);
	if (ext) {
		EXPECT_EQ(static_cast< void * >(ext), static_cast< void * >(format));
	}
	if (c.warning) {
		EXPECT_TRUE(log.contains(QString::fromLatin1(c.warning))) << log.messages().join('\n').toStdString();
	}
	// format is freed for rejected rows too, since the factory's allocation comes back through it
	// either way.
	CoTaskMemFree(format);
}

// A sub-format GUID that is neither the PCM nor the IEEE float sub-type, used to reach the
// rejection path for extensible formats.
const GUID kOtherSubFormat = {0x00000092, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Only 16-bit PCM and 32-bit float are accepted, in plain or extensible form, reporting index 0
// for PCM and 1 for float. The log text prints the tag in decimal, so 0x55 appears as 85. The
// final lambda names each instance by its label.
INSTANTIATE_TEST_SUITE_P(
    Formats, CheckMixFormat,
    ::testing::Values(
        MixCase{"Pcm16", [] { return plainFormat(WAVE_FORMAT_PCM, 16); }, true, 0, false, nullptr},
        MixCase{"Pcm8", [] { return plainFormat(WAVE_FORMAT_PCM, 8); }, false, 0, false,
                "unexpected number of bits per sample for PCM: 8"},
        MixCase{"Float32", [] { return plainFormat(WAVE_FORMAT_IEEE_FLOAT, 32); }, true, 1, false, nullptr},
        MixCase{"Float64", [] { return plainFormat(WAVE_FORMAT_IEEE_FLOAT, 64); }, false, 1, false,
                "unexpected number of bits per sample for IEEE Float: 64"},
        MixCase{"OtherTag", [] { return plainFormat(0x55, 16); }, false, 0, false,
                "format tag is not IEEE Float or PCM but: 85"},
        MixCase{"ExtensibleFloat", [] { return extensibleFormat(KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, 32); }, true, 1, true,
                nullptr},
        MixCase{"ExtensiblePcm", [] { return extensibleFormat(KSDATAFORMAT_SUBTYPE_PCM, 16); }, true, 0, true, nullptr},
        MixCase{"ExtensibleOther", [] { return extensibleFormat(kOtherSubFormat, 16); }, false, 0, true,
                "Subformat is not IEEE Float or PCM but:"},
        MixCase{"NoFormat", [] { return static_cast< WAVEFORMATEX * >(nullptr); }, false, 0, false,
                "WASAPIOutput: Output GetMixFormat failed: hr=0x88890004"}),
    [](const ::testing::TestParamInfo< MixCase > &info) { return std::string(info.param.label); });

// The first choice is the default-device entry, whose value is an empty string. The virtual render
// set adds exactly one more entry, the speakers, with their id as the value and their name for
// display.
TEST_F(VirtualDevicesTest, DeviceChoicesStartWithTheDefaultDevice) {
	const QList< AudioDeviceChoice > choices = WASAPISystem::deviceChoices(eRender);
	ASSERT_EQ(choices.size(), 2);
	EXPECT_EQ(choices[0].display, QStringLiteral("Default Device"));
	EXPECT_EQ(choices[0].value.toString(), QString());
	EXPECT_EQ(choices[1].value.toString(), QString::fromLatin1(VirtualAudioDevices::kSpeakersId));
	EXPECT_EQ(choices[1].display, QStringLiteral("Virtual Speakers"));
}

// An id the virtual set lacks makes openDevice log the failure and return the default capture
// device instead. The fallback device is then listed both among default devices in use and among
// devices in use.
TEST_F(VirtualDevicesTest, MissingStoredDeviceFallsBackToTheDefault) {
	AudioLogCollector log;
	WASAPINotificationClient notifications(VirtualAudioDevices::enumerator());
	auto device =
	    WASAPISystem::openDevice(QStringLiteral("unplugged-headset"), eCapture, eCommunications, notifications);
	ASSERT_TRUE(device);
	QString id;
	device->GetId(&id);
	EXPECT_EQ(id, QString::fromLatin1(VirtualAudioDevices::kMicrophoneId));
	EXPECT_TRUE(log.contains(QStringLiteral("WASAPI: Failed to open selected device unplugged-headset "
	                                        "unplugged-headset (df=1, e=2, hr=0x80070490), falling back to default")))
	    << log.messages().join('\n').toStdString();
	EXPECT_EQ(notifications.defaultDevicesInUse(), QStringList{id});
	EXPECT_EQ(notifications.devicesInUse(), QStringList{id});
}

// A device opened by its own id goes into devicesInUse only, unlike the fallback above, so
// defaultDevicesInUse stays empty.
TEST_F(VirtualDevicesTest, SelectedDeviceIsRecordedOnlyAsInUse) {
	WASAPINotificationClient notifications(VirtualAudioDevices::enumerator());
	const QString id = QString::fromLatin1(VirtualAudioDevices::kSpeakersId);
	ASSERT_TRUE(WASAPISystem::openDevice(id, eRender, eConsole, notifications));
	EXPECT_EQ(notifications.devicesInUse(), QStringList{id});
	EXPECT_TRUE(notifications.defaultDevicesInUse().isEmpty());
}

// With the pulse backend aimed at a missing socket, no enumerator can be made. deviceList comes
// back empty, openDevice returns nothing, and the failure is logged. The notification client gets
// a null enumerator to match.
TEST(WASAPISystemNoDevices, WithoutAnyServerTheListsAreEmptyAndNothingOpens) {
	TempEnvironment env;
	env.set("DRENOT_AUDIO_DEVICES", "pulse");
	env.set("PULSE_SERVER", "unix:/nonexistent/drenot-test-socket");
	AudioLogCollector log;
	EXPECT_TRUE(WASAPISystem::deviceList(eRender).isEmpty());
	WASAPINotificationClient notifications(nullptr);
	EXPECT_FALSE(WASAPISystem::openDevice(QString(), eRender, eCommunications, notifications));
	EXPECT_TRUE(log.contains(QStringLiteral("WASAPI: Failed to instantiate enumerator: hr=0x88890010")))
	    << log.messages().join('\n').toStdString();
}

} // namespace
