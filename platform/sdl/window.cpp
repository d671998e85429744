// The module handle, window classes, windows, their device contexts, and the
// pointer's visibility.
//
// [X] GetModuleHandleA of the program itself (a null name)
// [X] RegisterClassA: name, style and procedure, in a fixed table
// [X] CreateWindowExA: a hidden SDL window; outer position and size as asked
// [X] ShowWindow: show, or hide for SW_HIDE (0)
// [X] ShowCursor: Win32's display count, applied once SDL is up
// [X] GetDC / WindowFromDC: one device context per window
// [ ] window styles: every window is an overlapped, fixed-size, captioned one
// [ ] class atoms in place of names, child windows, menus, creation data
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/pacing_rule.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/text.h"

using sdlbackend::state;

namespace sdlbackend {

namespace {

// SW_HIDE, the one show command that does not show the window.
constexpr int hideCommand = 0;

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Win32 class names are case-insensitive.
bool sameClassName(const char* a, const char* b) {
  for (; *a != '\0' && asciiLower(*a) == asciiLower(*b); ++a, ++b) {
  }
  return asciiLower(*a) == asciiLower(*b);
}

const WindowClass* findClass(const char* name) {
  for (std::size_t i = 0; name != nullptr && i < state.classCount; ++i) {
    if (sameClassName(state.classes[i].name, name)) {
      return &state.classes[i];
    }
  }
  return nullptr;
}

}  // namespace

PlatformWindow* liveWindow(HWND window) {
  for (std::size_t i = 0; window != nullptr && i < state.windowCount; ++i) {
    if (window == &state.windows[i]) {
      return window->sdlWindow != nullptr ? window : nullptr;
    }
  }
  return nullptr;
}

PlatformWindow* liveWindowOfDc(HDC dc) {
  for (std::size_t i = 0; dc != nullptr && i < state.windowCount; ++i) {
    if (dc == &state.windows[i].dc) {
      return liveWindow(dc->window);
    }
  }
  return nullptr;
}

PlatformWindow* windowOfSdlId(std::uint32_t sdlWindowId) {
  for (std::size_t i = 0; i < state.windowCount; ++i) {
    PlatformWindow& window = state.windows[i];
    if (window.sdlWindow != nullptr && window.sdlWindowId == sdlWindowId) {
      return &window;
    }
  }
  return nullptr;
}

bool recreateSdlWindow(PlatformWindow& window, std::uint32_t flags) {
  const std::uint32_t visibility = window.shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  SDL_Window* replacement = SDL_CreateWindow(window.title, window.x, window.y, window.clientWidth,
                                             window.clientHeight, flags | visibility);
  if (replacement == nullptr) {
    return false;
  }
  SDL_DestroyWindow(window.sdlWindow);
  window.sdlWindow = replacement;
  window.sdlWindowId = SDL_GetWindowID(replacement);
  noteXWindow(window);
  applyCursorVisibility();
  return true;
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
  if (window.destroying) {
    return;
  }
  window.destroying = true;
  window.windowClass->procedure(&window, WM_DESTROY, 0, 0);
  SDL_DestroyWindow(window.sdlWindow);
  window.sdlWindow = nullptr;
  window.shown = false;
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
using sdlbackend::findClass;
using sdlbackend::fitOuterSize;
using sdlbackend::hideCommand;
using sdlbackend::liveWindow;
using sdlbackend::liveWindowOfDc;
using sdlbackend::maxWindowClasses;
using sdlbackend::maxWindows;
using sdlbackend::reportFailure;
using sdlbackend::WindowClass;

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  // The program is the only module the backend knows.
  return moduleName == nullptr ? &state.process : nullptr;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
      windowClass->lpszClassName == nullptr || *windowClass->lpszClassName == '\0' ||
      std::strlen(windowClass->lpszClassName) >= classNameCapacity ||
      findClass(windowClass->lpszClassName) != nullptr || state.classCount == maxWindowClasses) {
    return 0;
  }
  WindowClass& entry = state.classes[state.classCount];
  std::strcpy(entry.name, windowClass->lpszClassName);
  entry.style = windowClass->style;
  entry.procedure = windowClass->lpfnWndProc;
  ++state.classCount;
  // Any nonzero value tells success: windows name their class, never its atom.
  return static_cast<ATOM>(state.classCount);
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD, int x, int y,
                            int width, int height, HWND, HMENU, HINSTANCE, LPVOID) {
  const WindowClass* windowClass = findClass(className);
  if (windowClass == nullptr) {
    reportFailure("cannot create a window: its class \"%s\" is not registered",
                  className != nullptr ? className : "");
    return nullptr;
  }
  if (state.windowCount == maxWindows) {
    reportFailure("cannot create a window: all %zu windows are used", maxWindows);
    return nullptr;
  }
  if (!ensureVideo()) {
    reportFailure("cannot open a window: %s", SDL_GetError());
    return nullptr;
  }

  PlatformWindow& window = state.windows[state.windowCount];
  window = PlatformWindow{};
  window.windowClass = windowClass;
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

  // Not an OpenGL window yet: on X11 the GL visual is fixed when the window
  // is made, so SetPixelFormat makes it again. An X display without GLX still
  // gets its window here, and fails later at ChoosePixelFormat. On Wayland
  // SDL makes every window an EGL window: without a working EGL the window
  // itself fails.
  window.sdlWindow = SDL_CreateWindow(window.title, window.x, window.y, window.clientWidth,
                                      window.clientHeight, SDL_WINDOW_HIDDEN);
  if (window.sdlWindow == nullptr) {
    if (sdlbackend::onWayland()) {
      reportFailure(
          "cannot open a window on the Wayland display %s: OpenGL (EGL) is missing "
          "or does not work (%s)",
          sdlbackend::waylandDisplayName(), SDL_GetError());
    } else {
      reportFailure("cannot open a window: %s", SDL_GetError());
    }
    window = PlatformWindow{};
    return nullptr;
  }
  window.sdlWindowId = SDL_GetWindowID(window.sdlWindow);
  sdlbackend::noteXWindow(window);
  ++state.windowCount;
  applyCursorVisibility();
  return &window;
}

BOOL WINAPI ShowWindow(HWND handle, int showCommand) {
  PlatformWindow* window = liveWindow(handle);
  if (window == nullptr) {
    return FALSE;
  }
  const BOOL wasVisible = window->shown ? TRUE : FALSE;
  if (showCommand == hideCommand) {
    SDL_HideWindow(window->sdlWindow);
    window->shown = false;
  } else {
    SDL_ShowWindow(window->sdlWindow);
    window->shown = true;
    fitOuterSize(*window);
  }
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
