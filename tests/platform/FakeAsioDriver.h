#ifndef DRENOT_TESTS_PLATFORM_FAKEASIODRIVER_H_
#define DRENOT_TESTS_PLATFORM_FAKEASIODRIVER_H_

#include "platform/AsioDriver.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/// What a fake driver reports and what it was asked; shared by every object of its class, so a
/// test can read it after the driver was released.
struct FakeAsioState {
	struct Channel {
		QString name;
		ASIOSampleType type = ASIOSTFloat32LSB;
	};

	// Reported.
	QString driverName = QStringLiteral("Fake Driver");
	long version = 7;
	bool initSucceeds = true;
	QString errorMessage;
	/// Rates the driver accepts; getSampleRate reports the last accepted one (0 before).
	std::vector< double > acceptedRates = {48000.0};
	long minSize = 64;
	long maxSize = 2048;
	long preferredSize = 256;
	long granularity = 1;
	std::vector< Channel > inputs;
	long outputs = 2;
	ASIOError createBuffersResult = ASE_OK;
	/// Value of every sample of input channel c is (c + 1) / 16 in the channel's type.
	static float sampleValue(long channel) { return static_cast< float >(channel + 1) / 16.0f; }

	// Observed.
	std::mutex lock;
	QStringList calls;
	void *initHandle = nullptr;
	long createdBufferSize = 0;
	std::vector< long > createdChannels;
	std::atomic< int > liveObjects{0};
	std::atomic< int > switches{0};
	std::thread::id callbackThread;

	void record(const QString &call) {
		std::lock_guard< std::mutex > guard(lock);
		calls << call;
	}
	QStringList recorded() {
		std::lock_guard< std::mutex > guard(lock);
		return calls;
	}
};

/// Enters a fake driver class for the lifetime of the object. Its objects implement the driver
/// interface and, between start and stop, call the buffer callbacks from a thread of their own.
class FakeAsioDriverClass {
public:
	explicit FakeAsioDriverClass(const QString &clsid);
	~FakeAsioDriverClass();
	FakeAsioDriverClass(const FakeAsioDriverClass &) = delete;
	FakeAsioDriverClass &operator=(const FakeAsioDriverClass &) = delete;

	const std::shared_ptr< FakeAsioState > state = std::make_shared< FakeAsioState >();

private:
	CLSID m_clsid;
};

#endif
