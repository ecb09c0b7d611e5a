/*
 * Converts dialog numbers between text and 16-bit values, where one bit pattern can read as signed
 * or unsigned: 65535 formats as "-1" when signed.
 */
#include "dialogs/DialogNumbers.h"
#include "pm/types.h"

#include <cstdint>

std::string formatDialogShort(USHORT value, bool isSigned) {
    return isSigned ? std::to_string(static_cast<SHORT>(value)) : std::to_string(value);
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

bool parseDialogShort(const char* text, bool isSigned, SHORT* result) {
    if (text != nullptr) {
        const char* at = text;
        while (isBlank(*at))
            ++at;
        bool negative = false;
        if (*at == '+' || (*at == '-' && isSigned)) {
            negative = *at == '-';
            ++at;
        }
        const std::int32_t limit = isSigned ? (negative ? 32768 : 32767) : 65535;
        std::int32_t number = 0;
        const char* digits = at;
        // Stopping once the limit is passed keeps `number` at 655359 or less, so a long digit
        // string cannot overflow it.
        while (*at >= '0' && *at <= '9' && number <= limit) {
            number = number * 10 + (*at - '0');
            ++at;
        }
        while (isBlank(*at))
            ++at;
        if (at != digits && *at == '\0' && number <= limit) {
            // An unsigned 65535 arrives in the SHORT as -1; the caller casts it back.
            if (result != nullptr)
                *result = static_cast<SHORT>(static_cast<USHORT>(negative ? -number : number));
            return true;
        }
    }
    return false;
}
