// Built only into the ThreadSanitizer set (DRENOT_TSAN). Qt is not built with the sanitizer, so it
// cannot see the synchronisation Qt itself provides: a QThread's end and the wait() for it, a
// QSemaphore, and an event handed from one thread to another's event loop (a posted event, a queued
// signal or a queued call). Every piece of data handed over that way would be reported as a race.
// This file tells the sanitizer about exactly those happens-before edges, and nothing else.
//
// Each posted event is its own edge, from the thread that made and posted it to the delivery of
// that one event. Qt makes the event of a queued signal or call inside its own code, so the test
// program's calls that may post one (QMetaObject::activate, the call behind every signal,
// QMetaObject::invokeMethod, QObject::deleteLater) are bound to the wrappers below, and the
// sanitizer's allocation hook notes every memory block made during such a call. When the call
// returns (its events posted, their arguments copied), the posting thread releases at each noted
// block that still exists; just before Qt hands an event to its receiver (the hook Qt calls for
// every event it delivers), the receiving thread waits until the block of that event is released,
// if it is still noted, and acquires at its address. Only the delivery of an event acquires, so a
// noted block that is not an event orders nothing, and no emission orders anything but the
// delivery of the events it posted: two threads that touch one field and only emit signals to other
// receivers are still reported. The one widening: what the direct slots of the same emission do
// after a queued connection's event was posted counts as done before that event.
//
// The bookkeeping's own mutex and memory are hidden from the sanitizer, so that they order nothing.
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
#include <sanitizer/tsan_interface.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

extern "C" {
void AnnotateIgnoreReadsBegin(const char *file, int line);
void AnnotateIgnoreReadsEnd(const char *file, int line);
void AnnotateIgnoreWritesBegin(const char *file, int line);
void AnnotateIgnoreWritesEnd(const char *file, int line);
void AnnotateIgnoreSyncBegin(const char *file, int line);
void AnnotateIgnoreSyncEnd(const char *file, int line);
}

namespace {

/// While one exists, the sanitizer neither checks this thread's accesses nor sees its
/// synchronisation: the bookkeeping below must not order the threads it serves.
class HiddenFromSanitizer {
public:
	HiddenFromSanitizer() {
		AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
		AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
		AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
	}
	~HiddenFromSanitizer() {
		AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
		AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
		AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
	}
	HiddenFromSanitizer(const HiddenFromSanitizer &) = delete;
	HiddenFromSanitizer &operator=(const HiddenFromSanitizer &) = delete;
};

/// The blocks made by calls that may post and not yet released, with the thread that made each.
/// Made once and never freed: events are delivered until the very end of the program.
class NotedBlocks {
public:
	void note(const volatile void *block) {
		const std::lock_guard< std::mutex > lock(m_mutex);
		m_owners[block] = std::this_thread::get_id();
	}

	void forget(const volatile void *block) {
		const std::lock_guard< std::mutex > lock(m_mutex);
		m_owners.erase(block);
	}

	/// The blocks of the list, from index from on, that are still noted for this thread.
	std::vector< const volatile void * > stillNotedHere(const std::vector< const volatile void * > &blocks,
	                                                    std::size_t from) {
		std::vector< const volatile void * > noted;
		const std::lock_guard< std::mutex > lock(m_mutex);
		for (std::size_t i = from; i < blocks.size(); ++i) {
			const auto found = m_owners.find(blocks[i]);
			if (found != m_owners.end() && found->second == std::this_thread::get_id()) {
				noted.push_back(blocks[i]);
			}
		}
		return noted;
	}

	/// Forgets the blocks (released by now) of this thread and wakes the deliveries waiting for them.
	void forgetReleased(const std::vector< const volatile void * > &blocks) {
		{
			const std::lock_guard< std::mutex > lock(m_mutex);
			for (const volatile void *block : blocks) {
				const auto found = m_owners.find(block);
				if (found != m_owners.end() && found->second == std::this_thread::get_id()) {
					m_owners.erase(found);
				}
			}
		}
		m_released.notify_all();
	}

