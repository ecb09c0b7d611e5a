// Build-time tool: writes ormic's icon resource as a PNG of a given size,
// each pel enlarged (nearest neighbour), transparent where the icon shows the
// screen. Usage: make-icon-png SIZE FILE
#include "Surface.h"

#include "pm/pm.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool maskBit(const BYTE* mask, int width, int row, int column) {
    const int bit = row * width + column;
    return (mask[bit / 8] & (0x80 >> (bit % 8))) != 0;
}

} // namespace

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size <= 0 || size > 1024 || pmResources.pointerCount == 0) {
        std::fprintf(stderr, "usage: make-icon-png SIZE FILE\n");
        return 2;
    }
    const PointerTemplate& icon = pmResources.pointers[0];
    Surface picture;
    // Rows of the surface run top first, as do the icon's mask rows.
    picture.width = size;
    picture.height = size;
    picture.pixels.assign(static_cast<std::size_t>(size) * size, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int row = y * icon.height / size;
            const int column = x * icon.width / size;
            const bool keepsScreen = maskBit(icon.andMask, icon.width, row, column);
            const bool white = maskBit(icon.xorMask, icon.width, row, column);
            std::uint32_t pel = 0;
            if (!keepsScreen)
                pel = 0xFF000000u | (white ? 0xFFFFFFu : 0x000000u);
            picture.pixels[static_cast<std::size_t>(y) * size + x] = pel;
        }
    }
    if (Status written = writePng(picture, argv[2], true); !written) {
        std::fprintf(stderr, "make-icon-png: %s\n", written.reason.c_str());
        return 1;
    }
    return 0;
}
