/*
 * Writes a text picture of the showing windows to a file: a line for each showing top-level
 * window, then lines for its controls, depth first. Much of what it prints about a control is
 * asked of the control itself with WinSendMsg, so window procedures run in the middle of a dump.
 * The text is gathered whole in memory before the file is opened.
 */
#include "Menu.h"
#include "Script.h"
#include "Trace.h"
#include "Window.h"
#include "platform/Owned.h"
#include "pm/controls.h"
#include "pm/messages.h"
#include "pm/types.h"
#include "pm/windows.h"

#include <cstdio>
#include <string>

namespace {

// Drops one leading '#', so a class named "#3" prints as "3"; other names pass unchanged.
std::string className(const Window& w) {
    const std::string& name = w.windowClass->name;
    return !name.empty() && name[0] == '#' ? name.substr(1) : name;
}

bool isRadioButton(const Window& w) {
    ULONG type = w.style & BS_TYPEMASK;
    return w.windowClass->name == WC_BUTTON &&
           (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

void dumpControls(std::string& out, const Window& parent) {
    for (HWND child : parent.children) {
        Window* c = windowOf(child);
        if (c == nullptr || !isShowing(*c))
            continue;
        out +=
            "control " + std::to_string(c->id) + " " + className(*c) + " " + traceQuoted(c->text);
        bool listBox = c->windowClass->name == WC_LISTBOX;
        if (listBox) {
            // The cast to SHORT makes the list box's "nothing selected" answer, 0xFFFF, print as
            // -1 rather than 65535.
            auto selected = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(
                child, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), nullptr)));
            out += " selected=" + std::to_string(selected);
        }
        if (isRadioButton(*c) && SHORT1FROMMR(WinSendMsg(child, BM_QUERYCHECK, nullptr, nullptr)))
            out += " checked";
        if (c->windowClass->name == WC_BUTTON && (c->style & BS_TYPEMASK) == BS_PUSHBUTTON &&
            (c->style & BS_DEFAULT))
            out += " default";
        out += '\n';
        if (listBox) {
            LONG count = static_cast<SHORT>(
                SHORT1FROMMR(WinSendMsg(child, LM_QUERYITEMCOUNT, nullptr, nullptr)));
            for (LONG i = 0; i < count; ++i) {
                // Cleared for each item, so an item that delivers no text prints as empty instead
                // of repeating the one before.
                char text[512] = {};
                WinSendMsg(child, LM_QUERYITEMTEXT,
                           MPFROM2SHORT(static_cast<USHORT>(i), sizeof text), text);
                out += "item " + std::to_string(i) + " " + traceQuoted(text) + "\n";
            }
        }
        if (c->windowClass->name == WC_MENU)
            out += menuDumpItems(child);
        // The messages above may have destroyed the child, so its handle is looked up again before
        // its own children are walked.
        if (Window* still = windowOf(child))
            dumpControls(out, *still);
    }
}

} // namespace

Status writeDump(const std::string& path) {
    std::string out;
    auto& order = desktopWindow().children;
    // The last child of the desktop is the topmost window, so walking backwards lists the front
    // window first.
    for (auto at = order.rbegin(); at != order.rend(); ++at) {
        Window* w = windowOf(*at);
        if (w == nullptr || !isShowing(*w))
            continue;
        out += "window " + std::to_string(w->id) + " " + traceQuoted(w->text) + "\n";
        dumpControls(out, *w);
    }
    // Written beside the target and renamed over it: a script's reader that
    // sees the file sees all of it.
    const std::string temporary = path + ".part";
    UniqueFile file(std::fopen(temporary.c_str(), "w"));
    if (!file)
        return Status::failure("cannot write " + path);
    const bool written = std::fwrite(out.data(), 1, out.size(), file.get()) == out.size();
    // The close comes first in the condition because it must happen even after a short write, and
    // before the rename. Only a complete, closed file takes the target's name; otherwise the
    // partial one is removed.
    if (!closeWritten(file, path).ok() || !written ||
        std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return Status::failure("cannot write " + path);
    }
    return Status::success();
}
