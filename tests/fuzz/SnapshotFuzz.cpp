// Builds the viewer's lists and tree from arbitrary input and checks what must
// hold of any snapshot. The first byte picks the form of the rest: a raw
// status buffer, or a list of records to lay out as a well-formed one (which
// reaches the tree build far more often).
#include "../snapshot/ReferenceTree.h"
#include "../snapshot/TreeShape.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

void fail(const std::string& what) {
    std::fprintf(stderr, "snapshot fault: %s\n", what.c_str());
    std::abort();
}

// Six input bytes per record; pids and handles from small ranges, so that
// they repeat, go missing and form loops.
std::vector<std::uint8_t> layOut(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> buffer;
    auto append = [&](std::uint16_t type, std::size_t length) {
        const std::size_t at = buffer.size();
        buffer.resize(at + length, 0);
        writeWord(&buffer[at], type);
        writeWord(&buffer[at + 2], static_cast<std::uint16_t>(STATUS_SEGMENT_BASE + at + length));
        return at;
    };
    for (std::size_t i = 0; i + 6 <= size && buffer.size() < STATUS_BUFFER_SIZE - 64; i += 6) {
        const std::uint8_t* in = data + i;
        const std::uint16_t pid = in[1] % 48;
        const std::uint16_t other = in[2] % 3 == 0 ? 0 : in[3] % 52;
        switch (in[0] % 4) {
        case 0: {
            const std::size_t at = append(RECORD_PROCESS, ProcessRecord::keptBytes);
            writeWord(&buffer[at + ProcessRecord::pid], pid);
            writeWord(&buffer[at + ProcessRecord::parentPid], other);
            writeWord(&buffer[at + ProcessRecord::moduleHandle], in[4] % 8);
            break;
        }
        case 1: {
            const std::size_t at = append(RECORD_THREAD, ThreadRecord::keptBytes);
            writeWord(&buffer[at + ThreadRecord::pid], pid);
            writeWord(&buffer[at + ThreadRecord::tid], in[4]);
            writeWord(&buffer[at + ThreadRecord::state], in[5]);
            break;
        }
        case 2: {
            const std::size_t length = in[5] % 40;
            const std::size_t at = append(RECORD_MODULE, ModuleRecord::keptBytes + length + 1);
            writeWord(&buffer[at + ModuleRecord::moduleHandle], in[4] % 8);
            writeWord(
                &buffer[at + ModuleRecord::nameOffset],
                static_cast<std::uint16_t>(STATUS_SEGMENT_BASE + at + ModuleRecord::keptBytes));
            for (std::size_t c = 0; c < length; ++c)
                buffer[at + ModuleRecord::keptBytes + c] =
                    static_cast<std::uint8_t>('A' + (in[1] + c) % 60);
            break;
        }
        default:
            append(static_cast<std::uint16_t>(3 + in[1] % 4), 12);
            break;
        }
    }
    append(RECORD_END, StatusRecordHeader::size);
    return buffer;
}

void checkLists() {
    for (const ProcessItem* item = processList; item != nullptr; item = item->next) {
        if (std::memchr(item->name, 0, sizeof item->name) == nullptr)
            fail("name without terminator");
        for (const char* c = item->name; *c != '\0'; ++c) {
            if (*c >= 'A' && *c <= 'Z')
                fail("upper-case letter in a name");
        }
        std::size_t chain = 0;
        for (const threadItem* thread = item->threads; thread != nullptr;
             thread = thread->nextInProcess, ++chain) {
            if (thread->pid != item->pid)
                fail("thread in the chain of another process");
        }
        if (chain != item->threadCount)
            fail("threadCount is not the chain length");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> buffer;
    if (data[0] & 1)
        buffer = layOut(data + 1, size - 1);
    else
        buffer.assign(data + 1, data + std::min<std::size_t>(size, STATUS_BUFFER_SIZE + 1));

    freeSnapshot();
    const std::uint16_t result =
        buildSnapshotLists(StatusBufferView{buffer.data(), buffer.size(), STATUS_SEGMENT_BASE});
    if (result != 0) {
        if (processList != nullptr || threadList != nullptr || moduleList != nullptr)
            fail("a failed build left items");
        return 0;
    }
    checkLists();

    std::size_t processes = 0;
    for (const ProcessItem* item = processList; item != nullptr; item = item->next)
        ++processes;
    // The plain build is quadratic and recursive: only for snapshots of modest size.
    std::optional<ReferenceTree> reference;
    if (processes <= 3000)
        reference.emplace();
    buildProcessTree();
    const std::string fault = treeFault();
    if (!fault.empty())
        fail(fault);
    if (reference && !reference->endless) {
        if (treeShape(treeRoots) != reference->shape())
            fail("tree differs from the plain build: " + treeShape(treeRoots) + " vs " +
                 reference->shape());
        std::vector<bool> marks;
        for (const ProcessItem* item = processList; item != nullptr; item = item->next)
            marks.push_back(item->inTree != 0);
        if (marks != reference->marks())
            fail("inTree marks differ from the plain build");
    }
    freeSnapshot();
    return 0;
}
