// Internal to the X11 files of the SDL backend: what x11_display.cpp keeps of
// SDL's X connection and the backend's windows on it, which the replaced
// Xlib functions (xlib_replacements.cpp) read too. Only those two files see
// Xlib's names (they clash with the Win32 ones), so this is kept here rather
// than in the state record.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>

namespace sdlbackend {

// Graphics contexts that the OpenGL driver made on the backend's windows: the
// X errors that name them are expected once a window is destroyed from
// outside. The driver makes several, ids are not reused while the
// connection lasts, and a late error comes within a round trip, so the
// oldest entry makes room for a new one.
constexpr std::size_t keptIdCount = 16;
struct KeptIds {
  XID ids[keptIdCount];
  std::size_t next;  // the entry the next id replaces

  void keep(XID id) {
    ids[next] = id;
    next = (next + 1) % keptIdCount;
  }
  bool holds(XID id) const {
    for (const XID kept : ids) {
      if (id != 0 && kept == id) {
        return true;
      }
    }
    return false;
  }
};

struct XConnection {
  Display* display;  // SDL's connection; null until the first window is noted
  // The window that SetPixelFormat replaced (it makes the one window once
  // again): its destruction's errors come after the backend has moved on.
  XID replacedWindow;
  KeptIds windowGcs;
};

extern XConnection xConnection;

// Whether `resource` is the backend's window or the one it replaced.
bool isBackendWindow(XID resource);

}  // namespace sdlbackend
