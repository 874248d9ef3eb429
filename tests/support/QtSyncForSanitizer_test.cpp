// The other side of the race canaries, built only in the ThreadSanitizer set: data handed from a
// worker thread to the main thread through each of the hand-overs Qt really orders must not be
// reported, so the test support's account of them (QtSyncForSanitizer.cpp) is not too narrow.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// Receives in the main thread whatever the worker hands over; value is written before the
/// hand-over and read after it.
class Receiver : public QObject {
	Q_OBJECT
public:
	int value = 0;
	int received = 0;

public slots:
	void take(int expected) {
		EXPECT_EQ(value, expected);
		++received;
	}

protected:
	void customEvent(QEvent *) override { take(value); }
};

class Sender : public QObject {
	Q_OBJECT
signals:
	void handedOver(int expected);
};

/// Runs one hand-over on a thread of its own, then waits in the main thread until it arrives.
void handOverFromAThread(Receiver &receiver, const std::function< void() > &handOver) {
	QThread *worker = QThread::create(handOver);
	worker->start();
	while (receiver.received == 0) {
		QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
	}
	ASSERT_TRUE(worker->wait(10000));
	delete worker;
}

TEST(QtSyncForSanitizer, AQueuedSignalOrdersTheEmittersWritesBeforeTheSlot) {
	Receiver receiver;
	Sender sender;
	QObject::connect(&sender, &Sender::handedOver, &receiver, &Receiver::take, Qt::QueuedConnection);
	handOverFromAThread(receiver, [&] {
		receiver.value = 1;
		emit sender.handedOver(1);
	});
}

TEST(QtSyncForSanitizer, AQueuedCallOrdersTheCallersWritesBeforeTheCall) {
	Receiver receiver;
	handOverFromAThread(receiver, [&] {
		receiver.value = 2;
		QMetaObject::invokeMethod(
		    &receiver, [&receiver] { receiver.take(2); }, Qt::QueuedConnection);
	});
}

TEST(QtSyncForSanitizer, AQueuedCallByNameOrdersTheCallersWritesBeforeTheCall) {
	Receiver receiver;
	handOverFromAThread(receiver, [&] {
		receiver.value = 3;
		QMetaObject::invokeMethod(&receiver, "take", Qt::QueuedConnection, Q_ARG(int, 3));
	});
}

TEST(QtSyncForSanitizer, APostedEventOrdersThePostersWritesBeforeItsDelivery) {
	Receiver receiver;
	handOverFromAThread(receiver, [&] {
		receiver.value = 4;
		QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
	});
}

TEST(QtSyncForSanitizer, AThreadsEndOrdersItsWritesBeforeAQueuedCallFromFinished) {
	Receiver receiver;
	QThread worker;
	QObject onWorker;
	onWorker.moveToThread(&worker);
	worker.start();
	QObject::connect(
	    &worker, &QThread::finished, &receiver, [&receiver] { receiver.take(5); }, Qt::QueuedConnection);
	QMetaObject::invokeMethod(
	    &onWorker,
	    [&] {
		    receiver.value = 5;
		    QThread::currentThread()->quit();
	    },
	    Qt::QueuedConnection);
	while (receiver.received == 0) {
		QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
	}
	ASSERT_TRUE(worker.wait(10000));
}

} // namespace

#include "QtSyncForSanitizer_test.moc"
