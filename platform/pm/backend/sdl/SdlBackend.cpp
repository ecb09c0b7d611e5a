// The sdl backend: every top-level window is a real window on the display,
// drawn in software through its window surface.
#include "sdl/SdlBackend.h"
#include "platform/Owned.h"
#include "pm/resources.h"
#include "pm/types.h"
#include "pm/windows.h"
#include "sdl/SdlTranslate.h"
#include "sdl/SdlX11Errors.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sizes or positions we asked SDL for whose window events may still be on
// their way. An event that matches one only echoes our own change: reported
// back, a stale echo would undo a later change, and the two would chase each
// other.
struct PendingRequests {
    std::vector<std::pair<int, int>> requests;

    void add(int a, int b) {
        if (requests.size() == 8) // the window manager ignored the oldest
            requests.erase(requests.begin());
        requests.emplace_back(a, b);
    }
    // True when (a, b) is one of ours; it and the requests before it are done.
    bool echoes(int a, int b) {
        for (std::size_t i = 0; i < requests.size(); ++i) {
            if (requests[i] == std::pair{a, b}) {
                requests.erase(requests.begin(), requests.begin() + static_cast<long>(i) + 1);
                return true;
            }
        }
        return false;
    }
};

// One real window. Geometry is kept as last set or last reported.
struct ShownWindow {
    HWND hwnd = NULLHANDLE;
    Owned<SDL_Window, SDL_DestroyWindow> window;
    Uint32 windowId = 0;
    bool decorated = false;
    bool shown = false;
    std::string title;
    const PointerTemplate* icon = nullptr;
    HWND owner = NULLHANDLE; // the window it is modal for
    ULONG minMax = 0;        // 0, SWP_MINIMIZE or SWP_MAXIMIZE, as asked or reported
    LONG x = 0, y = 0;       // lower-left corner on the desktop
    int cx = 0, cy = 0;
    int screenX = 0, screenY = 0; // top-left corner on the screen
    PendingRequests pendingSizes, pendingPositions;
};

struct SdlBackendState {
    bool open = false;
    std::vector<ShownWindow> windows;
    // The letter of an Alt+letter press: its text event, if one follows,
    // is the same key press and is not reported again.
    USHORT pendingAltLetter = 0;
    // The window last shown active: it was raised and given the keyboard once.
    HWND active = NULLHANDLE;
    // A window whose keyboard focus we asked for and whose gain has not come
    // (0 for none), and when we asked. Gains of other windows meanwhile were
    // under way before our request: reported, each would make its window
    // active again, and the two would take the focus from each other.
    Uint32 focusAsked = 0;
    Uint64 focusAskedAt = 0;
};

// How long a focus request stays awaited: one that never arrives (a window
// manager may refuse it) must not hide the user's own focus changes.
constexpr Uint64 focusAskedMs = 1000;

SdlBackendState sdlState;

// sdlBackendWake runs on any thread, so the event it pushes is guarded
// against a backend that is closing under it.
std::mutex wakeMutex;
Uint32 wakeEventType = 0; // 0 while closed

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Which display was asked for, for a message.
std::string displayNamed() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return "; DISPLAY is not set";
    return std::string("; DISPLAY=") + display;
}

SDL_Rect desktopRect() {
    SDL_Rect rect{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &rect) != 0 || rect.w <= 0 || rect.h <= 0)
        if (SDL_GetDisplayBounds(0, &rect) != 0 || rect.w <= 0 || rect.h <= 0)
            rect = {0, 0, 1024, 768};
    return rect;
}

ShownWindow* windowFor(HWND hwnd) {
    for (ShownWindow& shown : sdlState.windows)
        if (shown.hwnd == hwnd)
            return &shown;
    return nullptr;
}

ShownWindow* windowForId(Uint32 windowId) {
    for (ShownWindow& shown : sdlState.windows)
        if (shown.windowId == windowId)
            return &shown;
    return nullptr;
}

