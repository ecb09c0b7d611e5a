// The numbers that WinSetDlgItemShort shows and WinQueryDlgItemShort reads.
#pragma once

#include "pm/types.h"

#include <string>

std::string formatDialogShort(USHORT value, bool isSigned);
// A decimal number with optional blanks around it and an optional sign ("-"
// only when signed). Empty or other text, and numbers outside the 16-bit
// range, give false and leave `result` as it was.
bool parseDialogShort(const char* text, bool isSigned, SHORT* result);
