// Reads what `qv -nt` printed and checks that its two tables agree.
#pragma once

#include <cstddef>
#include <string>

struct QvTablesCheck {
    std::string problem; // empty when the tables agree
    std::size_t processes = 0;
    std::size_t threads = 0;
};

// The tables agree when: both are there, every row reads, no process is
// listed twice, every thread's PID is in the process table with the same
// PPID and CMD, a process's thread numbers run 1 to THR, and the THR column
// adds up to the thread rows.
QvTablesCheck checkQvTables(const std::string& output);
