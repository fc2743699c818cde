#include "base/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// The niceness of background work: about a tenth of a core's share against
// a thread of the default niceness that wants the same core.
constexpr int BackgroundNiceness = 10;
} // namespace

void LowerThisThreadsPriority() {
    // On Linux a niceness is the thread's own, set through its thread id. A
    // failure leaves the thread as it was, which is only slower to yield.
    const id_t thread = id_t(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, thread, BackgroundNiceness);
}
