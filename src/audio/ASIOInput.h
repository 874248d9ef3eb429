#ifndef DRENOT_AUDIO_ASIOINPUT_H_
#define DRENOT_AUDIO_ASIOINPUT_H_

#include "audio/AudioInput.h"
#include "audio/AudioRegistrar.h"
#include "core/DeferInit.h"
#include "platform/AsioDriver.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class MachineSettings;
struct Settings;

/// One installed driver as the machine-wide list names it.
struct ASIODriverInfo {
	QString name;
	/// The class id text, lower case.
	QString clsid;
};

namespace ASIODrivers {

/// The usable drivers below "Software/ASIO" of the machine-wide settings: every sub-key with a
/// "CLSID" value that parses as a class id and is not one of the drivers known to be unusable.
QList< ASIODriverInfo > usable(const MachineSettings &machine);

/// The driver object of a class id text, with one reference; null when it cannot be made.
IASIO *create(const QString &clsid);

/// Samples per channel per buffer half for a rate and the driver's buffer sizes: 10 ms exactly
/// when the driver allows it, else half of that (granularity not 0) or the minimum.
long bufferSizeFor(ASIOSampleRate rate, long minSize, long maxSize, long preferredSize, long granularity);

/// Whether the capture path converts this sample type.
bool isSupportedSampleType(ASIOSampleType type);

/// Converts frames samples of a driver buffer into out[0], out[stride], out[2 * stride], ... as
/// floats in [-1, 1). Other sample types leave out unchanged.
void convertSamples(ASIOSampleType type, const void *in, float *out, long frames, long stride);

/// Answer of the input to the driver's message callback.
long messageReply(long selector, long value);

} // namespace ASIODrivers

/// Capture through an ASIO driver: microphone channels and, as echo reference, "speaker" input
/// channels that carry what the card plays. The whole capture pipeline runs on the driver's
/// callback thread; this object's thread only starts the driver and waits until destruction.
class ASIOInput : public AudioInput {
	Q_OBJECT
	Q_DISABLE_COPY(ASIOInput)
public:
	/// GUI thread. Opens the driver of asio_class with the chosen channels; tells the user (message
	/// box) when that is not possible, and the thread then ends at once.
	explicit ASIOInput(const Settings &settings);
	~ASIOInput() override;

	void run() override;

	/// Samples per channel per buffer half; 0 without an open driver.
	long bufferSize() const { return m_bufferSize; }
	bool hasDriver() const { return m_driver != nullptr; }

protected:
	/// Ends the thread, stops the driver and releases it; idempotent. The destructor calls it; a
	/// subclass that overrides the capture intake calls it first in its own destructor, so that no
	/// callback reaches a half-destroyed object.
	void shutDown();

	/// Driver callback thread: converts half index of every channel and feeds the pipeline,
	/// speakers first.
	void bufferSwitch(long index);

private:
	static void bufferSwitchCallback(long index, ASIOBool directProcess);
	static ASIOTime *bufferSwitchTimeInfoCallback(ASIOTime *params, long index, ASIOBool directProcess);
	static void sampleRateChangedCallback(ASIOSampleRate rate);
	static long asioMessageCallback(long selector, long value, void *message, double *opt);

	void releaseDriver();

	IASIO *m_driver = nullptr;
	int m_micCount = 0;
	int m_speakerCount = 0;
	long m_bufferSize = 0;
	std::vector< ASIOBufferInfo > m_bufferInfos;
	std::vector< ASIOChannelInfo > m_channelInfos;
	ASIOCallbacks m_callbacks;
	std::vector< float > m_work;
	bool m_buffersCreated = false;

	std::mutex m_doneLock;
	std::condition_variable m_done;
	bool m_finished = false;
};

class ASIOAudioInputRegistrar final : public AudioInputRegistrar {
public:
	ASIOAudioInputRegistrar();
	AudioInput *create() override;
	QVariant currentDevice() override;
	QList< AudioDeviceChoice > deviceChoices() override;
	void storeDeviceChoice(const QVariant &choice, Settings &settings) override;
	bool supportsEchoCancel(EchoCancelMode mode, const QString &outputSystem) const override;
	bool microphoneAccessDenied() override { return false; }
};

/// Registers the "ASIO" backend and its settings page after the settings are loaded, when the
/// machine has a usable driver and ASIO is enabled; removes both at shutdown.
class ASIOInit final : public DeferInit {
public:
	/// Makes the settings page registration (a higher layer owns the page); empty for none.
	using PageRegistrationFactory = std::function< std::shared_ptr< void >() >;

	explicit ASIOInit(PageRegistrationFactory pageFactory);
	void initialize() override;
	void destroy() override;

	bool registered() const { return m_registrar != nullptr; }

private:
	PageRegistrationFactory m_pageFactory;
	std::unique_ptr< ASIOAudioInputRegistrar > m_registrar;
	std::shared_ptr< void > m_pageRegistration;
};

/// Enters the ASIO backend's deferred initialiser; called once by start-up before the deferred
/// initialisers run, with the factory of the settings page registration.
void registerAsioBackend(ASIOInit::PageRegistrationFactory pageFactory);

#endif
