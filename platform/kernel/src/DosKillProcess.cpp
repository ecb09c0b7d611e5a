// Ends one process of a snapshot with SIGTERM, and only the process that the
// snapshot saw: the pid must still carry the start time read then, or the
// process has ended and its pid may belong to another by now.
#include "ThreadGate.h"
#include "platform/Owned.h"
#include "procstatus/DosQProcStatus.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A handle on the process itself, so that the signal cannot reach another
// process that took the pid after the check; none where the system has no
// such handles. Fails only when the process has ended.
Status openProcessHandle(pid_t pid, UniqueFd* handle) {
#ifdef SYS_pidfd_open
    handle->reset(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (!*handle && errno == ESRCH) {
        return Status::fromErrno("process " + std::to_string(pid));
    }
#else
    (void)pid;
    (void)handle;
#endif
    return Status::success();
}

Status terminate(const UniqueFd& handle, pid_t pid) {
    int result = -1;
#ifdef SYS_pidfd_send_signal
    if (handle) {
        result =
            static_cast<int>(syscall(SYS_pidfd_send_signal, handle.get(), SIGTERM, nullptr, 0));
    } else
#endif
    {
        (void)handle;
        result = kill(pid, SIGTERM);
    }
    return result == 0 ? Status::success() : Status::fromErrno("process " + std::to_string(pid));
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

    UniqueFd handle;
    if (!openProcessHandle(identity.pid, &handle)) {
        return ERROR_INVALID_PROCID;
    }
    unsigned long long startTime = 0;
    if (!procstatusCurrentStartTime(identity.pid, &startTime) || startTime != identity.startTime) {
        return ERROR_INVALID_PROCID;
    }
    const Status ended = terminate(handle, identity.pid);
    if (ended) {
        return NO_ERROR;
    }
    return ended.systemError == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PROCID;
}
