/*
 * Finds the usable ASIO drivers in the machine-wide settings, opens one for capture and turns its
 * buffer halves into float samples for the audio pipeline. The constructor, on the GUI thread,
 * creates the driver, reads back its rate, picks the buffer size and creates one input buffer per
 * chosen microphone and speaker channel. run then publishes the object through a process-wide
 * pointer and starts the driver. From then on the static callbacks forward each buffer switch to
 * bufferSwitch on the driver's thread. shutDown ends the waiting thread before stopping and
 * releasing the driver, and a deferred initialiser registers the backend only when a usable driver
 * exists.
 */
#include "audio/ASIOInput.h"

#include "platform/MessageBox.h"
#include "platform/NativeSettings.h"
#include "settings/GlobalState.h"
#include "settings/Settings.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

/// Drivers that are known not to work as capture devices.
const char *const kSkippedClassIds[] = {
    "{a91eaba1-cf4c-11d3-b96a-00a0c9c7b61a}",
    "{e3186861-3a74-11d1-aef8-0080ad153287}",
    "{232685c6-6548-49d8-846d-4141a3ef7560}",
};

/// The plain driver callbacks reach the running input through this pointer; only one ASIO input
/// exists at a time.
std::atomic< ASIOInput * > g_callbackTarget{nullptr};

QString translated(const char *text) {
	return QCoreApplication::translate("ASIOInput", text);
}

void pause() {
	// Many drivers misbehave when called in quick succession.
	QThread::msleep(10);
}

} // namespace

namespace ASIODrivers {

// A sub-key is skipped when its name is over 255 characters or its CLSID value fails to parse, so
// a damaged entry drops only that driver.
QList< ASIODriverInfo > usable(const MachineSettings &machine) {
	QList< ASIODriverInfo > drivers;
	const QString root = QStringLiteral("Software/ASIO");
	for (const QString &name : machine.childGroups(root)) {
		if (name.size() > 255) {
			continue;
		}
		// The value is cut to 255 bytes, then to 38 characters (the length of a braced class id),
		// and lower-cased so that it compares equal to the skip list whatever case the entry uses.
		QByteArray value = machine.value(root + QLatin1Char('/') + name + QStringLiteral("/CLSID")).toString().toUtf8();
		value.truncate(255);
		const QString clsid = QString::fromUtf8(value).left(38).toLower().trimmed();
		bool skipped = false;
		for (const char *skip : kSkippedClassIds) {
			skipped = skipped || clsid == QLatin1String(skip);
		}
		CLSID parsed;
		if (skipped || FAILED(CLSIDFromString(clsid, &parsed))) {
			continue;
		}
		drivers.append({name, clsid});
	}
	return drivers;
}

IASIO *create(const QString &clsid) {
	CLSID id;
	if (FAILED(CLSIDFromString(clsid, &id))) {
		return nullptr;
	}
	void *object = nullptr;
	// The class id also serves as the interface id asked for.
	if (FAILED(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, id, &object))) {
		return nullptr;
	}
	return static_cast< IASIO * >(object);
}

// At 48000 Hz perTenMs is 480, a whole number. 480 is then taken when it lies in [minSize,
// maxSize] and is minSize or minSize plus a multiple of a positive granularity; for example min 64
// and granularity 32 give (480 - 64) % 32 == 0. At 22050 Hz perTenMs is 220.5, wanted rounds to
// 221 and no exact match is tried.
long bufferSizeFor(ASIOSampleRate rate, long minSize, long maxSize, long preferredSize, long granularity) {
	Q_UNUSED(preferredSize);
	const double perTenMs = rate / 100.0;
	const long wanted = std::lround(perTenMs);
	if (perTenMs == std::floor(perTenMs)) {
		qDebug("ASIOInput: Exact buffer match possible.");
		if (minSize <= wanted && wanted <= maxSize &&
		    (wanted == minSize || (granularity >= 1 && (wanted - minSize) % granularity == 0))) {
			return wanted;
		}
	}
	// When there is no exact match, any granularity other than 0 (negative included) gives half of
	// wanted, so 221 gives 110. Granularity 0 gives minSize.
	long size;
	if (granularity != 0) {
		size = wanted / 2;
	} else {
		qWarning("ASIOInput: Single buffer size");
		size = minSize;
	}
	qWarning("ASIOInput: Buffer mismatch mode. Wanted %li, got %li", wanted, size);
	return size;
}

