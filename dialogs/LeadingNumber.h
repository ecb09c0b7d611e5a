// The number that the leading decimal digits of a list item's text spell,
// as the Threads and Font dialogs read their items back.
#pragma once

inline unsigned leadingNumber(const char* text) {
    unsigned number = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        number = number * 10 + static_cast<unsigned>(*text - '0');
    return number;
}
