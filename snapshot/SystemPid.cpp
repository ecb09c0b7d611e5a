#include "SystemPid.h"

// The record id stands for the system's id as long as ids fit 16 bits.
std::uint32_t systemPid(std::uint16_t pid) {
    return pid;
}
