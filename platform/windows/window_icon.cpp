// CreateWindowExA of the Windows build: the system's call, after which the
// window gets the program's icon through WM_SETICON, big and small, from the
// exe's own icon group, while it is still hidden. The window class has no
// icon (its hIcon is null), so without this the task bar, Alt+Tab and the
// window's caption show Windows' generic program icon, while Explorer shows
// the puzzle on the file.
//
// Each image is loaded at the size the system wants for it (SM_CXICON for
// the big one, SM_CXSMICON for the small one), which picks the nearest image
// of the group rather than scaling one. LR_SHARED leaves the icons to the
// system, which frees them with the process.
#include "platform/win32.h"

// This file calls the system's CreateWindowExA itself.
#undef CreateWindowExA

namespace {

// The id of the exe's icon group (resources/veltrix.rc.in).
constexpr WORD programIconId = 1;

HICON programIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
  return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(programIconId), IMAGE_ICON,
                                       GetSystemMetrics(widthMetric),
                                       GetSystemMetrics(heightMetric), LR_SHARED));
}

void giveWindowIcon(HWND window) {
  // The icon is the exe's own, whichever module the window class names.
  const HINSTANCE exe = GetModuleHandleA(nullptr);
  const HICON bigIcon = programIcon(exe, SM_CXICON, SM_CYICON);
  const HICON smallIcon = programIcon(exe, SM_CXSMICON, SM_CYSMICON);
  // A missing image leaves that size to the system's default.
  if (bigIcon != nullptr) {
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
  }
  if (smallIcon != nullptr) {
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
  }
}

}  // namespace

HWND WINAPI createWindowWithIcon(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                                 int x, int y, int width, int height, HWND parent, HMENU menu,
                                 HINSTANCE instance, LPVOID parameter) {
  const HWND window = CreateWindowExA(exStyle, className, windowName, style, x, y, width, height,
                                      parent, menu, instance, parameter);
  if (window != nullptr) {
    giveWindowIcon(window);
  }
  return window;
}
