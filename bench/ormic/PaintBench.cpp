// The cost of ormic's paint passes on our platform, in this process: a timed
// refresh over the unchanged live tree (snapshot, lists, tree, layout and the
// comparison; nothing drawn), and a full draw of a 1,000-process snapshot.
#include "AppSettings.h"
#include "BufferBuilder.h"
#include "FontCatalogue.h"
#include "ProcessTree.h"
#include "SnapshotLists.h"
#include "TreePaint.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

HWND clientWindow = NULLHANDLE;
bool rebuildBeforePaint = false;

MRESULT benchWindowProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        if (rebuildBeforePaint) {
            freeSnapshot();
            readProcessStatus();
            buildProcessTree();
        }
        RECTL rect{};
        HPS ps = WinBeginPaint(window, NULLHANDLE, &rect);
        WinQueryWindowRect(window, &rect);
        paintTree(ps, POINTL{rect.xRight, rect.yTop}, &rect);
        WinEndPaint(ps);
        return nullptr;
    }
    return WinDefWindowProc(window, msg, mp1, mp2);
}

void setUpWindow() {
    setenv("PM_BACKEND", "headless", 1);
    AppState.anchorBlock = WinInitialize(0);
    WinCreateMsgQueue(AppState.anchorBlock, 0);
    WinRegisterClass(AppState.anchorBlock, "BenchWindow", benchWindowProc, CS_SIZEREDRAW, 0);
    ULONG flags = 0;
    WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "BenchWindow", "", 0, NULLHANDLE, 0,
                       &clientWindow);
    WinSetWindowPos(WinQueryWindow(clientWindow, QW_PARENT, FALSE), HWND_TOP, 0, 0, 1024, 768,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW);
    HPS ps = WinGetPS(clientWindow);
    buildFontCatalogue(ps);
    WinReleasePS(ps);
    AppSettings.textColour = colourUnset;
    AppSettings.backColour = colourUnset;
    applyFontDefaults();
}

void paintNow() {
    WinInvalidateRegion(clientWindow, NULLHANDLE, FALSE);
    WinUpdateWindow(clientWindow);
}

void BM_TimedRefreshOfTheUnchangedLiveTree(benchmark::State& state) {
    unsetenv("PROCSTATUS_CAPTURE");
    rebuildBeforePaint = true;
    paintNow();
    // The live system changes now and then; those passes draw, as ormic's do.
    for (auto _ : state) {
        AppState.refreshDue = 1;
        paintNow();
    }
    long processes = 0;
    for (const ProcessItem* item = processList; item != nullptr; item = item->next)
        ++processes;
    state.counters["processes"] = static_cast<double>(processes);
}
BENCHMARK(BM_TimedRefreshOfTheUnchangedLiveTree)->Unit(benchmark::kMicrosecond);

// The two halves of a timed refresh: the snapshot alone, and the paint pass
// alone (font, layout, comparison) over a tree that stays as it is.
void BM_LiveSnapshotRebuild(benchmark::State& state) {
    unsetenv("PROCSTATUS_CAPTURE");
    for (auto _ : state) {
        freeSnapshot();
        readProcessStatus();
        buildProcessTree();
    }
}
BENCHMARK(BM_LiveSnapshotRebuild)->Unit(benchmark::kMicrosecond);

void BM_TimedPassOverAKeptTree(benchmark::State& state) {
    unsetenv("PROCSTATUS_CAPTURE");
    freeSnapshot();
    readProcessStatus();
    buildProcessTree();
    rebuildBeforePaint = false;
    paintNow();
    for (auto _ : state) {
        AppState.refreshDue = 1;
        paintNow();
    }
}
BENCHMARK(BM_TimedPassOverAKeptTree)->Unit(benchmark::kMicrosecond);

// The same while labels carry ids and a Find is in force.
void BM_TimedPassOverAKeptTreeWithIdsAndFind(benchmark::State& state) {
    AppSettings.showIds = 1;
    std::strcpy(AppState.findText, "bash");
    BM_TimedPassOverAKeptTree(state);
    AppSettings.showIds = 0;
    AppState.findText[0] = '\0';
}
BENCHMARK(BM_TimedPassOverAKeptTreeWithIdsAndFind)->Unit(benchmark::kMicrosecond);

// 1,000 processes: ten roots, each with a chain of ten below it, each chain
// node with nine leaves.
std::string thousandProcessCapture() {
    BufferBuilder buffer;
    std::uint16_t pid = 1;
    std::uint16_t handle = 1;
    for (int root = 0; root < 10; ++root) {
        std::uint16_t parent = 0;
        for (int level = 0; level < 10; ++level) {
            const std::uint16_t node = pid++;
            buffer.process(node, level == 0 ? 0 : parent, 1, handle);
            for (int leaf = 0; leaf < 9; ++leaf)
                buffer.process(pid++, node, 1, handle);
            parent = node;
        }
    }
    buffer.module(handle, "someprocess");
    buffer.end();
    char path[] = "/tmp/ormic-bench-XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    buffer.writeCapture(path);
    return path;
}

void BM_FullDrawOf1000Processes(benchmark::State& state) {
    const std::string capture = thousandProcessCapture();
    setenv("PROCSTATUS_CAPTURE", capture.c_str(), 1);
    freeSnapshot();
    readProcessStatus();
    buildProcessTree();
    rebuildBeforePaint = false;
    for (auto _ : state) {
        AppState.repaintRequested = 1;
        paintNow();
    }
    long nodes = 0;
    for (const ProcessItem* item = processList; item != nullptr; item = item->next)
        ++nodes;
    state.counters["processes"] = static_cast<double>(nodes);
    unsetenv("PROCSTATUS_CAPTURE");
    std::remove(capture.c_str());
}
BENCHMARK(BM_FullDrawOf1000Processes)->Unit(benchmark::kMicrosecond);

// The same with every label carrying its id and highlighted by a Find.
void BM_FullDrawOf1000ProcessesWithIdsAndFind(benchmark::State& state) {
    AppSettings.showIds = 1;
    std::strcpy(AppState.findText, "some");
    BM_FullDrawOf1000Processes(state);
    AppSettings.showIds = 0;
    AppState.findText[0] = '\0';
}
BENCHMARK(BM_FullDrawOf1000ProcessesWithIdsAndFind)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setUpWindow();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    freeSnapshot();
    freeFontCatalogue();
    return 0;
}