bool isSupportedSampleType(ASIOSampleType type) {
	// This relies on the order of the sample type values: every type from Int16LSB to Float32LSB
	// inclusive counts.
	return type >= ASIOSTInt16LSB && type <= ASIOSTFloat32LSB;
}

void convertSamples(ASIOSampleType type, const void *in, float *out, long frames, long stride) {
	if (!in || !out) {
		return;
	}
	// Samples are read with memcpy, so the driver buffer need not be aligned for the wider types.
	const auto *bytes = static_cast< const unsigned char * >(in);
	switch (type) {
	case ASIOSTInt16LSB:
		for (long i = 0; i < frames; ++i) {
			std::int16_t v;
			std::memcpy(&v, bytes + 2 * i, sizeof(v));
			// -32768 maps to -1.0 and 32767 to just under 1.
			out[i * stride] = static_cast< float >(v) / 32768.0f;
		}
		break;
	case ASIOSTInt24LSB:
		for (long i = 0; i < frames; ++i) {
			const unsigned char *p = bytes + 3 * i;
			// The three bytes fill the top 24 bits of a 32-bit word, so the third byte carries the
			// sign and the 32-bit scale applies. For example, bytes 00 00 80 give 0x80000000,
			// which is -1.0.
			const std::uint32_t u = (static_cast< std::uint32_t >(p[0]) << 8) |
			                        (static_cast< std::uint32_t >(p[1]) << 16) |
			                        (static_cast< std::uint32_t >(p[2]) << 24);
			out[i * stride] =
			    static_cast< float >(static_cast< double >(static_cast< std::int32_t >(u)) / 2147483648.0);
		}
		break;
	case ASIOSTInt32LSB:
		for (long i = 0; i < frames; ++i) {
			std::int32_t v;
			std::memcpy(&v, bytes + 4 * i, sizeof(v));
			// The division is done in double, so all 32 bits take part before the single rounding
			// to float.
			out[i * stride] = static_cast< float >(static_cast< double >(v) / 2147483648.0);
		}
		break;
	case ASIOSTFloat32LSB:
		for (long i = 0; i < frames; ++i) {
			// Float samples are copied bit for bit, without scaling.
			std::memcpy(&out[i * stride], bytes + 4 * i, sizeof(float));
		}
		break;
	default:
		break;
	}
}

long messageReply(long selector, long value) {
	switch (selector) {
	// Here the driver asks whether a selector is understood: the listed ones get 1, all others 0.
	case kAsioSelectorSupported:
		switch (value) {
		case kAsioEngineVersion:
		case kAsioResetRequest:
		case kAsioResyncRequest:
		case kAsioLatenciesChanged:
		case kAsioSupportsTimeInfo:
		case kAsioSupportsTimeCode:
		case kAsioSupportsInputMonitor:
			return 1;
		default:
			return 0;
		}
	case kAsioEngineVersion:
		return 2;
	case kAsioResetRequest:
		// The driver's buffers no longer match what was set up; the capture stays as it is
		// until audio is restarted.
		qWarning("ASIOInput: kAsioResetRequest");
		return 1;
	case kAsioResyncRequest:
	case kAsioLatenciesChanged:
	case kAsioSupportsTimeInfo:
		return 1;
	default:
		return 0;
	}
}

} // namespace ASIODrivers

