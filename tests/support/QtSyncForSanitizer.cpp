// Built only into the ThreadSanitizer set (DRENOT_TSAN). Qt is not built with the sanitizer, so it
// cannot see the synchronisation Qt itself provides: a QThread's end and the wait() for it, a
// QSemaphore, and an event handed from one thread to another's event loop (a posted event, a queued
// signal or a queued call). Every piece of data handed over that way would be reported as a race.
// This file tells the sanitizer about exactly those happens-before edges, and nothing else.
//
// Each posted event is its own edge, from the thread that made and posted it to the delivery of
// that one event: the posting thread releases at the event's address and the receiving thread
// acquires at the same address just before the receiver sees it (the hook Qt calls for every
// event it delivers). Qt makes the event of a queued signal or call inside its own code, so the
// test program's calls that may post one (QMetaObject::activate, the call behind every signal,
// QMetaObject::invokeMethod, QObject::deleteLater) are bound to the wrappers below, and every
// memory block allocated during such a call is released at its own address when it is made. Only
// the delivery of an event acquires, so a block that is not an event orders nothing, and the
// sanitizer forgets the mark when the block is freed. No emission orders anything but the
// delivery of the events it posted: two threads that touch one field and only emit signals to
// other receivers are still reported.
//
// Mutexes, wait conditions and atomics in our code are the standard ones, which the sanitizer
// sees itself.

#include "QtSyncForSanitizer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEvent>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <dlfcn.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/tsan_interface.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

/// How many calls that may post an event this thread is inside (they nest: a direct slot emits).
thread_local int t_postingCalls = 0;

/// Marks the calls of one thread that may post an event inside Qt.
class PostingCall {
public:
	PostingCall() { ++t_postingCalls; }
	~PostingCall() { --t_postingCalls; }
	PostingCall(const PostingCall &) = delete;
	PostingCall &operator=(const PostingCall &) = delete;
};

template < typename Function > Function qtFunction(const char *symbol) {
	void *address = dlsym(RTLD_NEXT, symbol);
	if (!address) {
		std::fprintf(stderr, "QtSyncForSanitizer: %s not found in Qt\n", symbol);
		std::abort();
	}
	return reinterpret_cast< Function >(address);
}

/// The sanitizer calls this after every allocation, in the allocating thread. A block made while
/// the thread may post an event is released at its own address: if it is the event, its delivery
/// acquires there.
void releaseBlockMadeWhilePosting(const volatile void *block, std::size_t) {
	if (t_postingCalls > 0) {
		__tsan_release(const_cast< void * >(block));
	}
}

/// Qt calls this for every event it delivers, in the receiver's thread, before the receiver sees it:
/// data = {receiver, event, &result}. Returning false lets the delivery go on.
bool acquireDeliveredEvent(void **data) {
	__tsan_acquire(data[1]);
	return false;
}

const char kMarked[] = "_drenot_sanitizer_marked";

} // namespace

void announceQtSynchronisationToSanitizer() {
	__sanitizer_install_malloc_and_free_hooks(&releaseBlockMadeWhilePosting, nullptr);
	QInternal::registerCallback(QInternal::EventNotifyCallback, &acquireDeliveredEvent);
}

void QThread::start(Priority priority) {
	static const auto real = qtFunction< void (*)(QThread *, Priority) >("_ZN7QThread5startENS_8PriorityE");
	if (!property(kMarked).isValid()) {
		setProperty(kMarked, true);
		// finished is the thread's last signal, emitted on the thread itself; wait() returns only
		// after it. The queued calls that finished posts after this slot (the connections made after
		// the first start) are marked like any other; the thread ends right after, so the mark
		// stays on for the rest of it.
		connect(
		    this, &QThread::finished, this,
		    [this] {
			    __tsan_release(this);
			    ++t_postingCalls;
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
	const PostingCall posting;
	real(sender, metaObject, localSignalIndex, argv);
}

bool QMetaObject::invokeMethodImpl(QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type,
								   void *ret) {
	static const auto real = qtFunction< bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *) >(
	    "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
	const PostingCall posting;
	return real(object, slot, type, ret);
}

bool QMetaObject::invokeMethod(QObject *object, const char *member, Qt::ConnectionType type,
							   QGenericReturnArgument ret, QGenericArgument val0, QGenericArgument val1,
							   QGenericArgument val2, QGenericArgument val3, QGenericArgument val4,
							   QGenericArgument val5, QGenericArgument val6, QGenericArgument val7,
							   QGenericArgument val8, QGenericArgument val9) {
	using Real = bool (*)(QObject *, const char *, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument,
						  QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
						  QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument);
	static const auto real = qtFunction< Real >("_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22"
												"QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_");
	const PostingCall posting;
	return real(object, member, type, ret, val0, val1, val2, val3, val4, val5, val6, val7, val8, val9);
}

void QObject::deleteLater() {
	static const auto real = qtFunction< void (*)(QObject *) >("_ZN7QObject11deleteLaterEv");
	const PostingCall posting;
	real(this);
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