	/// Waits until block is not noted for another thread. A thread that posts and then blocks
	/// until its event is handled would wait for ever: after a while the delivery goes on
	/// unordered, and a report (not a hang) shows it.
	void awaitRelease(const void *block) {
		std::unique_lock< std::mutex > lock(m_mutex);
		const bool released = m_released.wait_for(lock, std::chrono::seconds(10), [&] {
			const auto found = m_owners.find(block);
			return found == m_owners.end() || found->second == std::this_thread::get_id();
		});
		if (!released) {
			std::fprintf(stderr, "QtSyncForSanitizer: the thread that posted an event did not return within 10 s;"
			                     " it is delivered unordered\n");
		}
	}

private:
	std::mutex m_mutex;
	std::condition_variable m_released;
	std::unordered_map< const volatile void *, std::thread::id > m_owners;
};

NotedBlocks &notedBlocks() {
	static NotedBlocks *const blocks = new NotedBlocks;
	return *blocks;
}

/// How many calls that may post an event this thread is inside (they nest: a direct slot emits).
thread_local int t_postingCalls = 0;
/// Set while a call's blocks are released at once when made (see PostingCall).
thread_local bool t_releaseWhenMade = false;
/// Set while the hooks below run, so that their own allocations are not noted.
thread_local bool t_inHook = false;

/// The blocks this thread made in its calls that may post, innermost call last.
std::vector< const volatile void * > &blocksMadeHere() {
	thread_local std::vector< const volatile void * > blocks;
	return blocks;
}

/// Marks a call of this thread that may post an event inside Qt; its blocks are released when it
/// returns. A call that waits until its event is handled (a blocking queued call) releases each
/// block when it is made instead: its event is made after its arguments, and it cannot return first.
class PostingCall {
public:
	explicit PostingCall(bool releaseWhenMade = false) : m_outerReleaseWhenMade(t_releaseWhenMade) {
		const HiddenFromSanitizer hidden;
		m_first = blocksMadeHere().size();
		++t_postingCalls;
		t_releaseWhenMade = releaseWhenMade;
	}
	~PostingCall() {
		// The releases themselves must be seen by the sanitizer; only the bookkeeping is hidden.
		t_inHook = true;
		std::vector< const volatile void * > noted;
		{
			const HiddenFromSanitizer hidden;
			std::vector< const volatile void * > &blocks = blocksMadeHere();
			noted = notedBlocks().stillNotedHere(blocks, m_first);
			blocks.resize(m_first);
		}
		for (const volatile void *block : noted) {
			__tsan_release(const_cast< void * >(block));
		}
		{
			const HiddenFromSanitizer hidden;
			notedBlocks().forgetReleased(noted);
			noted = {};
		}
		t_inHook = false;
		--t_postingCalls;
		t_releaseWhenMade = m_outerReleaseWhenMade;
	}
	PostingCall(const PostingCall &) = delete;
	PostingCall &operator=(const PostingCall &) = delete;

private:
	std::size_t m_first = 0;
	bool m_outerReleaseWhenMade;
};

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
	{
		const HiddenFromSanitizer hidden;
		notedBlocks().awaitRelease(data[1]);
	}
	__tsan_acquire(data[1]);
	return false;
}

const char kMarked[] = "_drenot_sanitizer_marked";

} // namespace

/// The sanitizer calls these after every allocation and before every free, in the thread that
/// makes the call.
extern "C" void __sanitizer_malloc_hook(const volatile void *block, std::size_t) {
	if (t_postingCalls == 0 || t_inHook) {
		return;
	}
	if (t_releaseWhenMade) {
		__tsan_release(const_cast< void * >(block));
		return;
	}
	const HiddenFromSanitizer hidden;
	t_inHook = true;
	blocksMadeHere().push_back(block);
	notedBlocks().note(block);
	t_inHook = false;
}

extern "C" void __sanitizer_free_hook(const volatile void *block) {
	if (t_postingCalls == 0 || t_inHook) {
		return;
	}
	const HiddenFromSanitizer hidden;
	t_inHook = true;
	notedBlocks().forget(block);
	t_inHook = false;
}

void announceQtSynchronisationToSanitizer() {
	notedBlocks();
	QInternal::registerCallback(QInternal::EventNotifyCallback, &acquireDeliveredEvent);
}

void QThread::start(Priority priority) {
	static const auto real = qtFunction< void (*)(QThread *, Priority) >("_ZN7QThread5startENS_8PriorityE");
	if (!property(kMarked).isValid()) {
		setProperty(kMarked, true);
		// finished is the thread's last signal, emitted on the thread itself; wait() returns only
		// after it. The queued calls that finished posts after this slot (the connections made after
		// the first start) carry no arguments: each event is released when it is made. The thread
		// ends right after, so the mark stays on for the rest of it.
		connect(
		    this, &QThread::finished, this,
		    [this] {
			    __tsan_release(this);
			    ++t_postingCalls;
			    t_releaseWhenMade = true;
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
	static const auto real =
	    qtFunction< bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *) >(
	        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
	const PostingCall posting(type == Qt::BlockingQueuedConnection);
	return real(object, slot, type, ret);
}

bool QMetaObject::invokeMethod(QObject *object, const char *member, Qt::ConnectionType type, QGenericReturnArgument ret,
                               QGenericArgument val0, QGenericArgument val1, QGenericArgument val2,
                               QGenericArgument val3, QGenericArgument val4, QGenericArgument val5,
                               QGenericArgument val6, QGenericArgument val7, QGenericArgument val8,
                               QGenericArgument val9) {
	using Real = bool (*)(QObject *, const char *, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument,
	                      QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
	                      QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument);
	static const auto real = qtFunction< Real >("_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22"
	                                            "QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_");
	const PostingCall posting(type == Qt::BlockingQueuedConnection);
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