void setIcon(SDL_Window* window, const PointerTemplate* icon) {
    if (!icon || icon->width == 0 || icon->height == 0)
        return;
    std::vector<std::uint32_t> pixels = iconPixels(*icon);
    Owned<SDL_Surface, SDL_FreeSurface> surface(SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_ARGB8888));
    if (!surface)
        return;
    SDL_SetWindowIcon(window, surface.get()); // SDL copies the pels
}

// A dialog stays above its owner's window where a window manager heeds it.
void setOwner(ShownWindow& shown, HWND owner) {
    shown.owner = owner;
    if (ShownWindow* ownerShown = windowFor(owner))
        SDL_SetWindowModalFor(shown.window.get(), ownerShown->window.get());
}

// Raises a window that became active and gives it the keyboard: without a
// window manager (and under some) the X focus stays where it was.
void giveFocus(ShownWindow& shown) {
    SDL_Window* window = shown.window.get();
    SDL_RaiseWindow(window);
    if (SDL_GetKeyboardFocus() == window)
        return; // no gain will be reported for it
    sdlState.focusAsked = shown.windowId;
    sdlState.focusAskedAt = SDL_GetTicks64();
    SDL_SetWindowInputFocus(window);
}

// Whether a reported focus gain is to reach the window core.
bool focusGainCounts(Uint32 windowId) {
    if (sdlState.focusAsked == 0 || sdlState.focusAsked == windowId ||
        SDL_GetTicks64() - sdlState.focusAskedAt > focusAskedMs) {
        sdlState.focusAsked = 0;
        return true;
    }
    return false;
}

void present(ShownWindow& shown, const Surface& pixels) {
    SDL_Surface* target = SDL_GetWindowSurface(shown.window.get());
    if (!target)
        return;
    const int width = std::min(pixels.width, target->w);
    const int height = std::min(pixels.height, target->h);
    if (SDL_MUSTLOCK(target))
        SDL_LockSurface(target);
    // The window manager may hold the window at another size than ours for
    // a moment; what our picture does not cover is cleared.
    if (width < target->w || height < target->h)
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    if (width > 0 && height > 0)
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_XRGB8888, pixels.pixels.data(),
                          pixels.width * 4, target->format->format, target->pixels, target->pitch);
    if (SDL_MUSTLOCK(target))
        SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(shown.window.get());
}

Uint32 windowFlags(bool decorated) {
    return decorated ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
}

ShownWindow* createWindow(const TopLevelView& view, int cx, int cy) {
    const ScreenPoint at = screenFromDesktop(desktopRect(), view.x, view.y, cy);
    ShownWindow shown;
    shown.window.reset(SDL_CreateWindow(utf8FromLatin1(view.title).c_str(), at.x, at.y, cx, cy,
                                        SDL_WINDOW_HIDDEN | windowFlags(view.decorated)));
    if (!shown.window)
        return nullptr;
    SDL_Window* window = shown.window.get();
    shown.hwnd = view.hwnd;
    shown.windowId = SDL_GetWindowID(window);
    shown.decorated = view.decorated;
    shown.title = view.title;
    shown.icon = view.icon;
    shown.x = view.x;
    shown.y = view.y;
    shown.cx = cx;
    shown.cy = cy;
    shown.screenX = at.x;
    shown.screenY = at.y;
    setIcon(window, view.icon);
    sdlState.windows.push_back(std::move(shown));
    ShownWindow& added = sdlState.windows.back();
    if (view.owner != NULLHANDLE)
        setOwner(added, view.owner); // before it is mapped, as window managers want it
    return &added;
}

