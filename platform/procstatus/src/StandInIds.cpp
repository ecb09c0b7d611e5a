#include "StandInIds.h"

#include <algorithm>

namespace {

constexpr pid_t ID_LIMIT = 0x10000;
// Stand-ins are handed out from the top down; 0xFFFF is left alone because it
// reads like the end marker.
constexpr std::uint16_t HIGHEST_STAND_IN = 0xFFFE;

StandInIds::Entry* findEntry(StandInIds* ids, pid_t pid) {
    auto at = std::lower_bound(ids->entries.begin(), ids->entries.end(), pid,
                               [](const StandInIds::Entry& e, pid_t p) { return e.pid < p; });
    return at != ids->entries.end() && at->pid == pid ? &*at : nullptr;
}

bool needsStandIn(const StandInIds& ids, pid_t pid) {
    return pid >= ID_LIMIT || pid < 0 || ids.taken.test(static_cast<std::size_t>(pid));
}

} // namespace

std::size_t assignStandInIds(StandInIds* ids, const std::vector<pid_t>& pids) {
    for (StandInIds::Entry& entry : ids->entries)
        entry.seen = false;

    // Most systems never need one: keep that path cheap.
    bool anyNew = false;
    for (const pid_t pid : pids) {
        if (pid == 0)
            continue;
        if (StandInIds::Entry* entry = findEntry(ids, pid)) {
            entry->seen = true;
        } else if (needsStandIn(*ids, pid)) {
            anyNew = true;
        }
    }

    // Drop the stand-ins of pids that are gone.
    std::erase_if(ids->entries, [ids](const StandInIds::Entry& entry) {
        if (!entry.seen)
            ids->taken.reset(entry.id);
        return !entry.seen;
    });

    if (anyNew) {
        ids->used = ids->taken;
        for (const pid_t pid : pids)
            if (pid > 0 && pid < ID_LIMIT && findEntry(ids, pid) == nullptr &&
                !ids->taken.test(static_cast<std::size_t>(pid)))
                ids->used.set(static_cast<std::size_t>(pid));
        std::uint16_t next = HIGHEST_STAND_IN;
        for (const pid_t pid : pids) {
            // Asked again because dropping old entries may have freed this pid's own number; a pid
            // listed twice is skipped once it has its entry.
            if (pid == 0 || findEntry(ids, pid) != nullptr || !needsStandIn(*ids, pid))
                continue;
            while (next > 0 && ids->used.test(next))
                --next;
            if (next == 0)
                break; // more ids than 16 bits hold: the rest map to 0
            ids->used.set(next);
            ids->taken.set(next);
            const StandInIds::Entry entry{pid, next, true};
            ids->entries.insert(
                std::lower_bound(ids->entries.begin(), ids->entries.end(), pid,
                                 [](const StandInIds::Entry& e, pid_t p) { return e.pid < p; }),
                entry);
        }
    }
    return ids->entries.size();
}

std::uint16_t standInFor(const StandInIds& ids, pid_t pid) {
    if (pid <= 0)
        return 0;
    auto at = std::lower_bound(ids.entries.begin(), ids.entries.end(), pid,
                               [](const StandInIds::Entry& e, pid_t p) { return e.pid < p; });
    // The entry is looked up before the plain number, since even a pid below 65536 may have one.
    // Without an entry, 1234 stays 1234 and 70000 gives 0.
    if (at != ids.entries.end() && at->pid == pid)
        return at->id;
    return pid < ID_LIMIT ? static_cast<std::uint16_t>(pid) : 0;
}
