// The one call into the system, kept apart from the list build so that the
// build can be given any buffer.
#include "SnapshotLists.h"

#include <procstatus/DosQProcStatus.h>

namespace {

// The buffer lies inside a static data segment, as the status call expects.
alignas(16) std::uint8_t statusSegment[STATUS_SEGMENT_SIZE];

} // namespace

std::uint16_t readProcessStatus() {
    const std::uint16_t result =
        DosQProcStatus(FarPointer{statusSegment, STATUS_SEGMENT_BASE}, STATUS_BUFFER_SIZE);
    if (result != 0)
        return result;
    return buildSnapshotLists(StatusBufferView{statusSegment + STATUS_SEGMENT_BASE,
                                               STATUS_BUFFER_SIZE, STATUS_SEGMENT_BASE});
}