void updateWindow(ShownWindow& shown, const TopLevelView& view, int cx, int cy) {
    SDL_Window* window = shown.window.get();
    if (view.decorated != shown.decorated) {
        SDL_SetWindowBordered(window, view.decorated ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowResizable(window, view.decorated ? SDL_TRUE : SDL_FALSE);
        shown.decorated = view.decorated;
    }
    if (view.title != shown.title) {
        SDL_SetWindowTitle(window, utf8FromLatin1(view.title).c_str());
        shown.title = view.title;
    }
    if (view.icon != shown.icon) {
        setIcon(window, view.icon);
        shown.icon = view.icon;
    }
    if (view.owner != shown.owner)
        setOwner(shown, view.owner);
    if (view.minMax != shown.minMax) {
        // The window manager does it; the size it gives comes back as events.
        if (view.minMax == SWP_MINIMIZE)
            SDL_MinimizeWindow(window);
        else if (view.minMax == SWP_MAXIMIZE)
            SDL_MaximizeWindow(window);
        else
            SDL_RestoreWindow(window);
        shown.minMax = view.minMax;
        return;
    }
    // A minimised or maximised window stays where the window manager put
    // it; the geometry it gives comes back as window events.
    if (shown.minMax != 0)
        return;
    if (cx == shown.cx && cy == shown.cy && view.x == shown.x && view.y == shown.y)
        return;
    if (cx != shown.cx || cy != shown.cy) {
        SDL_SetWindowSize(window, cx, cy);
        shown.pendingSizes.add(cx, cy);
        shown.cx = cx;
        shown.cy = cy;
    }
    shown.x = view.x;
    shown.y = view.y;
    const ScreenPoint at = screenFromDesktop(desktopRect(), view.x, view.y, cy);
    if (at.x != shown.screenX || at.y != shown.screenY) {
        SDL_SetWindowPosition(window, at.x, at.y);
        shown.pendingPositions.add(at.x, at.y);
        shown.screenX = at.x;
        shown.screenY = at.y;
    }
}

// Every pmInput* call below may show, hide or forget windows, so nothing
// read from sdlState.windows is used after one.

void onWindowEvent(const SDL_WindowEvent& event) {
    ShownWindow* shown = windowForId(event.windowID);
    if (!shown)
        return;
    const HWND hwnd = shown->hwnd;
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        pmInputClose(hwnd);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
        const ULONG state = event.event == SDL_WINDOWEVENT_MINIMIZED   ? SWP_MINIMIZE
                            : event.event == SDL_WINDOWEVENT_MAXIMIZED ? SWP_MAXIMIZE
                                                                       : 0;
        if (state == shown->minMax)
            break; // what we asked for
        shown->minMax = state;
        pmInputMinMax(hwnd, state == 0 ? SWP_RESTORE : state);
        break;
    }
    case SDL_WINDOWEVENT_MOVED: {
        if (shown->pendingPositions.echoes(event.data1, event.data2) ||
            (event.data1 == shown->screenX && event.data2 == shown->screenY))
            break;
        shown->screenX = event.data1;
        shown->screenY = event.data2;
        const POINTL at = desktopFromScreen(desktopRect(), event.data1, event.data2, shown->cy);
        if (at.x == shown->x && at.y == shown->y)
            break;
        shown->x = at.x;
        shown->y = at.y;
        pmInputMoved(hwnd, at.x, at.y);
        break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        if (shown->pendingSizes.echoes(event.data1, event.data2) ||
            (event.data1 == shown->cx && event.data2 == shown->cy))
            break;
        shown->cx = event.data1;
        shown->cy = event.data2;
        // The top edge stays where it is on the screen, so the lower-left
        // corner, which is our window position, moves with the height.
        const POINTL at =
            desktopFromScreen(desktopRect(), shown->screenX, shown->screenY, event.data2);
        const bool moved = at.x != shown->x || at.y != shown->y;
        shown->x = at.x;
        shown->y = at.y;
        pmInputResized(hwnd, event.data1, event.data2);
        if (moved)
            pmInputMoved(hwnd, at.x, at.y);
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
        // The window surface still holds the last picture.
        SDL_UpdateWindowSurface(shown->window.get());
        pmInputExposed(hwnd);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // A gain that a later change of focus has overtaken is left out too.
        if (focusGainCounts(event.windowID) && SDL_GetKeyboardFocus() == shown->window.get())
            pmInputActivated(hwnd, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        pmInputActivated(hwnd, false);
        break;
    default:
        break;
    }
}

// A mouse point in the PM orientation of the window it is over.
bool mousePoint(Uint32 windowId, int x, int y, HWND* hwnd, POINTL* point) {
    ShownWindow* shown = windowForId(windowId);
    if (!shown)
        return false;
    int width = 0, height = 0;
    SDL_GetWindowSize(shown->window.get(), &width, &height);
    *hwnd = shown->hwnd;
    *point = windowPointFromSdl(x, y, height);
    return true;
}

void onEvent(const SDL_Event& event) {
    HWND hwnd = NULLHANDLE;
    POINTL point{0, 0};
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID)
            break;
        if (mousePoint(event.button.windowID, event.button.x, event.button.y, &hwnd, &point))
            pmInputButton(hwnd, point.x, point.y, event.type == SDL_MOUSEBUTTONDOWN, false);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            break;
        if (mousePoint(event.motion.windowID, event.motion.x, event.motion.y, &hwnd, &point))
            pmInputMouseMove(hwnd, point.x, point.y);
        break;
    case SDL_KEYDOWN: {
        sdlState.pendingAltLetter = 0;
        const std::optional<KeyReport> key =
            keyFromKeyDown(event.key.keysym.sym, event.key.keysym.mod);
        if (!key)
            break;
        if (key->virtualKey == 0) // Alt with a letter
            sdlState.pendingAltLetter = key->character;
        pmInputKey(key->flags, key->character, key->virtualKey);
        break;
    }
    case SDL_TEXTINPUT: {
        const std::vector<USHORT> characters = latin1FromUtf8(event.text.text);
        const USHORT altLetter = sdlState.pendingAltLetter;
        sdlState.pendingAltLetter = 0;
        if (altLetter != 0 && characters.size() == 1 &&
            std::tolower(characters[0]) == static_cast<int>(altLetter))
            break;
        for (USHORT character : characters) {
            const KeyReport key = keyFromTypedCharacter(character);
            pmInputKey(key.flags, key.character, key.virtualKey);
        }
        break;
    }
    case SDL_WINDOWEVENT:
        onWindowEvent(event.window);
        break;
    default:
        break; // our wake-up event among them: it only ends the wait
    }
}

