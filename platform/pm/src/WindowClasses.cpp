/*
 * Keeps the table of window classes and finds them by exact name. Registrations by the program and
 * by the platform go through one helper; they differ in the programClass flag and in the window
 * words, which platform classes do not get. The records are held by unique_ptr, so the class
 * pointer that a window keeps stays good while the table grows.
 */
#include "Controls.h"
#include "Window.h"
#include "pm/types.h"
#include "pm/windows.h"

#include <cstring>

namespace {

BOOL registerClass(PCSZ className, PFNWP proc, ULONG classStyle, ULONG windowWords,
                   bool programClass) {
    if (className == nullptr || *className == '\0' || proc == nullptr)
        return FALSE;
    for (auto& existing : windowSystem.classes) {
        if (existing->name == className) {
            // Registering again replaces the procedure and styles; windows
            // already made keep the procedure they were given.
            existing->proc = proc;
            // Windows already made do see the new style, because they point at this same record:
            // CS_SIZEREDRAW is read from it at their next resize. Their window words keep the size
            // allocated at creation.
            existing->style = classStyle;
            existing->windowWords = windowWords;
            existing->programClass = programClass;
            return TRUE;
        }
    }
    auto record = std::make_unique<WindowClass>();
    record->name = className;
    record->proc = proc;
    record->style = classStyle;
    record->windowWords = windowWords;
    record->programClass = programClass;
    windowSystem.classes.push_back(std::move(record));
    return TRUE;
}

} // namespace

const WindowClass* findClass(PCSZ name) {
    if (name == nullptr)
        return nullptr;
    for (auto& existing : windowSystem.classes) {
        if (existing->name == name)
            return existing.get();
    }
    return nullptr;
}

BOOL WinRegisterClass(HAB, PCSZ className, PFNWP proc, ULONG classStyle, ULONG windowWords) {
    return registerClass(className, proc, classStyle, windowWords, true);
}

BOOL registerPlatformClass(PCSZ className, PFNWP proc, ULONG classStyle) {
    return registerClass(className, proc, classStyle, 0, false);
}

BOOL WinQueryClassName(HWND hwnd, LONG bufferLength, PSZ buffer) {
    Window* w = windowOf(hwnd);
    if (w == nullptr || buffer == nullptr || bufferLength <= 0)
        return FALSE;
    const std::string& name = w->windowClass->name;
    // One byte is kept for the terminator, so a buffer of 4 takes at most 3 characters of the
    // name.
    std::size_t n = std::min<std::size_t>(name.size(), static_cast<std::size_t>(bufferLength - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return TRUE;
}
