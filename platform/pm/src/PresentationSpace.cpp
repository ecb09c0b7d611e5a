/*
 * Owns the presentation spaces in one table keyed by handle: creation files a space under the next
 * handle, lookup lends a plain pointer, and destruction erases the entry, after which pointers to
 * that space dangle.
 */
#include "PresentationSpace.h"

#include "Fonts.h"
#include "pm/types.h"

#include <memory>
#include <unordered_map>

namespace {

// Presentation spaces are used on the user-interface thread only.
std::unordered_map<HPS, std::unique_ptr<PresentationSpace>>& spaces() {
    static std::unordered_map<HPS, std::unique_ptr<PresentationSpace>> table;
    return table;
}

HPS nextHandle = 0x10000;

} // namespace

PresentationSpace* createPresentationSpace(HWND window, Surface* surface, const RECTL& clip) {
    auto ps = std::make_unique<PresentationSpace>();
    ps->handle = nextHandle++;
    ps->window = window;
    ps->surface = surface;
    ps->clip = clip;
    // Taken before the move below, which leaves `ps` null; the object itself stays where it is on
    // the heap.
    PresentationSpace* raw = ps.get();
    spaces()[raw->handle] = std::move(ps);
    return raw;
}

void destroyPresentationSpace(HPS ps) {
    spaces().erase(ps);
}

PresentationSpace* presentationSpace(HPS ps) {
    auto found = spaces().find(ps);
    return found == spaces().end() ? nullptr : found->second.get();
}

const Font* currentFont(const PresentationSpace& ps) {
    return ps.font != nullptr ? ps.font : systemFont();
}
