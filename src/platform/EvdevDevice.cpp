/*
 * Opens Linux input device nodes through libevdev and reads their events. openEvdevDevice checks
 * that the path is a character device, then records the device's name, ids, key codes and absolute
 * axes in an EvdevDescription. The returned LibevdevDevice owns both the descriptor and the
 * libevdev handle and frees them when destroyed. next() wraps libevdev's read and switches into
 * sync mode after the kernel dropped events, until the events that restore the state are used up.
 */
#include "platform/EvdevDevice.h"

#include <libevdev/libevdev.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool EvdevDescription::hasKey(quint16 code) const {
	// Binary search needs keys ascending, which the ascending code loop in openEvdevDevice
	// provides.
	return std::binary_search(keys.begin(), keys.end(), code);
}

const EvdevDescription::Axis *EvdevDescription::axis(quint16 code) const {
	// Linear search; null when the device has no such axis.
	for (const Axis &entry : axes) {
		if (entry.code == code) {
			return &entry;
		}
	}
	return nullptr;
}

namespace {

class LibevdevDevice final : public EvdevDevice {
public:
	LibevdevDevice(int fd, libevdev *device, EvdevDescription description)
	    : m_fd(fd), m_device(device), m_description(std::move(description)) {}
	~LibevdevDevice() override {
		libevdev_free(m_device);
		::close(m_fd);
	}
	LibevdevDevice(const LibevdevDevice &) = delete;
	LibevdevDevice &operator=(const LibevdevDevice &) = delete;

	int fd() const override { return m_fd; }
	const EvdevDescription &description() const override { return m_description; }

	Read next(input_event &event) override {
		const int status =
		    libevdev_next_event(m_device, m_syncing ? LIBEVDEV_READ_FLAG_SYNC : LIBEVDEV_READ_FLAG_NORMAL, &event);
		// A dropped batch starts sync mode; the SYN_DROPPED marker itself is skipped and the
		// restoring events follow.
		if (status == LIBEVDEV_READ_STATUS_SYNC) {
			// After a dropped batch libevdev hands out the events that restore the device's state.
			m_syncing = true;
			return event.type == EV_SYN && event.code == SYN_DROPPED ? next(event) : Read::Event;
		}
		if (status == LIBEVDEV_READ_STATUS_SUCCESS) {
			return Read::Event;
		}
		if (status == -EAGAIN) {
			// In sync mode EAGAIN means the restoring events are exhausted; back in normal mode
			// the ordinary queue is read again.
			if (m_syncing) {
				m_syncing = false;
				return next(event);
			}
			return Read::Again;
		}
		if (status == -EINTR) {
			return next(event);
		}
		// Any other status ends reading of this device.
		return Read::Gone;
	}

private:
	const int m_fd;
	libevdev *const m_device;
	const EvdevDescription m_description;
	bool m_syncing = false;
};

} // namespace

std::unique_ptr< EvdevDevice > openEvdevDevice(const QString &path) {
	const QByteArray native = path.toLocal8Bit();
	const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0) {
		return nullptr;
	}
	struct stat info = {};
	libevdev *device = nullptr;
	// On any failure the descriptor is closed here, since no device object owns it yet.
	if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || libevdev_new_from_fd(fd, &device) < 0) {
		::close(fd);
		return nullptr;
	}
	EvdevDescription description;
	description.path = path;
	description.name = QByteArray(libevdev_get_name(device));
	description.vendor = static_cast< quint16 >(libevdev_get_id_vendor(device));
	description.product = static_cast< quint16 >(libevdev_get_id_product(device));
	for (unsigned int code = 0; code <= KEY_MAX; ++code) {
		if (libevdev_has_event_code(device, EV_KEY, code)) {
			description.keys.push_back(static_cast< quint16 >(code));
		}
	}
	for (unsigned int code = 0; code <= ABS_MAX; ++code) {
		// Only codes that have axis info and are reported as EV_ABS become axes, with their
		// minimum and maximum.
		if (const input_absinfo *abs = libevdev_get_abs_info(device, code)) {
			if (libevdev_has_event_code(device, EV_ABS, code)) {
				description.axes.push_back({static_cast< quint16 >(code), abs->minimum, abs->maximum});
			}
		}
	}
	return std::make_unique< LibevdevDevice >(fd, device, std::move(description));
}