// Takes SDL down when an open fails part way.
struct SdlUntilOpen {
    bool opened = false;
    SdlUntilOpen() = default;
    SdlUntilOpen(const SdlUntilOpen&) = delete;
    SdlUntilOpen& operator=(const SdlUntilOpen&) = delete;
    ~SdlUntilOpen() {
        if (!opened)
            SDL_Quit();
    }
};

} // namespace

Status sdlBackendOpen() {
    if (sdlState.open)
        return Status::success();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Software drawing only; a window surface straight to the X server.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A process viewer must neither stop the screen saver nor turn off the
    // desktop's compositor while it is up.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates a window also reaches it, as on our desktop.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Only the desktop's own drivers, unless the user chose one: trying the
    // others when there is no display only adds messages of their own.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen == nullptr || *chosen == '\0') {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && *wayland ? "x11,wayland" : "x11");
    }
    // Before SDL_Init: SDL chains its own handler to it and puts it back at SDL_Quit.
    ignoreStaleX11WakeUps();
    // SDL goes down again unless it opens all the way (a failed SDL_Init
    // may leave parts of it up).
    SdlUntilOpen sdl;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return Status::failure(oneLine(std::string("SDL: ") + SDL_GetError() + displayNamed()));
    // Without a display SDL may settle for a driver that shows nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string driverName = driver ? driver : "";
    if (driverName.empty() || driverName == "offscreen" || driverName == "dummy" ||
        driverName == "evdev") {
        return Status::failure("SDL found only its \"" + driverName +
                               "\" driver, which shows nothing");
    }
    const Uint32 eventType = SDL_RegisterEvents(1);
    if (eventType == static_cast<Uint32>(-1))
        return Status::failure("SDL has no user event left");
    SDL_StartTextInput();
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        wakeEventType = eventType;
    }
    sdlState.open = true;
    sdl.opened = true; // sdlBackendClose takes it down from now on
    return Status::success();
}

