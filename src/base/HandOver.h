#pragma once

#include <mutex>

// A call queued from a worker thread to the main thread carries captures
// written on the worker and read on the main thread, handed over through Qt's
// event queue, whose lock a thread checker cannot see (Qt is not built for
// it). Posting under this lock, and taking it before the call reads its
// captures, makes the hand-over visible; it also orders the posts of several
// workers into the same queue. It is held only for a moment.
std::mutex& HandOverLock();
