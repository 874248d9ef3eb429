#ifndef DRENOT_TESTS_CONNECTION_BYTEQUEUEDEVICE_H_
#define DRENOT_TESTS_CONNECTION_BYTEQUEUEDEVICE_H_

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>

#include <cstring>

/// A sequential device that delivers the bytes appended to it, like a socket receiving a stream
/// piece by piece.
class ByteQueueDevice : public QIODevice {
public:
	ByteQueueDevice() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

	void append(const QByteArray &bytes) { m_bytes.append(bytes); }

	bool isSequential() const override { return true; }
	qint64 bytesAvailable() const override { return m_bytes.size() + QIODevice::bytesAvailable(); }

protected:
	qint64 readData(char *data, qint64 maxSize) override {
		const int count = static_cast< int >(qMin< qint64 >(maxSize, m_bytes.size()));
		if (count > 0) {
			// A read of nothing may come with no buffer at all.
			memcpy(data, m_bytes.constData(), static_cast< size_t >(count));
		}
		m_bytes.remove(0, count);
		return count;
	}
	qint64 writeData(const char *, qint64) override { return -1; }

private:
	QByteArray m_bytes;
};

#endif
