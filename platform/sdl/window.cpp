// The module handle, window classes, windows, their device contexts, and the
// pointer's visibility.
//
// [X] GetModuleHandleA of the program itself (a null name)
// [X] RegisterClassA: one class, its name and procedure
// [X] CreateWindowExA: one window of that class, a hidden SDL window; outer
//     position and size as asked; on Wayland an EGL window from the start,
//     so that a missing EGL fails here, with one line, on every SDL
// [X] ShowWindow: shows the window; a window destroyed from outside before
//     it is shown is destroyed (WM_DESTROY) instead
// [X] ShowCursor: Win32's display count, applied once SDL is up
// [X] GetDC / WindowFromDC: the window's one device context
// [ ] a second class or window: refused, with a line on stderr
// [ ] hiding a window (SW_HIDE): every show command shows it
// [ ] window styles: every window is an overlapped, fixed-size, captioned one
// [ ] class names compared without regard to case, class atoms in place of
//     names, child windows, menus, creation data
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/pacing_rule.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/ending.h"
#include "platform/sdl/text.h"
#include "platform/sdl/window_system.h"

using sdlbackend::state;

namespace sdlbackend {

namespace {

// Gives `window` a new SDL window, with `graphics` (0, or SDL_WINDOW_OPENGL)
// and its title, position, client size and visibility, in place of the one
// it had, if any. False, with SDL's error set and the old window kept, when
// SDL cannot make it.
bool makeSdlWindow(PlatformWindow& window, std::uint32_t graphics) {
  const std::uint32_t visibility = window.shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  SDL_Window* made = SDL_CreateWindow(window.title, window.x, window.y, window.clientWidth,
                                      window.clientHeight, graphics | visibility);
  if (made == nullptr) {
    return false;
  }
  if (window.sdlWindow != nullptr) {
    SDL_DestroyWindow(window.sdlWindow);
  }
  window.sdlWindow = made;
  window.sdlWindowId = SDL_GetWindowID(made);
  windowSystem().noteWindow(window);
  giveWindowIcon(window);
  applyCursorVisibility();
  return true;
}

}  // namespace

PlatformWindow* liveWindow(HWND window) {
  const bool live = window == &state.window && window->created && !window->destroyed;
  return live ? window : nullptr;
}

PlatformWindow* liveWindowOfDc(HDC dc) {
  return dc == &state.window.dc ? liveWindow(dc->window) : nullptr;
}

PlatformWindow* windowOfSdlId(std::uint32_t sdlWindowId) {
  PlatformWindow* window = liveWindow(&state.window);
  return window != nullptr && window->sdlWindowId == sdlWindowId ? window : nullptr;
}

bool remakeForOpenGl(PlatformWindow& window) {
  return makeSdlWindow(window, SDL_WINDOW_OPENGL);
}

void fitOuterSize(PlatformWindow& window) {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  // Unknown decorations (a bare X server reports none) leave the client
  // area at the full outer size.
  if (SDL_GetWindowBordersSize(window.sdlWindow, &top, &left, &bottom, &right) != 0) {
    return;
  }
  const int width = std::max(1, window.outerWidth - left - right);
  const int height = std::max(1, window.outerHeight - top - bottom);
  // Ask again only when the decorations change, never to fight a window
  // manager that keeps its own idea of the size.
  if (width == window.clientWidth && height == window.clientHeight) {
    return;
  }
  window.clientWidth = width;
  window.clientHeight = height;
  SDL_SetWindowSize(window.sdlWindow, width, height);
}

void destroyWindow(PlatformWindow& window) {
  if (window.destroyed) {
    return;
  }
  window.destroyed = true;
  window.windowClass->procedure(&window, WM_DESTROY, 0, 0);
  SDL_DestroyWindow(window.sdlWindow);
  window.sdlWindow = nullptr;
  window.shown = false;
}

void endAfterOutsideDestroy(PlatformWindow& window) {
  destroyWindow(window);
  std::exit(closedStatus);
}

void endIfDestroyedOutside(PlatformWindow& window) {
  if (windowSystem().windowVanished(window)) {
    endAfterOutsideDestroy(window);
  }
}

void applyCursorVisibility() {
  if (state.videoReady) {
    SDL_ShowCursor(state.cursorDisplayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  }
}

}  // namespace sdlbackend

using framepacing::noDeadline;
using sdlbackend::applyCursorVisibility;
using sdlbackend::classNameCapacity;
using sdlbackend::cp1252ToUtf8;
using sdlbackend::ensureVideo;
using sdlbackend::fitOuterSize;
using sdlbackend::liveWindow;
using sdlbackend::liveWindowOfDc;
using sdlbackend::reportFailureOrEnd;
using sdlbackend::WindowClass;

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  // The program is the only module the backend knows.
  return moduleName == nullptr ? &state.process : nullptr;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
      windowClass->lpszClassName == nullptr || *windowClass->lpszClassName == '\0' ||
      std::strlen(windowClass->lpszClassName) >= classNameCapacity) {
    return 0;
  }
  WindowClass& entry = state.windowClass;
  if (entry.registered) {
    reportFailureOrEnd("cannot register a second window class: the program has \"%s\"", entry.name);
    return 0;
  }
  entry.registered = true;
  std::strcpy(entry.name, windowClass->lpszClassName);
  entry.procedure = windowClass->lpfnWndProc;
  // Any nonzero value tells success: the window names its class, never its atom.
  return 1;
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD, int x, int y,
                            int width, int height, HWND, HMENU, HINSTANCE, LPVOID) {
  const WindowClass& windowClass = state.windowClass;
  if (!windowClass.registered || className == nullptr ||
      std::strcmp(className, windowClass.name) != 0) {
    reportFailureOrEnd("cannot create a window: its class \"%s\" is not registered",
                       className != nullptr ? className : "");
    return nullptr;
  }
  if (state.window.created) {
    reportFailureOrEnd("cannot create a second window: the program has one");
    return nullptr;
  }
  if (!ensureVideo()) {
    reportFailureOrEnd("cannot open a window: %s", SDL_GetError());
    return nullptr;
  }

  PlatformWindow& window = state.window;
  window = PlatformWindow{};
  window.windowClass = &windowClass;
  window.dc.window = &window;
  window.x = x;
  window.y = y;
  window.outerWidth = std::max(1, width);
  window.outerHeight = std::max(1, height);
  // Until the window system reports its decorations, the client area is the
  // whole outer size.
  window.clientWidth = window.outerWidth;
  window.clientHeight = window.outerHeight;
  window.swapDeadline = noDeadline;
  cp1252ToUtf8(windowName, window.title, sizeof window.title);

  // An OpenGL window from the start where the window system must know its
  // OpenGL to work at once; otherwise SetPixelFormat makes it again as one.
  sdlbackend::WindowSystem& windowSystem = sdlbackend::windowSystem();
  if (!sdlbackend::makeSdlWindow(window, windowSystem.firstWindowFlags())) {
    windowSystem.reportFailedWindow(SDL_GetError());
    window = PlatformWindow{};
    return nullptr;
  }
  window.created = true;
  return &window;
}

BOOL WINAPI ShowWindow(HWND handle, int) {
  PlatformWindow* window = liveWindow(handle);
  if (window == nullptr) {
    return FALSE;
  }
  const BOOL wasVisible = window->shown ? TRUE : FALSE;
  // SDL waits until the window is mapped, which a window destroyed from
  // outside never is: the program learns of the loss here instead.
  if (sdlbackend::windowSystem().windowVanished(*window)) {
    sdlbackend::destroyWindow(*window);
    return wasVisible;
  }
  SDL_ShowWindow(window->sdlWindow);
  window->shown = true;
  fitOuterSize(*window);
  return wasVisible;
}

int WINAPI ShowCursor(BOOL show) {
  state.cursorDisplayCount += show ? 1 : -1;
  applyCursorVisibility();
  return state.cursorDisplayCount;
}

HDC WINAPI GetDC(HWND handle) {
  // The screen's device context (a null window) is not offered.
  PlatformWindow* window = liveWindow(handle);
  return window != nullptr ? &window->dc : nullptr;
}

HWND WINAPI WindowFromDC(HDC dc) {
  return liveWindowOfDc(dc);
}
