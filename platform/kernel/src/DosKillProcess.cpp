// Ends one process of a snapshot with SIGTERM, and only the process that the
// snapshot saw: the pid must still carry the start time read then, or the
// process has ended and its pid may belong to another by now.
#include "ThreadGate.h"
#include "procstatus/DosQProcStatus.h"

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A handle on the process itself, so that the signal cannot reach another
// process that took the pid after the check; -1 where the system has none.
int openProcessHandle(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

int terminate(int handle, pid_t pid) {
#ifdef SYS_pidfd_send_signal
    if (handle >= 0) {
        return static_cast<int>(syscall(SYS_pidfd_send_signal, handle, SIGTERM, nullptr, 0));
    }
#endif
    (void)handle;
    return kill(pid, SIGTERM);
}

} // namespace

APIRET DosKillProcess(std::uint16_t action, PID pid) {
    {
        KernelState& state = kernelState();
        std::unique_lock held(state.lock);
        stopIfSuspended(state, held);
    }
    if (action != DKP_PROCESS) {
        return ERROR_INVALID_PARAMETER;
    }
    LiveProcessIdentity identity{};
    // A positive pid above 1 only: 0, -1 and negative pids signal groups.
    if (!procstatusLiveIdentity(pid, &identity) || identity.pid <= 1) {
        return ERROR_INVALID_PROCID;
    }

    int handle = openProcessHandle(identity.pid);
    if (handle < 0 && errno == ESRCH) {
        return ERROR_INVALID_PROCID;
    }
    unsigned long long startTime = 0;
    int result = -1;
    int error = ESRCH;
    if (procstatusCurrentStartTime(identity.pid, &startTime) && startTime == identity.startTime) {
        result = terminate(handle, identity.pid);
        error = errno;
    }
    if (handle >= 0) {
        close(handle);
    }
    if (result == 0) {
        return NO_ERROR;
    }
    return error == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PROCID;
}
