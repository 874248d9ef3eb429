#include "FakeAsioDriver.h"

#include <chrono>
#include <cstring>

namespace {

// Gives the bytes in one sample: 2 for Int16LSB, 3 for packed Int24LSB, and 4 for every other
// type. The 4-byte case covers Int32LSB and the float layout that fill writes by default.
int bytesPerSample(ASIOSampleType type) {
	switch (type) {
	case ASIOSTInt16LSB:
		return 2;
	case ASIOSTInt24LSB:
		return 3;
	default:
		return 4;
	}
}

// Writes the same value into frames samples of the given type, little-endian, scaling it to the
// integer range for the integer types. For example, channel 0's value 1/16 times 32768 becomes
// 2048 in Int16LSB. The caller's buffer must hold frames * bytesPerSample(type) bytes.
void fill(ASIOSampleType type, float value, unsigned char *out, long frames) {
	for (long i = 0; i < frames; ++i) {
		switch (type) {
		case ASIOSTInt16LSB: {
			const auto v = static_cast< std::int16_t >(value * 32768.0f);
			std::memcpy(out + 2 * i, &v, 2);
			break;
		}
		case ASIOSTInt24LSB: {
			// Scaled into a 32-bit integer, then stored as its low three bytes with the least
			// significant byte first.
			const auto v = static_cast< std::int32_t >(value * 8388608.0f);
			out[3 * i] = static_cast< unsigned char >(v & 0xFF);
			out[3 * i + 1] = static_cast< unsigned char >((v >> 8) & 0xFF);
			out[3 * i + 2] = static_cast< unsigned char >((v >> 16) & 0xFF);
			break;
		}
		case ASIOSTInt32LSB: {
			const auto v = static_cast< std::int32_t >(static_cast< double >(value) * 2147483648.0);
			std::memcpy(out + 4 * i, &v, 4);
			break;
		}
		default:
			std::memcpy(out + 4 * i, &value, 4);
			break;
		}
	}
}

class FakeAsioDriver final : public IASIO {
public:
	explicit FakeAsioDriver(std::shared_ptr< FakeAsioState > state) : m_state(std::move(state)) {
		++m_state->liveObjects;
	}

	unsigned long AddRef() override { return ++m_references; }
	// The count starts at one from construction, so the creator holds the first reference. The
	// Release that brings the count to zero records the call and deletes the object.
	unsigned long Release() override {
		const unsigned long left = --m_references;
		if (left == 0) {
			m_state->record(QStringLiteral("Release"));
			delete this;
		}
		return left;
	}

