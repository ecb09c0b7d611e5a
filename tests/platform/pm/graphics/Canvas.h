// A presentation space drawing on a surface of its own, for the tests.
#pragma once

#include "PresentationSpace.h"
#include "Surface.h"
#include "pm/types.h"

#include <algorithm>
#include <cstdint>

// Owns a pixel surface, white unless told otherwise, and a presentation space made on it, so a
// test draws through the handle and reads the pels back. The surface is sized before the space is
// created, because the space takes its address and rectangle. Copying is deleted: a copy would
// hold the same handle, and it would be destroyed twice.
struct Canvas {
    Surface surface;
    PresentationSpace* ps = nullptr;
    HPS hps = NULLHANDLE;

    Canvas(int width, int height, std::uint32_t fill = 0xFFFFFF) {
        resizeSurface(surface, width, height, fill);
        ps = createPresentationSpace(NULLHANDLE, &surface, surfaceRect(surface));
        hps = ps->handle;
    }
    ~Canvas() { destroyPresentationSpace(hps); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The pels that differ from `fill`, as a bounding box; empty when none do.
    RECTL inkBox(std::uint32_t fill = 0xFFFFFF) const {
        // The box starts inside out, so the first differing pel sets all four edges. Right and top
        // are exclusive: a lone pel at (4, 3) gives {4, 3, 5, 4}.
        RECTL box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x)
                if (pixelAt(surface, x, y) != fill) {
                    box.xLeft = std::min<LONG>(box.xLeft, x);
                    box.yBottom = std::min<LONG>(box.yBottom, y);
                    box.xRight = std::max<LONG>(box.xRight, x + 1);
                    box.yTop = std::max<LONG>(box.yTop, y + 1);
                }
        return box.xLeft == INT32_MAX ? RECTL{0, 0, 0, 0} : box;
    }
    int count(std::uint32_t colour) const {
        int n = 0;
        for (std::uint32_t pixel : surface.pixels)
            n += pixel == colour;
        return n;
    }
};
