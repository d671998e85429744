// The Win32, GDI, WGL and kernel32 names of the Windows build: the system's
// own, from MinGW-w64's <windows.h>.
//
// The program includes "platform/win32.h"; in the Windows build this folder
// comes first on the include path, so the program's code compiles against
// the real declarations unchanged.
//
// Two names are routed to functions of ours; everything else is the
// system's call:
//   SwapBuffers      becomes pacedSwapBuffers (platform/windows/paced_swap.cpp),
//                    the system's swap followed by the frame pacing that
//                    keeps a driver without vertical sync to the display's
//                    refresh.
//   CreateWindowExA  becomes createWindowWithIcon (platform/windows/window_icon.cpp),
//                    the system's call followed by WM_SETICON, big and small,
//                    from the exe's own icon group: the window class carries
//                    no icon, and the task bar and Alt+Tab show the window's.
#pragma once

#include <windows.h>

// The system's SwapBuffers, then a wait for the rest of the refresh period
// when the swap returned early.
BOOL WINAPI pacedSwapBuffers(HDC dc);

// The system's CreateWindowExA; the window it makes, still hidden, gets the
// program's icon.
HWND WINAPI createWindowWithIcon(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                                 int x, int y, int width, int height, HWND parent, HMENU menu,
                                 HINSTANCE instance, LPVOID parameter);

#define SwapBuffers pacedSwapBuffers
#define CreateWindowExA createWindowWithIcon
