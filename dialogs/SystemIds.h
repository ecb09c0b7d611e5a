// The ids a user reads in the dialogs: the system's own, as ps and kill know
// them. Snapshot ids may be stand-ins for ids wider than 16 bits.
#pragma once

#include "RecordHeads.h"

#include "procstatus/DosQProcStatus.h"

// The system's ids of a process of the current snapshot; the snapshot's own
// where it recorded none.
inline SystemProcessIds systemIdsOf(const ProcessRecordHead& process) {
    SystemProcessIds ids{process.pid, process.parentPid, process.sessionId};
    procstatusSystemIds(process.pid, &ids);
    return ids;
}

// The system's pid of the process with snapshot id `pid`.
inline unsigned systemPidOf(std::uint16_t pid) {
    SystemProcessIds ids{pid, 0, 0};
    procstatusSystemIds(pid, &ids);
    return static_cast<unsigned>(ids.pid);
}
