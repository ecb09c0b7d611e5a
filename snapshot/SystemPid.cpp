#include "SystemPid.h"

#include "procstatus/DosQProcStatus.h"

// The snapshot's own id where the status call recorded no other.
std::uint32_t systemPid(std::uint16_t pid) {
    SystemProcessIds ids{pid, 0, 0};
    procstatusSystemIds(pid, &ids);
    return static_cast<std::uint32_t>(ids.pid);
}