void sdlBackendClose() {
    if (!sdlState.open)
        return;
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        wakeEventType = 0;
    }
    sdlState.windows.clear();
    sdlState.pendingAltLetter = 0;
    sdlState.active = NULLHANDLE;
    sdlState.focusAsked = 0;
    sdlState.open = false;
    SDL_Quit();
}

SIZEL sdlDesktopSize() {
    const SDL_Rect rect = desktopRect();
    return {rect.w, rect.h};
}

void sdlBackendShow(const TopLevelView& view) {
    if (!sdlState.open || !view.pixels)
        return;
    const int cx = std::max(1, view.pixels->width);
    const int cy = std::max(1, view.pixels->height);
    ShownWindow* shown = windowFor(view.hwnd);
    bool created = false;
    if (!shown) {
        if (!view.visible)
            return; // made when it is first shown, with the geometry it has then
        shown = createWindow(view, cx, cy);
        if (!shown)
            return;
        created = true;
    } else {
        updateWindow(*shown, view, cx, cy);
    }
    if (view.visible && !shown->shown) {
        SDL_ShowWindow(shown->window.get());
        SDL_RaiseWindow(shown->window.get());
        shown->shown = true;
        if (created && view.minMax != 0)
            updateWindow(*shown, view, cx, cy); // minimised or maximised from the start
    } else if (!view.visible && shown->shown) {
        SDL_HideWindow(shown->window.get());
        shown->shown = false;
    }
    if (shown->shown)
        present(*shown, *view.pixels);
    // Once each time it becomes active, so that a focus the user moves
    // elsewhere is not taken back on every update.
    if (!view.active || !shown->shown) {
        if (sdlState.active == view.hwnd)
            sdlState.active = NULLHANDLE;
    } else if (sdlState.active != view.hwnd && view.minMax != SWP_MINIMIZE) {
        sdlState.active = view.hwnd;
        giveFocus(*shown);
    }
}

void sdlBackendForget(HWND hwnd) {
    if (sdlState.active == hwnd)
        sdlState.active = NULLHANDLE;
    if (ShownWindow* shown = windowFor(hwnd); shown && shown->windowId == sdlState.focusAsked)
        sdlState.focusAsked = 0;
    std::erase_if(sdlState.windows,
                  [hwnd](const ShownWindow& shown) { return shown.hwnd == hwnd; });
}

void sdlBackendWait(int timeoutMs) {
    if (!sdlState.open)
        return;
    SDL_Event event;
    const int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
    if (got != 1)
        return;
    onEvent(event);
    // Drain what is queued, but not without end: input that keeps coming
    // waits for the next turn.
    for (int i = 0; i < 1000 && SDL_PollEvent(&event) == 1; ++i)
        onEvent(event);
}

void sdlBackendWake() {
    std::lock_guard<std::mutex> lock(wakeMutex);
    if (wakeEventType == 0)
        return;
    SDL_Event event;
    SDL_zero(event);
    event.type = wakeEventType;
    SDL_PushEvent(&event);
}

const Backend sdlBackend{
    .name = "sdl",
    .open = sdlBackendOpen,
    .close = sdlBackendClose,
    .desktopSize = sdlDesktopSize,
    .show = sdlBackendShow,
    .forget = sdlBackendForget,
    .wait = sdlBackendWait,
    .wake = sdlBackendWake,
    .managerDecorates = true,
};
