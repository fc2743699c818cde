// Built into the tests only in a ThreadSanitizer build. The C++ library takes
// a timed mutex with pthread_mutex_clocklock, which this compiler's
// ThreadSanitizer does not intercept: it then never sees the lock taken and
// reports its unlock as an error. This takes the lock through
// pthread_mutex_timedlock, which it does see, with the same deadline.
#include <cerrno>
#include <pthread.h>
#include <time.h>

extern "C" int pthread_mutex_clocklock(pthread_mutex_t* mutex, clockid_t clock,
                                       const struct timespec* deadline) {
    if (clock == CLOCK_REALTIME)
        return pthread_mutex_timedlock(mutex, deadline);
    if (clock != CLOCK_MONOTONIC)
        return EINVAL;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long left =
        (deadline->tv_sec - now.tv_sec) * 1000000000LL + (deadline->tv_nsec - now.tv_nsec);
    if (left < 0)
        left = 0;
    timespec real{};
    clock_gettime(CLOCK_REALTIME, &real);
    const long long at = real.tv_nsec + left % 1000000000LL;
    const timespec realDeadline{real.tv_sec + time_t(left / 1000000000LL) +
                                    time_t(at / 1000000000LL),
                                long(at % 1000000000LL)};
    return pthread_mutex_timedlock(mutex, &realDeadline);
}
