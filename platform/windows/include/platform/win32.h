// The Win32, GDI, WGL and kernel32 names of the Windows build: the system's
// own, from MinGW-w64's <windows.h>.
//
// The program includes "platform/win32.h"; in the Windows build this folder
// comes first on the include path, so the program's code compiles against
// the real declarations unchanged.
//
// One name is routed to a function of ours: SwapBuffers becomes
// pacedSwapBuffers (platform/windows/paced_swap.cpp), the system's swap
// followed by the frame pacing that keeps a driver without vertical sync to
// the display's refresh. Everything else is the system's call.
#pragma once

#include <windows.h>

// The system's SwapBuffers, then a wait for the rest of the refresh period
// when the swap returned early.
BOOL WINAPI pacedSwapBuffers(HDC dc);

#define SwapBuffers pacedSwapBuffers
