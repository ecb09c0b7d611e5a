// What qv prints: banner, usage text and the two tables.
#pragma once

namespace qv {

inline constexpr const char* BANNER_TEXT = "QV v1.1";

void printBanner();
void printUsage();
void printProcessTable();
void printThreadTable();

} // namespace qv
