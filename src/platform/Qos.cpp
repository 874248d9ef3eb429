/*
 * Marks sockets for quality of service by writing a TOS or traffic-class byte derived from the
 * DSCP value, plus SO_PRIORITY, and saves each socket's earlier values under a flow id.
 * QOSCreateHandle allocates a per-handle table. QOSAddSocketToFlow reads the old marks, applies
 * the new ones (rolling back on failure) and records them. QOSRemoveSocketFromFlow looks the flow
 * up, drops it and writes the saved values back. The handle's mutex guards only the table and its
 * counter; socket options are set outside it, and every failure returns false with errno set.
 */
#include "platform/Qos.h"

#include <QtCore/QHash>

#include <cerrno>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>

#include <mutex>

namespace {

// The socket's marks as they were before its flow; the socket is kept so a removal naming another
// socket is refused.
struct SocketMarks {
	int socket = -1;
	int family = AF_UNSPEC;
	int tos = 0;
	int tclass = 0;
	int priority = 0;
};

// Flow ids come from nextFlow, which starts at 1, so 0 is never issued; the mutex guards both the
// counter and the table.
struct QosHandle {
	std::mutex mutex;
	QOS_FLOWID nextFlow = 1;
	QHash< QOS_FLOWID, SocketMarks > flows;
};

// Linux lets unprivileged processes use priorities 0 to 6.
int priorityForTrafficType(QOS_TRAFFIC_TYPE trafficType) {
	switch (trafficType) {
	case QOSTrafficTypeBackground:
		return 1;
	case QOSTrafficTypeExcellentEffort:
		return 4;
	case QOSTrafficTypeAudioVideo:
		return 5;
	case QOSTrafficTypeVoice:
	case QOSTrafficTypeControl:
		return 6;
	case QOSTrafficTypeBestEffort:
		break;
	}
	return 0;
}

// Anything getsockname cannot name, such as a non-socket descriptor, yields AF_UNSPEC, which
// QOSAddSocketToFlow turns into ENOTSOCK.
int socketFamily(int socket) {
	sockaddr_storage address{};
	socklen_t length = sizeof(address);
	if (getsockname(socket, reinterpret_cast< sockaddr * >(&address), &length) != 0) {
		return AF_UNSPEC;
	}
	return address.ss_family;
}

// An option that cannot be read counts as 0, so a later restore writes 0 for it.
int readOption(int socket, int level, int name) {
	int value = 0;
	socklen_t length = sizeof(value);
	if (getsockopt(socket, level, name, &value, &length) != 0) {
		return 0;
	}
	return value;
}

bool writeOption(int socket, int level, int name, int value) {
	return setsockopt(socket, level, name, &value, sizeof(value)) == 0;
}

// The traffic class byte carries the DSCP in its upper six bits. An IPv6 socket may also send
// IPv4-mapped traffic, which takes its mark from IP_TOS; that option is tried as well.
// Setting IP_TOS also resets the socket priority on Linux, so the priority comes last.
bool applyMarks(int socket, int family, int tos, int priority) {
	bool ok = true;
	if (family == AF_INET6) {
		ok = writeOption(socket, IPPROTO_IPV6, IPV6_TCLASS, tos);
		writeOption(socket, IPPROTO_IP, IP_TOS, tos);
	} else {
		ok = writeOption(socket, IPPROTO_IP, IP_TOS, tos);
	}
	return writeOption(socket, SOL_SOCKET, SO_PRIORITY, priority) && ok;
}

} // namespace

int qosDscpForTrafficType(QOS_TRAFFIC_TYPE trafficType) {
	switch (trafficType) {
	case QOSTrafficTypeBackground:
		return 8; // CS1
	case QOSTrafficTypeExcellentEffort:
		return 18; // AF21
	case QOSTrafficTypeAudioVideo:
		return 34; // AF41
	case QOSTrafficTypeVoice:
		return 46; // EF
	case QOSTrafficTypeControl:
		return 48; // CS6
	case QOSTrafficTypeBestEffort:
		break;
	}
	return 0;
}

bool QOSLoadLibrary() {
	return true;
}

bool QOSCreateHandle(const QOS_VERSION *version, QOS_HANDLE *handle) {
	if (!version || !handle || version->MajorVersion != 1 || version->MinorVersion != 0) {
		errno = EINVAL;
		return false;
	}
	*handle = new QosHandle();
	return true;
}

bool QOSCloseHandle(QOS_HANDLE handle) {
	if (!handle) {
		errno = EINVAL;
		return false;
	}
	delete static_cast< QosHandle * >(handle);
	return true;
}

bool QOSAddSocketToFlow(QOS_HANDLE handle, int socket, const sockaddr *, QOS_TRAFFIC_TYPE trafficType, std::uint32_t,
                        QOS_FLOWID *flowId) {
	if (!handle || !flowId || socket < 0) {
		errno = EINVAL;
		return false;
	}
	const int family = socketFamily(socket);
	if (family != AF_INET && family != AF_INET6) {
		errno = ENOTSOCK;
		return false;
	}
	// The old marks are read before anything changes, so both the rollback below and
	// QOSRemoveSocketFromFlow can put them back.
	SocketMarks previous;
	previous.socket = socket;
	previous.family = family;
	previous.tos = readOption(socket, IPPROTO_IP, IP_TOS);
	previous.tclass = family == AF_INET6 ? readOption(socket, IPPROTO_IPV6, IPV6_TCLASS) : 0;
	previous.priority = readOption(socket, SOL_SOCKET, SO_PRIORITY);

	// The DSCP sits in the upper six bits of the byte: Voice gives 46 << 2 = 184, with priority 6.
	const int tos = qosDscpForTrafficType(trafficType) << 2;
	if (!applyMarks(socket, family, tos, priorityForTrafficType(trafficType))) {
		const int error = errno;
		// On an IPv6 socket the saved traffic class is written back through both options. errno is
		// kept across the rollback so the caller sees the first failure's cause.
		applyMarks(socket, family, family == AF_INET6 ? previous.tclass : previous.tos, previous.priority);
		errno = error;
		return false;
	}

	auto *qos = static_cast< QosHandle * >(handle);
	std::lock_guard< std::mutex > lock(qos->mutex);
	// The flow is recorded only after the marks succeeded, so a failed call leaves no entry
	// behind.
	const QOS_FLOWID id = qos->nextFlow++;
	qos->flows.insert(id, previous);
	*flowId = id;
	return true;
}

bool QOSRemoveSocketFromFlow(QOS_HANDLE handle, int socket, QOS_FLOWID flowId, std::uint32_t) {
	if (!handle) {
		errno = EINVAL;
		return false;
	}
	auto *qos = static_cast< QosHandle * >(handle);
	SocketMarks previous;
	{
		std::lock_guard< std::mutex > lock(qos->mutex);
		auto it = qos->flows.find(flowId);
		// Both the id and the socket must match; a mismatch leaves the flow in place.
		if (it == qos->flows.end() || it->socket != socket) {
			errno = ENOENT;
			return false;
		}
		previous = *it;
		qos->flows.erase(it);
	}
	if (previous.family == AF_INET6) {
		writeOption(socket, IPPROTO_IPV6, IPV6_TCLASS, previous.tclass);
	}
	// The result depends only on the priority write and, on IPv4 sockets, the IP_TOS write; the
	// IPv6 writes are made but their results are not checked.
	const bool ok = writeOption(socket, IPPROTO_IP, IP_TOS, previous.tos) || previous.family == AF_INET6;
	return writeOption(socket, SOL_SOCKET, SO_PRIORITY, previous.priority) && ok;
}
