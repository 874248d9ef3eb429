#ifndef DRENOT_MODEL_MODELLIFETIME_H_
#define DRENOT_MODEL_MODELLIFETIME_H_

class QObject;

/// Deletion of model objects (users, channels) once no thread can reach them.
///
/// Users and channels are held by counted references (`std::shared_ptr`): their registry, their
/// owner (the GUI thread's tree) and, for a moment, readers on the connection and audio threads.
/// Whoever drops the last reference calls `deleteOnOwnThread`. A QObject may only be deleted on the
/// thread it lives on, so a reference dropped on another thread hands the object over to its own
/// thread instead of deleting it there.
namespace ModelLifetime {

/// Any thread. Deletes object at once when called on the object's thread; otherwise queues it for
/// that thread and wakes the application's thread, whose event loop then runs `deleteReleased`
/// (the wake-up exists once that thread has called `deleteReleased`, which every registry write
/// does). The hand-over goes through a mutex, so everything the releasing thread did with the
/// object happens before its deletion.
void deleteOnOwnThread(QObject *object);

/// Deletes the queued objects that live on the calling thread; returns how many. The registries'
/// write operations call it on the GUI thread too.
int deleteReleased();

} // namespace ModelLifetime

#endif
