#include "dialogs/DialogRecords.h"
#include "Window.h"
#include "pm/types.h"

// Dialogs live on the user-interface thread only, as their window records do.

DialogRecord* dialogRecord(HWND dialog) {
    Window* w = windowOf(dialog, true);
    return w != nullptr && w->dialog ? &*w->dialog : nullptr;
}

DialogRecord* addDialogRecord(HWND dialog) {
    Window* w = windowOf(dialog, true);
    if (w == nullptr)
        return nullptr;
    return &w->dialog.emplace();
}
