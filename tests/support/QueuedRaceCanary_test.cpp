// A deliberate data race across queued signals, built only in the ThreadSanitizer set. A worker
// thread writes a plain field and then emits a signal queued to an object of a third thread; the
// main thread, once it sees (through a relaxed atomic, which orders nothing) that the worker is
// done, receives a queued call of its own and reads the field. Qt orders neither access against
// the other: the worker's signal is delivered elsewhere. scripts/tsan requires the sanitizer to
// report this race (with this file in the report); if it does not, the test support's account of
// Qt's hand-overs orders more than Qt does and hides races between our threads.

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

/// Takes readings on its own thread; lastReading is the plain field both threads touch. It has a
/// cache line of its own: the sanitizer keeps a few accesses per eight bytes, and the main thread's
/// many loads of done beside it could push the worker's write out before the read is checked.
class Sampler : public QObject {
	Q_OBJECT
public:
	alignas(64) int lastReading = 0;

signals:
	void readingTaken();
	void localTick();

public slots:
	void takeReading() {
		lastReading = 42;
		emit readingTaken();
		done.store(true, std::memory_order_relaxed);
	}

public:
	alignas(64) std::atomic< bool > done{false};
};

/// Sits in a third thread and receives the worker's signal.
class Listener : public QObject {
	Q_OBJECT
public slots:
	void onReadingTaken() {}
};

/// Lives in the main thread and reads the field when its own queued call comes.
class Reader : public QObject {
	Q_OBJECT
public:
	explicit Reader(Sampler &sampler) : m_sampler(sampler) {}
	int seen = -1;

signals:
	void readNow();

public slots:
	void read() { seen = m_sampler.lastReading; }

private:
	Sampler &m_sampler;
};

TEST(QueuedRaceCanary, AFieldTouchedByTwoThreadsThatOnlyEmitQueuedSignalsElsewhereIsReported) {
	QThread workerThread;
	QThread listenerThread;
	Sampler sampler;
	Listener listener;
	sampler.moveToThread(&workerThread);
	listener.moveToThread(&listenerThread);
	QObject::connect(&sampler, &Sampler::readingTaken, &listener, &Listener::onReadingTaken, Qt::QueuedConnection);
	Reader reader(sampler);
	QObject::connect(&reader, &Reader::readNow, &reader, &Reader::read, Qt::QueuedConnection);
	workerThread.start();
	listenerThread.start();

	QMetaObject::invokeMethod(&sampler, &Sampler::takeReading, Qt::QueuedConnection);
	while (!sampler.done.load(std::memory_order_relaxed)) {
		QThread::yieldCurrentThread();
	}
	emit reader.readNow();
	QCoreApplication::processEvents();

	EXPECT_EQ(reader.seen, 42);
	workerThread.quit();
	listenerThread.quit();
	ASSERT_TRUE(workerThread.wait(10000));
	ASSERT_TRUE(listenerThread.wait(10000));
}

} // namespace

#include "QueuedRaceCanary_test.moc"
