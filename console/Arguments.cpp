/*
 * Turns the letters after a leading - or / into bits of tableFlags: -nt sets 1 and 2, giving 3.
 */
#include "Arguments.h"

namespace qv {

std::uint16_t tableFlags = 0;

bool parseArguments(const char* argument) {
    if (argument[0] != '-' && argument[0] != '/')
        return false; // also rejects "" and anything starting with "?"
    for (const char* letter = argument + 1; *letter != '\0'; ++letter) {
        switch (*letter) {
        case 'n':
        case 'N':
            tableFlags |= SHOW_PROCESSES;
            break;
        case 't':
        case 'T':
            tableFlags |= SHOW_THREADS;
            break;
        default:
            return false;
        }
    }
    // A bare - or / has no letters, so the loop has set nothing.
    if (tableFlags == 0)
        tableFlags = SHOW_PROCESSES;
    return true;
}

} // namespace qv
