#ifndef DRENOT_PLATFORM_ASIODRIVER_H_
#define DRENOT_PLATFORM_ASIODRIVER_H_

#include "platform/AudioDeviceApi.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>

// The ASIO driver interface as a sound-card driver offers it: an in-process object per driver,
// created from its class id. On Windows the class ids come from the registry and the objects
// from COM; here class factories are entered into an in-process table (nothing enters one in a
// normal run, so no driver is found), and the machine-wide driver list is read from
// MachineSettings ("Software/ASIO").

using ASIOBool = long;
constexpr ASIOBool ASIOFalse = 0;
constexpr ASIOBool ASIOTrue = 1;

using ASIOError = long;
constexpr ASIOError ASE_OK = 0;
constexpr ASIOError ASE_SUCCESS = 0x3f4847a0;
constexpr ASIOError ASE_NotPresent = -1000;
constexpr ASIOError ASE_HWMalfunction = -999;
constexpr ASIOError ASE_InvalidParameter = -998;
constexpr ASIOError ASE_InvalidMode = -997;
constexpr ASIOError ASE_SPNotAdvancing = -996;
constexpr ASIOError ASE_NoClock = -995;
constexpr ASIOError ASE_NoMemory = -994;

using ASIOSampleRate = double;
using ASIOSampleType = long;
constexpr ASIOSampleType ASIOSTInt16LSB = 16;
constexpr ASIOSampleType ASIOSTInt24LSB = 17;
constexpr ASIOSampleType ASIOSTInt32LSB = 18;
constexpr ASIOSampleType ASIOSTFloat32LSB = 19;

// Selectors of asioMessage.
constexpr long kAsioSelectorSupported = 1;
constexpr long kAsioEngineVersion = 2;
constexpr long kAsioResetRequest = 3;
constexpr long kAsioBufferSizeChange = 4;
constexpr long kAsioResyncRequest = 5;
constexpr long kAsioLatenciesChanged = 6;
constexpr long kAsioSupportsTimeInfo = 7;
constexpr long kAsioSupportsTimeCode = 8;
constexpr long kAsioMMCCommand = 9;
constexpr long kAsioSupportsInputMonitor = 10;

struct ASIOSamples {
	unsigned long hi = 0;
	unsigned long lo = 0;
};

struct ASIOTimeStamp {
	unsigned long hi = 0;
	unsigned long lo = 0;
};

struct ASIOTimeInfo {
	double speed = 0.0;
	ASIOTimeStamp systemTime;
	ASIOSamples samplePosition;
	ASIOSampleRate sampleRate = 0.0;
	unsigned long flags = 0;
};

struct ASIOTime {
	ASIOTimeInfo timeInfo;
};

struct ASIOChannelInfo {
	long channel = 0;
	ASIOBool isInput = ASIOFalse;
	ASIOBool isActive = ASIOFalse;
	long channelGroup = 0;
	ASIOSampleType type = 0;
	char name[32] = {};
};

struct ASIOBufferInfo {
	ASIOBool isInput = ASIOFalse;
	long channelNum = 0;
	void *buffers[2] = {nullptr, nullptr};
};

struct ASIOCallbacks {
	void (*bufferSwitch)(long doubleBufferIndex, ASIOBool directProcess) = nullptr;
	void (*sampleRateDidChange)(ASIOSampleRate rate) = nullptr;
	long (*asioMessage)(long selector, long value, void *message, double *opt) = nullptr;
	ASIOTime *(*bufferSwitchTimeInfo)(ASIOTime *params, long doubleBufferIndex, ASIOBool directProcess) = nullptr;
};

/// One driver object. Reference counted: the creator holds one reference and gives it back with
/// Release.
class IASIO {
public:
	virtual unsigned long AddRef() = 0;
	virtual unsigned long Release() = 0;

	virtual ASIOBool init(void *sysHandle) = 0;
	/// Writes at most 32 characters including the terminator.
	virtual void getDriverName(char *name) = 0;
	virtual long getDriverVersion() = 0;
	/// Writes at most 124 characters including the terminator.
	virtual void getErrorMessage(char *string) = 0;
	virtual ASIOError start() = 0;
	virtual ASIOError stop() = 0;
	virtual ASIOError getChannels(long *numInputChannels, long *numOutputChannels) = 0;
	virtual ASIOError getBufferSize(long *minSize, long *maxSize, long *preferredSize, long *granularity) = 0;
	virtual ASIOError getSampleRate(ASIOSampleRate *sampleRate) = 0;
	virtual ASIOError setSampleRate(ASIOSampleRate sampleRate) = 0;
	virtual ASIOError getSamplePosition(ASIOSamples *samplePosition, ASIOTimeStamp *timeStamp) = 0;
	virtual ASIOError getChannelInfo(ASIOChannelInfo *info) = 0;
	virtual ASIOError createBuffers(ASIOBufferInfo *bufferInfos, long numChannels, long bufferSize,
	                                ASIOCallbacks *callbacks) = 0;
	virtual ASIOError disposeBuffers() = 0;
	virtual ASIOError controlPanel() = 0;

protected:
	virtual ~IASIO() = default;
};

// The class-id part of COM that the driver list and the driver creation use (HRESULT, GUID and
// the common result codes come from the audio device layer).

constexpr HRESULT NOERROR = 0;
constexpr HRESULT CO_E_CLASSSTRING = static_cast< HRESULT >(0x800401F3u);
constexpr unsigned long CLSCTX_INPROC_SERVER = 0x1;

using CLSID = GUID;
using IID = GUID;

/// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (hexadecimal digits in either case) into *clsid;
/// NOERROR on success, CO_E_CLASSSTRING for any other text (*clsid is then zeroed).
HRESULT CLSIDFromString(const QString &text, CLSID *clsid);

/// Creates the driver object of the class. Drivers are in-process objects whose class id is also
/// their interface id, so riid must equal clsid; E_POINTER without an out pointer,
/// REGDB_E_CLASSNOTREG for a class no factory is entered for or when the factory refuses.
HRESULT CoCreateInstance(const CLSID &clsid, void *outer, unsigned long context, const IID &riid, void **object);

/// The in-process class table behind CoCreateInstance.
namespace AsioDriverClasses {

/// Makes a new object with one reference, or null when it cannot.
using Factory = std::function< IASIO *() >;

/// Enters (or replaces) the factory of a class; a test build enters its fake drivers here.
void registerClass(const CLSID &clsid, Factory factory);
void unregisterClass(const CLSID &clsid);

} // namespace AsioDriverClasses

#endif
