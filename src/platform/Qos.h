#ifndef DRENOT_PLATFORM_QOS_H_
#define DRENOT_PLATFORM_QOS_H_

#include <cstdint>

struct sockaddr;

// Quality-of-service tagging in the shape of the Windows qWave calls. A flow marks a socket's
// packets with a DSCP value (IP_TOS, IPV6_TCLASS) and a socket priority (SO_PRIORITY) chosen by
// the traffic type; removing the flow puts back what the socket had before.

using QOS_HANDLE = void *;
using QOS_FLOWID = std::uint32_t;

struct QOS_VERSION {
	std::uint16_t MajorVersion;
	std::uint16_t MinorVersion;
};

enum QOS_TRAFFIC_TYPE {
	QOSTrafficTypeBestEffort = 0,
	QOSTrafficTypeBackground = 1,
	QOSTrafficTypeExcellentEffort = 2,
	QOSTrafficTypeAudioVideo = 3,
	QOSTrafficTypeVoice = 4,
	QOSTrafficTypeControl = 5,
};

constexpr std::uint32_t QOS_NON_ADAPTIVE_FLOW = 0x00000002u;

/// Stands for loading the quality-of-service library; nothing needs loading here, so it succeeds.
bool QOSLoadLibrary();

/// Creates a handle for version 1.0; false (errno set) for any other version.
bool QOSCreateHandle(const QOS_VERSION *version, QOS_HANDLE *handle);

/// Closes the handle; flows still open keep their marks.
bool QOSCloseHandle(QOS_HANDLE handle);

/// Marks the socket's traffic by the traffic type and returns a new flow id (never 0). The
/// destination is accepted for the shape of the call; marks apply to the whole socket.
bool QOSAddSocketToFlow(QOS_HANDLE handle, int socket, const sockaddr *destination, QOS_TRAFFIC_TYPE trafficType,
                        std::uint32_t flags, QOS_FLOWID *flowId);

/// Ends the flow and restores the socket's previous marks; false (errno set) for an unknown flow.
bool QOSRemoveSocketFromFlow(QOS_HANDLE handle, int socket, QOS_FLOWID flowId, std::uint32_t flags);

/// The DSCP value a traffic type is marked with (0 for best effort).
int qosDscpForTrafficType(QOS_TRAFFIC_TYPE trafficType);

#endif
