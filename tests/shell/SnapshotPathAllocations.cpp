// Linked into ormic_failing_new with the linker's --wrap of the two calls
// that make a snapshot (reading the status and building the tree): only the
// allocations made inside them are counted by the failing allocator, so that
// a test fails exactly the snapshot path's allocations and none of the
// window system's.
#include "FailingNew.h"

#include <cstdint>

namespace {

thread_local bool onSnapshotPath = false;

// Marks the snapshot path for as long as it lives.
struct SnapshotPath {
    SnapshotPath() { onSnapshotPath = true; }
    ~SnapshotPath() { onSnapshotPath = false; }
    SnapshotPath(const SnapshotPath&) = delete;
    SnapshotPath& operator=(const SnapshotPath&) = delete;
};

} // namespace

bool failingNewCounts() noexcept {
    return onSnapshotPath;
}

// The mangled names of readProcessStatus() and buildProcessTree(), as the
// linker sees them.
extern "C" std::uint16_t __real__Z17readProcessStatusv();
extern "C" void __real__Z16buildProcessTreev();

extern "C" std::uint16_t __wrap__Z17readProcessStatusv() {
    const SnapshotPath path;
    return __real__Z17readProcessStatusv();
}

extern "C" void __wrap__Z16buildProcessTreev() {
    const SnapshotPath path;
    __real__Z16buildProcessTreev();
}
