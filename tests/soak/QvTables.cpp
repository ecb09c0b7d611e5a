/*
 * Checks printed output in which a process table and a thread table must agree. checkQvTables
 * stores the process rows by pid, compares each thread row with the row of its process, then
 * checks thread counts and numbering. The search for the thread table goes on where the process
 * table ended, so they must come in that order. The first fault found is described in problem and
 * ends the check.
 */
#include "QvTables.h"

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

struct ProcessRow {
    unsigned long parentPid = 0;
    long threadCount = 0;
    std::string name;
    std::set<unsigned long> tids;
};

const char processHeader[] = "SID     PID    PPID   THR   CMD";
const char threadHeader[] = "S            PID   PPID   TID    PRI    CMD";

// The rest of the line from `at`, empty past its end.
std::string restAfter(const std::string& line, std::size_t at) {
    // substr would throw for a position beyond the end, as in a row cut off before its name.
    return at < line.size() ? line.substr(at) : std::string();
}

} // namespace

QvTablesCheck checkQvTables(const std::string& output) {
    QvTablesCheck check;
    std::istringstream lines(output);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);)
        all.push_back(line);

    std::size_t at = 0;
    // Whole lines are compared, so a header with other spacing counts as no table.
    while (at < all.size() && all[at] != processHeader)
        ++at;
    if (at == all.size()) {
        check.problem = "no process table";
        return check;
    }
    std::map<unsigned long, ProcessRow> processes;
    for (++at; at < all.size() && !all[at].empty(); ++at) {
        const std::string& line = all[at];
        unsigned long sid = 0, pid = 0, ppid = 0;
        long threads = 0;
        int used = 0;
        // %n does not add to the result, so 4 means that all the numbers were read, and used then
        // tells where they end. The ids are hex, the thread count is decimal.
        if (std::sscanf(line.c_str(), "%lx %lx %lx %ld%n", &sid, &pid, &ppid, &threads, &used) <
            4) {
            check.problem = "unreadable process row: " + line;
            return check;
        }
        if (processes.count(pid) != 0) {
            check.problem = "process listed twice: " + line;
            return check;
        }
        // The name starts after the three blanks that follow THR.
        processes[pid] =
            ProcessRow{ppid, threads, restAfter(line, static_cast<std::size_t>(used) + 3), {}};
    }
    check.processes = processes.size();

    while (at < all.size() && all[at] != threadHeader)
        ++at;
    if (at == all.size()) {
        check.problem = "no thread table";
        return check;
    }
    for (++at; at < all.size() && !all[at].empty(); ++at) {
        const std::string& line = all[at];
        unsigned long pid = 0, ppid = 0, tid = 0, priority = 0;
        int used = 0;
        // The first 11 characters are skipped unread, and the length test keeps the pointer inside
        // the string. used counts from there: with used = 20 the name starts at 11 + 20 + 4 = 35.
        if (line.size() < 12 || std::sscanf(line.c_str() + 11, "%lx %lx %lx %lx%n", &pid, &ppid,
                                            &tid, &priority, &used) < 4) {
            check.problem = "unreadable thread row: " + line;
            return check;
        }
        auto process = processes.find(pid);
        if (process == processes.end()) {
            check.problem = "thread of a process not in the table: " + line;
            return check;
        }
        const std::string name = restAfter(line, 11 + static_cast<std::size_t>(used) + 4);
        if (ppid != process->second.parentPid || name != process->second.name) {
            check.problem = "thread row differs from its process (ppid " +
                            std::to_string(process->second.parentPid) + ", \"" +
                            process->second.name + "\"): " + line;
            return check;
        }
        if (!process->second.tids.insert(tid).second) {
            check.problem = "thread listed twice: " + line;
            return check;
        }
        ++check.threads;
    }

    std::size_t counted = 0;
    for (const auto& [pid, row] : processes) {
        // A negative count becomes a huge number in the cast and so cannot match.
        if (static_cast<std::size_t>(row.threadCount) != row.tids.size()) {
            check.problem = "process " + std::to_string(pid) + " counts " +
                            std::to_string(row.threadCount) + " threads, the table lists " +
                            std::to_string(row.tids.size());
            return check;
        }
        // The set is sorted and free of duplicates, so counting along finds a gap: for tids 1 and
        // 3 the second step expects 2 and fails.
        unsigned long expected = 1;
        for (unsigned long tid : row.tids) {
            if (tid != expected++) {
                check.problem =
                    "process " + std::to_string(pid) + " has thread numbers that do not run from 1";
                return check;
            }
        }
        counted += static_cast<std::size_t>(row.threadCount);
    }
    if (counted != check.threads)
        check.problem = "the THR column adds up to " + std::to_string(counted) + ", not " +
                        std::to_string(check.threads);
    // Two tables without rows pass as well, with processes at 0.
    return check;
}
