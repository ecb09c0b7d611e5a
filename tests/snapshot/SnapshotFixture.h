// Builds the viewer's snapshot from hand-made buffers and reads it back.
#pragma once

#include "BufferBuilder.h"
#include "ProcessTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

inline StatusBufferView viewOf(const BufferBuilder& buffer) {
    return StatusBufferView{buffer.bytes.data(), buffer.bytes.size(), buffer.segmentBase};
}

inline std::vector<std::uint16_t> processPids() {
    std::vector<std::uint16_t> pids;
    for (const ProcessItem* item = processList; item != nullptr; item = item->next)
        pids.push_back(item->pid);
    return pids;
}

// Every test starts and ends with an empty snapshot.
struct SnapshotTest : testing::Test {
    void SetUp() override { freeSnapshot(); }
    void TearDown() override { freeSnapshot(); }

    // Ends the buffer and builds the lists from it.
    static std::uint16_t build(BufferBuilder& buffer) {
        buffer.end();
        return buildSnapshotLists(viewOf(buffer));
    }
};
