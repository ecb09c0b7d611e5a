/*
 * Checks the first character of PM_SCALE, then that the text ends there, so "12" gives 0.
 */
#include "ScaleSetting.h"

#include <cstdlib>

int scaleFromText(const char* text) {
    if (text == nullptr || text[0] < '1' || text[0] > '0' + MAX_SCALE || text[1] != '\0')
        return 0;
    return text[0] - '0';
}

int scaleSetting() {
    return scaleFromText(std::getenv("PM_SCALE"));
}
