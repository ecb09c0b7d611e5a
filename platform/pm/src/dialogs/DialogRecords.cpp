#include "dialogs/DialogRecords.h"
#include "pm/types.h"

#include <unordered_map>

namespace {

// Dialogs live on the user-interface thread only.
std::unordered_map<HWND, DialogRecord> records;

} // namespace

DialogRecord* dialogRecord(HWND dialog) {
    auto found = records.find(dialog);
    return found == records.end() ? nullptr : &found->second;
}

DialogRecord& addDialogRecord(HWND dialog) {
    return records[dialog] = DialogRecord{};
}

void forgetDialogRecord(HWND dialog) {
    records.erase(dialog);
}
