// procsnap FILE: writes a snapshot of the system as a capture file, the way a
// snapshot travels into bug reports and test fixtures. The snapshot comes
// from DosQProcStatus, so PROCSTATUS_PROC and PROCSTATUS_CAPTURE apply.

#include "StatusChain.h"
#include "procstatus/DosQProcStatus.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::uint8_t dataSegment[STATUS_SEGMENT_SIZE];

void printUsage(std::FILE* to) {
    std::fputs("usage: procsnap FILE\n"
               "Writes a snapshot of the running processes to FILE as a capture file.\n"
               "PROCSTATUS_PROC=DIR reads another /proc tree; PROCSTATUS_CAPTURE=FILE\n"
               "copies an existing capture.\n",
               to);
}

// The bytes of the buffer that the chain uses: everything after them is
// left out of the capture. Zero when the chain does not end.
std::size_t chainLength(const StatusBufferView& buffer) {
    std::size_t length = 0;
    std::size_t endRecord = 0; // where the record after the last one read lies
    auto reach = [&](std::size_t end) { length = end > length ? end : length; };
    const ChainEnd end = walkStatusChain(buffer, [&](const StatusRecord& record) {
        const std::size_t at = static_cast<std::size_t>(record.bytes - buffer.data);
        reach(at + recordKeptBytes(record.type));
        endRecord = static_cast<std::size_t>(recordWord(record, StatusRecordHeader::nextOffset) -
                                             buffer.segmentBase);
        if (record.type == RECORD_MODULE) {
            const std::uint16_t name = recordWord(record, ModuleRecord::nameOffset);
            const std::size_t start = static_cast<std::size_t>(name - buffer.segmentBase);
            if (name >= buffer.segmentBase && start < buffer.size)
                reach(start +
                      strnlen(reinterpret_cast<const char*>(buffer.data + start),
                              buffer.size - start) +
                      1);
        }
    });
    if (end != ChainEnd::endRecord)
        return 0;
    reach(endRecord + StatusRecordHeader::size);
    return length > buffer.size ? buffer.size : length;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        printUsage(stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '\0') {
        printUsage(stderr);
        return 1;
    }
    if (DosQProcStatus(FarPointer{dataSegment, STATUS_SEGMENT_BASE}, STATUS_BUFFER_SIZE) != 0) {
        std::fprintf(stderr, "procsnap: the status call failed; nothing written\n");
        return 1;
    }
    const StatusBufferView buffer{dataSegment + STATUS_SEGMENT_BASE, STATUS_BUFFER_SIZE,
                                  STATUS_SEGMENT_BASE};
    const std::size_t length = chainLength(buffer);
    if (length == 0) {
        std::fprintf(stderr, "procsnap: the status buffer holds no complete record chain\n");
        return 1;
    }
    if (Status written = writeCaptureFile(argv[1], buffer.data, length, STATUS_SEGMENT_BASE);
        !written) {
        std::fprintf(stderr, "procsnap: %s\n", written.reason.c_str());
        return 1;
    }
    return 0;
}
