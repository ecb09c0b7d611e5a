// PM_SCALE: how many screen pels each pel of the program takes, each way, on
// a high-density screen.
#pragma once

inline constexpr int MAX_SCALE = 4;

// The scale a PM_SCALE value gives: a whole number 1 to MAX_SCALE, written
// plainly ("2"); 0 when the text is anything else.
int scaleFromText(const char* text);
// PM_SCALE's scale; 0 when it is not set (or not valid, which the check of
// the environment at start reports).
int scaleSetting();
