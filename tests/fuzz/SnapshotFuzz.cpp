// Builds the viewer's lists and tree from arbitrary input and checks what must
// hold of any snapshot. The first byte picks the form of the rest: a raw
// status buffer, or a list of records to lay out as a well-formed one (which
// reaches the tree build far more often).
#include "../snapshot/ReferenceTree.h"
#include "../snapshot/TreeShape.h"
#include "LaidOutBuffer.h"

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
    const std::vector<std::uint8_t> buffer = fuzzedBuffer(data, size);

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
