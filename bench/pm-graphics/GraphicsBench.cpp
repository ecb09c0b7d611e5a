// How fast the drawing calls fill a window, and what the font list costs at
// start-up.
#include "FontRecords.h"
#include "PresentationSpace.h"
#include "Surface.h"
#include "pm/fonts.h"
#include "pm/painting.h"
#include "pm/types.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Names of the length and mix a process tree shows.
std::vector<std::string> labelNames(int count) {
    const char* stems[] = {"kworker/",   "systemd",    "bash",      "sshd",        "Xorg",
                           "ksoftirqd/", "migration/", "rcu_sched", "dbus-daemon", "ormic"};
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(std::string(stems[i % 10]) + std::to_string(i));
    return names;
}

struct Window {
    Surface surface;
    PresentationSpace* ps;
    Window() {
        resizeSurface(surface, 1024, 768, 0);
        ps = createPresentationSpace(NULLHANDLE, &surface, surfaceRect(surface));
    }
    ~Window() { destroyPresentationSpace(ps->handle); }
};

// A full picture as the tree paints it: background, then for every label its
// line and the label, each measured first.
void BM_Draw500LabelsAnd500Lines(benchmark::State& state) {
    Window window;
    HPS hps = window.ps->handle;
    FATTRS attributes{};
    attributes.usRecordLength = sizeof attributes;
    std::strcpy(attributes.szFacename, "Tms Rmn");
    GpiCreateLogFont(hps, nullptr, 1, &attributes);
    GpiSetCharSet(hps, 1);
    const LONG table[3] = {0x49FF00, 0x000000, 0x492400};
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 3, table);
    std::vector<std::string> names = labelNames(500);
    RECTL all{0, 0, 1024, 768};
    for (auto _ : state) {
        WinFillRect(hps, &all, 0x492400);
        for (int i = 0; i < 500; ++i) {
            const std::string& name = names[i];
            POINTL box[TXTBOX_COUNT];
            GpiQueryTextBox(hps, static_cast<LONG>(name.size()), name.data(), TXTBOX_COUNT, box);
            LONG column = i / 50, row = i % 50;
            POINTL label{60 + column * 96 - box[TXTBOX_BOTTOMRIGHT].x / 2, 10 + row * 15};
            POINTL parent{column * 96, 384};
            GpiMove(hps, &parent);
            GpiSetColor(hps, 0x000000);
            GpiLine(hps, &label);
            GpiSetColor(hps, 0x49FF00);
            GpiCharStringAt(hps, &label, static_cast<LONG>(name.size()), name.data());
        }
        benchmark::DoNotOptimize(window.surface.pixels.data());
    }
}
BENCHMARK(BM_Draw500LabelsAnd500Lines)->Unit(benchmark::kMillisecond);

// The public font list as a program builds it on its first font call: both
// fonts.dir files and the outline folder.
void BM_ListInstalledFonts(benchmark::State& state) {
    for (auto _ : state) {
        auto small = listBitmapFonts("/usr/share/fonts/X11/75dpi");
        auto large = listBitmapFonts("/usr/share/fonts/X11/100dpi");
        auto outline = listOutlineFonts("/usr/share/fonts/truetype/dejavu");
        benchmark::DoNotOptimize(small.size() + large.size() + outline.size());
    }
}
BENCHMARK(BM_ListInstalledFonts)->Unit(benchmark::kMillisecond);

void BM_ListBitmapFontsOnly(benchmark::State& state) {
    for (auto _ : state) {
        auto small = listBitmapFonts("/usr/share/fonts/X11/75dpi");
        auto large = listBitmapFonts("/usr/share/fonts/X11/100dpi");
        benchmark::DoNotOptimize(small.size() + large.size());
    }
}
BENCHMARK(BM_ListBitmapFontsOnly)->Unit(benchmark::kMillisecond);

// Opening one bitmap font and caching its 256 glyphs, as its first use does.
void BM_FirstUseOfAFont(benchmark::State& state) {
    const Font* system = systemFont();
    for (auto _ : state) {
        Font fresh;
        fresh.listed = system->listed;
        fresh.path = system->path;
        fresh.pixelSize = system->pixelSize;
        ensureFontLoaded(&fresh);
        benchmark::DoNotOptimize(fresh.ascent);
    }
}
BENCHMARK(BM_FirstUseOfAFont)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
