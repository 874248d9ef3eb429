#ifndef DRENOT_PLATFORM_EVDEVDEVICE_H_
#define DRENOT_PLATFORM_EVDEVDEVICE_H_

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <linux/input.h>

#include <memory>
#include <vector>

/// What an input device under /dev/input offers.
struct EvdevDescription {
	QString path;
	QByteArray name;
	quint16 vendor = 0;
	quint16 product = 0;
	/// Its EV_KEY codes (keys and buttons), in ascending order.
	std::vector< quint16 > keys;
	struct Axis {
		quint16 code = 0;
		int minimum = 0;
		int maximum = 0;
	};
	/// Its EV_ABS axes.
	std::vector< Axis > axes;

	bool hasKey(quint16 code) const;
	const Axis *axis(quint16 code) const;
};

/// One open input device. The reader polls fd() and reads events until next() says Again.
class EvdevDevice {
public:
	enum class Read { Event, Again, Gone };

	virtual ~EvdevDevice() = default;
	virtual int fd() const = 0;
	virtual const EvdevDescription &description() const = 0;
	/// The next event, also those that restore the state after the kernel dropped some.
	virtual Read next(input_event &event) = 0;
};

/// Opens the device node read-only and non-blocking; null when it cannot be opened or described.
std::unique_ptr< EvdevDevice > openEvdevDevice(const QString &path);

#endif
