// The drawing of the platform's own windows (frames, title bars, menus):
// straight onto the surface of a presentation space, in the system font,
// never traced.
#pragma once

#include "pm/types.h"

#include <cstdint>
#include <string_view>

void platformFill(HPS ps, const RECTL& rect, std::uint32_t rgb);
void platformLine(HPS ps, POINTL from, POINTL to, std::uint32_t rgb);
// A one-pel outline just inside `rect`.
void platformOutline(HPS ps, const RECTL& rect, std::uint32_t rgb);
// Light top and left edges, dark bottom and right ones (or the other way round).
void platformBevel(HPS ps, const RECTL& rect, bool raised);
void platformText(HPS ps, LONG x, LONG baseline, std::uint32_t rgb, std::string_view text);
// Text with "~" before the mnemonic character: the "~" is not drawn and the
// character after it is underlined.
void platformMnemonicText(HPS ps, LONG x, LONG baseline, std::uint32_t rgb, std::string_view text);
LONG platformTextWidth(std::string_view text); // "~" counts for nothing
LONG platformAscent();
LONG platformDescent();
// The character after "~", lower-cased; 0 for none.
char mnemonicOf(std::string_view text);
