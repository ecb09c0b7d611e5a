// What the SDL backend sets on the X window under an SDL window that SDL
// itself does not let it choose. Xlib's names stay in its own file.
#pragma once

struct SDL_Window;

// Gives the window the X class `name` (WM_CLASS, both its instance and its
// class), whatever name SDL found, so that window managers and a desktop
// entry's StartupWMClass know the program by it. Nothing on another window
// system.
void setX11WindowClass(SDL_Window* window, const char* name);

// Takes away the window's WM_TRANSIENT_FOR, which SDL may give a new window
// (for the root): a main window is transient for no other. Nothing on
// another window system.
void clearX11TransientFor(SDL_Window* window);