ASIOInput::ASIOInput(const Settings &settings) {
	m_callbacks.bufferSwitch = &ASIOInput::bufferSwitchCallback;
	m_callbacks.sampleRateDidChange = &ASIOInput::sampleRateChangedCallback;
	m_callbacks.asioMessage = &ASIOInput::asioMessageCallback;
	m_callbacks.bufferSwitchTimeInfo = &ASIOInput::bufferSwitchTimeInfoCallback;

	m_micCount = settings.asio_microphone.size();
	m_speakerCount = settings.asio_speaker.size();
	// With no microphone or no speaker channel the driver is never opened, so m_driver stays null
	// and run returns at once.
	if (m_micCount == 0 || m_speakerCount == 0) {
		MessageBoxW(nullptr,
		            translated("You need to select at least one microphone and one speaker source to use ASIO."),
		            QStringLiteral("Drenot"), MB_OK | MB_ICONWARNING);
		return;
	}

	bool failed = true;
	m_driver = ASIODrivers::create(settings.asio_class);
	if (m_driver && m_driver->init(nullptr)) {
		ASIOSampleRate rate = 0.0;
		// 48000 Hz is asked for, but everything after uses the rate read back, so a driver that
		// refuses keeps its own rate.
		m_driver->setSampleRate(48000.0);
		m_driver->getSampleRate(&rate);
		if (!(rate > 0.0)) {
			// Nothing to capture at; without buffers the thread ends at once.
			releaseDriver();
			return;
		}
		long minSize = 0;
		long maxSize = 0;
		long preferredSize = 0;
		long granularity = 0;
		m_driver->getBufferSize(&minSize, &maxSize, &preferredSize, &granularity);
		m_bufferSize = ASIODrivers::bufferSizeFor(rate, minSize, maxSize, preferredSize, granularity);

		// Entries below m_micCount are microphones and the rest are speakers, all opened as
		// inputs. getChannelInfo fills in each channel's sample type, which bufferSwitch converts
		// by.
		const int count = m_micCount + m_speakerCount;
		m_bufferInfos.assign(static_cast< std::size_t >(count), ASIOBufferInfo());
		m_channelInfos.assign(static_cast< std::size_t >(count), ASIOChannelInfo());
		for (int i = 0; i < count; ++i) {
			const QVariant channel =
			    i < m_micCount ? settings.asio_microphone.at(i) : settings.asio_speaker.at(i - m_micCount);
			m_bufferInfos[i].isInput = ASIOTrue;
			m_bufferInfos[i].channelNum = channel.toInt();
			m_channelInfos[i].isInput = ASIOTrue;
			m_channelInfos[i].channel = channel.toInt();
			m_driver->getChannelInfo(&m_channelInfos[i]);
			pause();
		}

		// The mixer is set up from these counts and the read-back rate, so they are set before
		// initializeMixer; both sides share one rate.
		micChannels = static_cast< unsigned int >(m_micCount);
		echoChannels = static_cast< unsigned int >(m_speakerCount);
		micFrequency = static_cast< unsigned int >(std::lround(rate));
		echoFrequency = micFrequency;
		initializeMixer();

		// m_work holds one interleaved block for the wider side: 2 microphones, 3 speakers and 480
		// samples give 3 × 480 = 1440 floats.
		if (m_bufferSize > 0 &&
		    m_driver->createBuffers(m_bufferInfos.data(), count, m_bufferSize, &m_callbacks) == ASE_OK) {
			m_buffersCreated = true;
			m_work.assign(static_cast< std::size_t >(std::max(m_micCount, m_speakerCount) * m_bufferSize), 0.0f);
			failed = false;
		}
	}
	// Every failure after the channel check releases the driver and tells the user; the thread
	// then finds no driver.
	if (failed) {
		releaseDriver();
		MessageBoxW(nullptr, translated("Opening selected ASIO device failed. No input will be done."),
		            QStringLiteral("Drenot"), MB_OK | MB_ICONERROR);
	}
}

ASIOInput::~ASIOInput() {
	shutDown();
}

void ASIOInput::shutDown() {
	{
		std::lock_guard< std::mutex > locker(m_doneLock);
		m_finished = true;
		m_done.notify_all();
	}
	wait();
	if (m_driver) {
		m_driver->stop();
		if (m_buffersCreated) {
			m_driver->disposeBuffers();
		}
		m_buffersCreated = false;
		releaseDriver();
	}
	ASIOInput *self = this;
	// The pointer is cleared only while it still names this object, so an input registered since
	// then is left alone.
	g_callbackTarget.compare_exchange_strong(self, nullptr);
}

void ASIOInput::releaseDriver() {
	if (m_driver) {
		m_driver->Release();
		m_driver = nullptr;
	}
}

void ASIOInput::run() {
	if (!m_driver) {
		return;
	}
	// The pointer is published before start, so the first callback already finds this object.
	g_callbackTarget.store(this);
	m_driver->start();
	std::unique_lock< std::mutex > locker(m_doneLock);
	// The loop guards against wakeups without m_finished and against a notify sent before the wait
	// began.
	while (!m_finished) {
		m_done.wait(locker);
	}
}

void ASIOInput::bufferSwitch(long index) {
	// Only indices 0 and 1 name buffer halves.
	if ((index != 0 && index != 1) || m_bufferSize <= 0) {
		return;
	}
	const std::size_t needed = static_cast< std::size_t >(std::max(m_micCount, m_speakerCount) * m_bufferSize);
	if (m_work.size() < needed) {
		m_work.resize(needed);
	}
	// Speaker channel i lands at m_work[i], m_work[i + speakerCount], and so on; with 2 speakers,
	// sample n of channel 1 goes to index 2n + 1.
	for (int i = 0; i < m_speakerCount; ++i) {
		const int c = m_micCount + i;
		ASIODrivers::convertSamples(m_channelInfos[c].type, m_bufferInfos[c].buffers[index], m_work.data() + i,
		                            m_bufferSize, m_speakerCount);
	}
	// addEcho runs before the microphone conversion reuses the same block.
	addEcho(m_work.data(), static_cast< unsigned int >(m_bufferSize));
	for (int i = 0; i < m_micCount; ++i) {
		ASIODrivers::convertSamples(m_channelInfos[i].type, m_bufferInfos[i].buffers[index], m_work.data() + i,
		                            m_bufferSize, m_micCount);
	}
	addMic(m_work.data(), static_cast< unsigned int >(m_bufferSize));
}

