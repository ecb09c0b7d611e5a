/*
 * Scales dialog units to pels by the system font's measures.
 */
#include "dialogs/DialogUnits.h"
#include "pm/types.h"

#include "Fonts.h"

#include <cstdint>

LONG scaleDialogUnits(LONG units, LONG metric, LONG divisor) {
    if (divisor <= 0)
        return 0;
    // Doubling keeps the half in integers: 3 units at metric 6, divisor 4 give (36 + 4) / 8 = 5
    // for 4.5, and -3 units give -5.
    std::int64_t twice = 2 * std::int64_t{units} * metric;
    std::int64_t rounded = (twice + (twice < 0 ? -divisor : divisor)) / (2 * std::int64_t{divisor});
    return static_cast<LONG>(rounded);
}

PelBox dialogBoxToPels(SHORT x, SHORT y, SHORT cx, SHORT cy) {
    const Font* font = systemFont();
    LONG width = fontAverageWidth(font);
    LONG height = fontAscent(font) + fontDescent(font);
    return PelBox{scaleDialogUnits(x, width, 4), scaleDialogUnits(y, height, 8),
                  scaleDialogUnits(cx, width, 4), scaleDialogUnits(cy, height, 8)};
}
