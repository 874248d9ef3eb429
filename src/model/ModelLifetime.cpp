#include "model/ModelLifetime.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QSocketNotifier>
#include <QtCore/QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

/// Objects released on a thread other than their own, waiting for their thread. A leaky singleton:
/// nothing of it runs during the process's static destruction.
struct ReleasedObjects {
	std::mutex lock;
	std::vector< QObject * > objects;
	/// Whether objects may be waiting; lets `deleteReleased` skip the mutex in the common case.
	std::atomic< bool > pending{false};
	/// An event counter that a releasing thread bumps to wake the application's thread, which
	/// watches it with a socket notifier; -1 until that thread has set it up. A wake-up carries no
	/// data (the objects go through the mutex), so no memory passes between the threads outside it.
	std::atomic< int > wakeUp{-1};
};

ReleasedObjects &released() {
	static ReleasedObjects *instance = new ReleasedObjects();
	return *instance;
}

/// Sets the wake-up up once, on the application's thread (the GUI thread).
void watchOnApplicationThread(ReleasedObjects &queue) {
	// Checked first: every registry write comes here, and the answer is nearly always yes.
	static std::atomic< bool > watching{false};
	if (watching.load(std::memory_order_relaxed)) {
		return;
	}
	const QCoreApplication *application = QCoreApplication::instance();
	if (!application || application->thread() != QThread::currentThread()) {
		return;
	}
	// Only the application's thread gets here.
	watching.store(true, std::memory_order_relaxed);
	const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
	if (fd < 0) {
		return;
	}
	// Never destroyed, like the queue; it lives on the application's thread.
	auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
	QObject::connect(notifier, &QSocketNotifier::activated, [fd] {
		std::uint64_t count = 0;
		const ssize_t read = ::read(fd, &count, sizeof count);
		Q_UNUSED(read);
		ModelLifetime::deleteReleased();
	});
	queue.wakeUp.store(fd, std::memory_order_release);
}

} // namespace

void ModelLifetime::deleteOnOwnThread(QObject *object) {
	if (!object) {
		return;
	}
	if (object->thread() == QThread::currentThread()) {
		delete object;
		return;
	}
	ReleasedObjects &queue = released();
	{
		const std::lock_guard< std::mutex > guard(queue.lock);
		queue.objects.push_back(object);
		queue.pending.store(true, std::memory_order_release);
	}
	const int fd = queue.wakeUp.load(std::memory_order_acquire);
	if (fd >= 0) {
		const std::uint64_t one = 1;
		const ssize_t written = ::write(fd, &one, sizeof one);
		Q_UNUSED(written);
	}
}

int ModelLifetime::deleteReleased() {
	ReleasedObjects &queue = released();
	watchOnApplicationThread(queue);
	if (!queue.pending.load(std::memory_order_acquire)) {
		return 0;
	}
	std::vector< QObject * > mine;
	{
		const std::lock_guard< std::mutex > guard(queue.lock);
		QThread *const current = QThread::currentThread();
		std::vector< QObject * > others;
		for (QObject *object : queue.objects) {
			(object->thread() == current ? mine : others).push_back(object);
		}
		queue.objects.swap(others);
		queue.pending.store(!queue.objects.empty(), std::memory_order_release);
	}
	// Deleted outside the mutex: a destructor may release further objects.
	for (QObject *object : mine) {
		delete object;
	}
	return static_cast< int >(mine.size());
}
