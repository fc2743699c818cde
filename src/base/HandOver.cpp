/*
 * Gives every caller the one process-wide mutex, made on first use.
 */
#include "base/HandOver.h"

std::mutex& HandOverLock() {
    static std::mutex lock;
    return lock;
}
