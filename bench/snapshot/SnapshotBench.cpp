// One rebuild of the viewer's snapshot: free the old one, build the lists and
// the tree from a full status buffer. Shows how the cost grows with the number
// of processes.
#include "BufferBuilder.h"
#include "ProcessTree.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

StatusBufferView viewOf(const BufferBuilder& buffer) {
    return StatusBufferView{buffer.bytes.data(), buffer.bytes.size(), buffer.segmentBase};
}

// A system of `count` processes in the record order of the live source:
// processes by pid, their modules, then as many threads as the buffer holds,
// up to three a process. Parents are earlier processes, so the tree is bushy
// and a few levels deep.
BufferBuilder system(std::size_t count) {
    std::mt19937 random(7);
    BufferBuilder buffer;
    const std::size_t modules = count / 10 + 2;
    for (std::size_t i = 0; i < count; ++i) {
        const auto pid = static_cast<std::uint16_t>(i + 1);
        const auto parent =
            static_cast<std::uint16_t>(i < 2 ? 0 : (random() % 4 == 0 ? 1 : random() % i + 1));
        buffer.process(pid, parent, static_cast<std::uint16_t>(pid % 7),
                       static_cast<std::uint16_t>(random() % modules + 1));
    }
    for (std::size_t m = 1; m <= modules; ++m)
        buffer.module(static_cast<std::uint16_t>(m), "PROGRAM" + std::to_string(m));
    const std::size_t room =
        (STATUS_BUFFER_SIZE - buffer.bytes.size() - 8) / ThreadRecord::keptBytes;
    std::size_t threads = 0;
    for (std::size_t i = 0; i < count && threads < room; ++i) {
        for (std::uint16_t tid = 1; tid <= 3 && threads < room; ++tid, ++threads)
            buffer.thread(static_cast<std::uint16_t>(i + 1), tid, 0x200, 3);
    }
    buffer.end();
    return buffer;
}

// One chain of `count` levels, stored root last: every placement climbs from
// the top down.
BufferBuilder chain(std::size_t count) {
    BufferBuilder buffer;
    for (std::size_t i = count; i > 0; --i)
        buffer.process(static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i - 1), 0, 1);
    buffer.module(1, "LEVEL");
    buffer.end();
    return buffer;
}

void rebuild(benchmark::State& state, const BufferBuilder& buffer) {
    const StatusBufferView view = viewOf(buffer);
    for (auto _ : state) {
        freeSnapshot();
        benchmark::DoNotOptimize(buildSnapshotLists(view));
        buildProcessTree();
        benchmark::DoNotOptimize(treeRoots);
    }
    freeSnapshot();
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = static_cast<double>(buffer.bytes.size());
}

void BM_RebuildSystem(benchmark::State& state) {
    rebuild(state, system(static_cast<std::size_t>(state.range(0))));
}

void BM_RebuildChain(benchmark::State& state) {
    rebuild(state, chain(static_cast<std::size_t>(state.range(0))));
}

BENCHMARK(BM_RebuildSystem)
    ->Arg(100)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_RebuildChain)
    ->Arg(100)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
