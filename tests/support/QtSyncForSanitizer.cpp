// Built only into the ThreadSanitizer set (DRENOT_TSAN). Qt is not built with the sanitizer, so it
// cannot see the synchronisation Qt itself provides: a QThread's end and the wait() for it, and an
// event or queued signal handed from one thread to another's event loop. Every piece of data
// handed over that way would be reported as a race. This file tells the sanitizer about those
// happens-before edges, and nothing else: the test program's own calls to QThread::start,
// QThread::wait, QSemaphore, QCoreApplication::postEvent and QMetaObject::activate (the call behind
// every signal) are bound to the wrappers below, which call Qt's function and mark the edge; event
// delivery marks the other end through the hook Qt calls for every event in every thread.
//
// Races in our code stay visible: the edges are the ones Qt really makes, and mutexes, wait
// conditions and atomics in our code are the standard ones, which the sanitizer sees itself.

#include "QtSyncForSanitizer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEvent>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>

namespace {

/// Every queued signal releases here and every queued call acquires here: Qt does not say which
/// emission a queued call came from, so all of them count as one hand-over.
char g_queuedSignals;

template < typename Function > Function qtFunction(const char *symbol) {
	void *address = dlsym(RTLD_NEXT, symbol);
	if (!address) {
		std::fprintf(stderr, "QtSyncForSanitizer: %s not found in Qt\n", symbol);
		std::abort();
	}
	return reinterpret_cast< Function >(address);
}

/// Qt calls this for every event it delivers, in the receiver's thread, before the receiver sees it:
/// data = {receiver, event, &result}. Returning false lets the delivery go on.
bool acquireDeliveredEvent(void **data) {
	auto *event = static_cast< QEvent * >(data[1]);
	__tsan_acquire(event);
	if (event->type() == QEvent::MetaCall) {
		__tsan_acquire(&g_queuedSignals);
	}
	return false;
}

const char kMarked[] = "_drenot_sanitizer_marked";

} // namespace

void announceQtSynchronisationToSanitizer() {
	QInternal::registerCallback(QInternal::EventNotifyCallback, &acquireDeliveredEvent);
}

void QThread::start(Priority priority) {
	static const auto real = qtFunction< void (*)(QThread *, Priority) >("_ZN7QThread5startENS_8PriorityE");
	if (!property(kMarked).isValid()) {
		setProperty(kMarked, true);
		// finished is the thread's last signal, emitted on the thread itself; wait() returns, and
		// a queued connection to finished delivers, only after it.
		connect(
		    this, &QThread::finished, this,
		    [this] {
			    __tsan_release(this);
			    __tsan_release(&g_queuedSignals);
		    },
		    Qt::DirectConnection);
	}
	real(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline) {
	static const auto real = qtFunction< bool (*)(QThread *, QDeadlineTimer) >("_ZN7QThread4waitE14QDeadlineTimer");
	const bool ended = real(this, deadline);
	if (ended) {
		__tsan_acquire(this);
	}
	return ended;
}

bool QThread::wait(unsigned long time) {
	static const auto real = qtFunction< bool (*)(QThread *, unsigned long) >("_ZN7QThread4waitEm");
	const bool ended = real(this, time);
	if (ended) {
		__tsan_acquire(this);
	}
	return ended;
}

void QCoreApplication::postEvent(QObject *receiver, QEvent *event, int priority) {
	static const auto real =
	    qtFunction< void (*)(QObject *, QEvent *, int) >("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
	__tsan_release(event);
	real(receiver, event, priority);
}

void QMetaObject::activate(QObject *sender, const QMetaObject *metaObject, int localSignalIndex, void **argv) {
	static const auto real = qtFunction< void (*)(QObject *, const QMetaObject *, int, void **) >(
	    "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
	__tsan_release(&g_queuedSignals);
	real(sender, metaObject, localSignalIndex, argv);
}

void QSemaphore::acquire(int n) {
	static const auto real = qtFunction< void (*)(QSemaphore *, int) >("_ZN10QSemaphore7acquireEi");
	real(this, n);
	__tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n) {
	static const auto real = qtFunction< bool (*)(QSemaphore *, int) >("_ZN10QSemaphore10tryAcquireEi");
	const bool acquired = real(this, n);
	if (acquired) {
		__tsan_acquire(this);
	}
	return acquired;
}

bool QSemaphore::tryAcquire(int n, int timeout) {
	static const auto real = qtFunction< bool (*)(QSemaphore *, int, int) >("_ZN10QSemaphore10tryAcquireEii");
	const bool acquired = real(this, n, timeout);
	if (acquired) {
		__tsan_acquire(this);
	}
	return acquired;
}

void QSemaphore::release(int n) {
	static const auto real = qtFunction< void (*)(QSemaphore *, int) >("_ZN10QSemaphore7releaseEi");
	__tsan_release(this);
	real(this, n);
}