// The driver calls plain functions, so the object comes from the process-wide pointer; a call
// while that pointer is null, before run or after shutDown, does nothing.
void ASIOInput::bufferSwitchCallback(long index, ASIOBool directProcess) {
	Q_UNUSED(directProcess);
	ASIOInput *input = g_callbackTarget.load();
	if (!input) {
		return;
	}
	ASIOSamples position;
	ASIOTimeStamp stamp;
	input->m_driver->getSamplePosition(&position, &stamp);
	input->bufferSwitch(index);
}

ASIOTime *ASIOInput::bufferSwitchTimeInfoCallback(ASIOTime *params, long index, ASIOBool directProcess) {
	Q_UNUSED(directProcess);
	ASIOInput *input = g_callbackTarget.load();
	if (input) {
		input->bufferSwitch(index);
	}
	return params;
}

// A rate change is only logged; capture keeps the rate it was set up with.
void ASIOInput::sampleRateChangedCallback(ASIOSampleRate rate) {
	Q_UNUSED(rate);
	qWarning("ASIOInput: sampleRateChanged");
}

long ASIOInput::asioMessageCallback(long selector, long value, void *message, double *opt) {
	Q_UNUSED(message);
	Q_UNUSED(opt);
	return ASIODrivers::messageReply(selector, value);
}

ASIOAudioInputRegistrar::ASIOAudioInputRegistrar() : AudioInputRegistrar(QStringLiteral("ASIO"), 0) {
	echoOptions = {EchoCancelMode::SpeexMixedChannel, EchoCancelMode::SpeexMultichannel};
}

AudioInput *ASIOAudioInputRegistrar::create() {
	return new ASIOInput(g_globalState->settings);
}

// Channels and driver come from the asio_* settings instead, so there is no current device, no
// choices, and storing a choice changes nothing.
QVariant ASIOAudioInputRegistrar::currentDevice() {
	return QVariant();
}

QList< AudioDeviceChoice > ASIOAudioInputRegistrar::deviceChoices() {
	return {};
}

void ASIOAudioInputRegistrar::storeDeviceChoice(const QVariant &choice, Settings &settings) {
	Q_UNUSED(choice);
	Q_UNUSED(settings);
}

bool ASIOAudioInputRegistrar::supportsEchoCancel(EchoCancelMode mode, const QString &outputSystem) const {
	Q_UNUSED(outputSystem);
	return mode == EchoCancelMode::SpeexMixedChannel || mode == EchoCancelMode::SpeexMultichannel;
}

ASIOInit::ASIOInit(PageRegistrationFactory pageFactory) : m_pageFactory(std::move(pageFactory)) {}

// A machine with no sub-key at all is logged at debug level, and one with sub-keys but none usable
// as a warning. The registrar and, given a factory, the page registration are made only past both
// checks.
void ASIOInit::initialize() {
	if (!g_globalState || !g_globalState->settings.enable_asio) {
		qDebug("ASIOInput: ASIO forcefully disabled via 'asio/enable' config option.");
		return;
	}
	const MachineSettings machine;
	if (machine.childGroups(QStringLiteral("Software/ASIO")).isEmpty()) {
		qDebug("ASIO: No valid devices found, disabling");
		return;
	}
	if (ASIODrivers::usable(machine).isEmpty()) {
		qWarning("ASIO: No valid devices found, disabling");
		return;
	}
	m_registrar = std::make_unique< ASIOAudioInputRegistrar >();
	if (m_pageFactory) {
		m_pageRegistration = m_pageFactory();
	}
}

void ASIOInit::destroy() {
	m_registrar.reset();
	m_pageRegistration.reset();
}

void registerAsioBackend(ASIOInit::PageRegistrationFactory pageFactory) {
	// This function-local static is built on the first call with its factory; later calls change
	// nothing.
	static ASIOInit init(std::move(pageFactory));
	Q_UNUSED(init);
}

#include "moc_ASIOInput.cpp"
