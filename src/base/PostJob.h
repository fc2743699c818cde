#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <mutex>
#include <utility>

namespace PostJobDetail {
// Qt's queue of posted events is guarded by a lock ThreadSanitizer cannot
// see (the toolkit is not instrumented), so a job's captures would look
// unordered against their use on the other thread. This lock, held while
// posting and taken before the job runs, shows the order the queue already
// gives; it is never held for longer than a post.
inline std::mutex Lock;
} // namespace PostJobDetail

// Runs job in the receiver's thread, after the events posted to it before;
// nothing runs when the receiver is gone by then.
template <class TJob>
void PostJob(QObject* receiver, TJob job) {
    std::lock_guard lock(PostJobDetail::Lock);
    QMetaObject::invokeMethod(
        receiver,
        [job = std::move(job)]() mutable {
            { std::lock_guard seen(PostJobDetail::Lock); }
            job();
        },
        Qt::QueuedConnection);
}

// Runs job on one of the pool's threads. The pool's queue is the toolkit's
// too: the same lock shows ThreadSanitizer that the job's captures were made
// before it runs (and is let go).
template <class TJob>
void StartJob(QThreadPool& pool, TJob job) {
    std::lock_guard lock(PostJobDetail::Lock);
    pool.start([job = std::move(job)]() mutable {
        { std::lock_guard seen(PostJobDetail::Lock); }
        job();
    });
}
