// X errors that SDL's x11 driver causes on its own and that must not end the program.
#pragma once

// SDL wakes its waiting thread with a message to its newest window, sent on a
// connection of its own; when that window was destroyed meanwhile the server
// answers BadWindow, which Xlib's default handling makes fatal. Call before
// SDL_Init; every other error goes on to the handler it replaces. A focus
// given to a window that meanwhile stopped being viewable (BadMatch) is
// ignored too.
void ignoreStaleX11WakeUps();