	ASIOBool init(void *handle) override {
		m_state->record(QStringLiteral("init"));
		m_state->initHandle = handle;
		return m_state->initSucceeds ? ASIOTrue : ASIOFalse;
	}
	void getDriverName(char *name) override { std::strncpy(name, m_state->driverName.toLocal8Bit().constData(), 31); }
	long getDriverVersion() override { return m_state->version; }
	void getErrorMessage(char *text) override {
		std::strncpy(text, m_state->errorMessage.toLocal8Bit().constData(), 123);
	}
	ASIOError start() override {
		m_state->record(QStringLiteral("start"));
		// Returns ASE_NotPresent when createBuffers was never called, when the buffers were
		// disposed, or when a callback thread already runs. This keeps a second start from
		// spawning another thread.
		if (m_buffers.empty() || m_thread.joinable()) {
			return ASE_NotPresent;
		}
		m_running = true;
		m_thread = std::thread([this] { runCallbacks(); });
		return ASE_OK;
	}
	ASIOError stop() override {
		m_state->record(QStringLiteral("stop"));
		halt();
		return ASE_OK;
	}
	ASIOError getChannels(long *inputs, long *outputs) override {
		*inputs = static_cast< long >(m_state->inputs.size());
		*outputs = m_state->outputs;
		return ASE_OK;
	}
	ASIOError getBufferSize(long *minSize, long *maxSize, long *preferredSize, long *granularity) override {
		*minSize = m_state->minSize;
		*maxSize = m_state->maxSize;
		*preferredSize = m_state->preferredSize;
		*granularity = m_state->granularity;
		return ASE_OK;
	}
	ASIOError getSampleRate(ASIOSampleRate *rate) override {
		*rate = m_rate;
		return ASE_OK;
	}
	ASIOError setSampleRate(ASIOSampleRate rate) override {
		// Only an exact match with an accepted rate is taken. A refused rate keeps the previous
		// rate, which is 0 until some rate was accepted.
		for (double accepted : m_state->acceptedRates) {
			if (accepted == rate) {
				m_rate = rate;
				return ASE_OK;
			}
		}
		return ASE_NoClock;
	}
	ASIOError getSamplePosition(ASIOSamples *position, ASIOTimeStamp *stamp) override {
		// Reports the number of buffer switches so far as the sample position, in its low word
		// only.
		position->lo = static_cast< unsigned long >(m_state->switches.load());
		stamp->lo = 0;
		return ASE_OK;
	}
	ASIOError getChannelInfo(ASIOChannelInfo *info) override {
		if (info->channel < 0 || info->channel >= static_cast< long >(m_state->inputs.size())) {
			return ASE_InvalidParameter;
		}
		const FakeAsioState::Channel &channel = m_state->inputs[static_cast< std::size_t >(info->channel)];
		info->type = channel.type;
		info->isActive = ASIOFalse;
		info->channelGroup = 0;
		std::memset(info->name, 0, sizeof(info->name));
		// The name is zeroed first and copied with one byte to spare, so it stays terminated even
		// when it is cut short.
		std::strncpy(info->name, channel.name.toLocal8Bit().constData(), sizeof(info->name) - 1);
		return ASE_OK;
	}
	ASIOError createBuffers(ASIOBufferInfo *infos, long count, long size, ASIOCallbacks *callbacks) override {
		m_state->record(QStringLiteral("createBuffers"));
		// Lets a test force a failure after the call is recorded, but before the size, callbacks
		// or channels are stored.
		if (m_state->createBuffersResult != ASE_OK) {
			return m_state->createBuffersResult;
		}
		m_state->createdBufferSize = size;
		m_callbacks = *callbacks;
		for (long i = 0; i < count; ++i) {
			const long number = infos[i].channelNum;
			if (number < 0 || number >= static_cast< long >(m_state->inputs.size())) {
				return ASE_InvalidParameter;
			}
			m_state->createdChannels.push_back(number);
			const ASIOSampleType type = m_state->inputs[static_cast< std::size_t >(number)].type;
			Buffer buffer;
			buffer.channel = number;
			buffer.type = type;
			buffer.size = size;
			// Each half holds size zeroed samples. The data pointers of the two halves are handed
			// back through infos and are the memory the callback thread fills.
			for (auto &half : buffer.halves) {
				half.assign(static_cast< std::size_t >(size * bytesPerSample(type)), 0);
			}
			m_buffers.push_back(std::move(buffer));
			infos[i].buffers[0] = m_buffers.back().halves[0].data();
			infos[i].buffers[1] = m_buffers.back().halves[1].data();
		}
		return ASE_OK;
	}
	ASIOError disposeBuffers() override {
		m_state->record(QStringLiteral("disposeBuffers"));
		m_buffers.clear();
		return ASE_OK;
	}
	ASIOError controlPanel() override {
		m_state->record(QStringLiteral("controlPanel"));
		return ASE_OK;
	}

private:
	struct Buffer {
		long channel = 0;
		ASIOSampleType type = 0;
		long size = 0;
		std::vector< unsigned char > halves[2];
	};

	// Private because objects end only through Release. It joins the callback thread before the
	// buffers that thread fills are destroyed.
	~FakeAsioDriver() override {
		halt();
		--m_state->liveObjects;
	}

	void halt() {
		m_running = false;
		if (m_thread.joinable()) {
			m_thread.join();
		}
	}

	void runCallbacks() {
		m_state->callbackThread = std::this_thread::get_id();
		long half = 0;
		while (m_running) {
			for (Buffer &buffer : m_buffers) {
				fill(buffer.type, FakeAsioState::sampleValue(buffer.channel), buffer.halves[half].data(), buffer.size);
			}
			// Alternate between the two callback forms, as drivers with and without time information do.
			if (m_state->switches.load() % 2 == 0) {
				m_callbacks.bufferSwitch(half, ASIOTrue);
			} else {
				ASIOTime time;
				m_callbacks.bufferSwitchTimeInfo(&time, half, ASIOTrue);
			}
			++m_state->switches;
			half = 1 - half;
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
	}

	std::shared_ptr< FakeAsioState > m_state;
	std::atomic< unsigned long > m_references{1};
	ASIOSampleRate m_rate = 0.0;
	ASIOCallbacks m_callbacks;
	std::vector< Buffer > m_buffers;
	std::atomic< bool > m_running{false};
	std::thread m_thread;
};

} // namespace

FakeAsioDriverClass::FakeAsioDriverClass(const QString &clsid) {
	CLSIDFromString(clsid, &m_clsid);
	std::shared_ptr< FakeAsioState > shared = state;
	AsioDriverClasses::registerClass(m_clsid, [shared]() -> IASIO * { return new FakeAsioDriver(shared); });
}

FakeAsioDriverClass::~FakeAsioDriverClass() {
	AsioDriverClasses::unregisterClass(m_clsid);
}
