// The X11 connection under SDL, where Xlib's defaults would end the process
// badly or not at all.
//
// [X] the connection lost (the server ended, the client killed): one line on
//     stderr and the process ends at once, touching nothing of the dead
//     connection
// [X] a window destroyed from outside: known by its DestroyNotify; the X
//     errors of the requests that still name it are not fatal
// [X] the X errors of a call the backend traps (the OpenGL library's
//     start-up) collected instead of ending the process
// [X] Xlib's default for every other X error
// [X] the window's icon in several sizes (_NET_WM_ICON), where SDL would
//     write one (window_icon.cpp has the images)
// [ ] other window systems: nothing here has any effect there
//
// Only this file sees Xlib's names (they clash with the Win32 ones), so the
// little it keeps of the connection is kept here rather than in the state
// record.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/sdl/backend.h"

using sdlbackend::state;

namespace {

// Xlib exits with 1 when it loses the connection; so does the backend.
constexpr int connectionLostStatus = 1;

struct XErrorTrap {
  bool active;  // between trapXErrors and trappedXError
  bool caught;  // an error arrived while active; the fields below are the first one's
  unsigned char errorCode;
  unsigned char requestCode;
  unsigned char minorCode;
};

struct ConnectionState {
  Display* display;  // SDL's connection; null until the first window is noted
  int glxErrorBase;  // the first error code of GLX on it; -1 without GLX
  XErrorHandler previousErrorHandler;
  XErrorTrap trap;
};

ConnectionState connection{};

bool onX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

// Runs inside Xlib, which calls exit() once this returns: then the exit-time
// teardown would call SDL_Quit and the GL driver, which wait for replies on
// the dead connection for ever. The process keeps nothing that needs saving
// (stderr is unbuffered; the puzzle keeps no state between runs), so it ends
// here, at once, and the system takes back everything it held.
int connectionLost(Display* display) {
  sdlbackend::reportFailure(
      "lost the connection to the X server %s (the server ended or closed the connection)",
      DisplayString(display));
  _exit(connectionLostStatus);
}

bool isBackendWindow(XID resource) {
  for (std::size_t i = 0; resource != 0 && i < state.windowCount; ++i) {
    if (state.windows[i].xWindow == resource) {
      return true;
    }
  }
  return false;
}

// The errors that requests naming a window that no longer exists get: the
// core ones, and GLX's drawable and window errors (no other GLX error
// names a window).
bool isNoSuchWindowError(const XErrorEvent& error) {
  if (error.error_code == BadWindow || error.error_code == BadDrawable) {
    return true;
  }
  if (connection.glxErrorBase < 0) {
    return false;
  }
  constexpr int glxBadDrawable = 2;
  constexpr int glxBadCurrentWindow = 5;
  constexpr int glxBadCurrentDrawable = 11;
  constexpr int glxBadWindow = 12;
  const int glxError = error.error_code - connection.glxErrorBase;
  return glxError == glxBadDrawable || glxError == glxBadCurrentWindow ||
         glxError == glxBadCurrentDrawable || glxError == glxBadWindow;
}

int onXError(Display* display, XErrorEvent* error) {
  XErrorTrap& trap = connection.trap;
  if (trap.active) {
    if (!trap.caught) {
      trap.caught = true;
      trap.errorCode = error->error_code;
      trap.requestCode = error->request_code;
      trap.minorCode = error->minor_code;
    }
    return 0;
  }
  // A window destroyed from outside is still named by the requests made
  // before its DestroyNotify was read, and by its own teardown after.
  if (isBackendWindow(error->resourceid) && isNoSuchWindowError(*error)) {
    return 0;
  }
  return connection.previousErrorHandler(display, error);
}

}  // namespace

namespace sdlbackend {

void watchXConnection() {
  // Xlib's handlers are the process's, whatever connection fails: set before
  // any connection is made, they also cover the second one that SDL opens to
  // send itself wake-up events, and SDL's closing of both. Harmless where SDL
  // then runs on another window system.
  XSetIOErrorHandler(connectionLost);
  // The errors this handler does not know go on to Xlib's default one.
  connection.previousErrorHandler = XSetErrorHandler(onXError);
}

void noteXWindow(PlatformWindow& window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!onX11() || !SDL_GetWindowWMInfo(window.sdlWindow, &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  window.xWindow = info.info.x11.window;
  if (connection.display == nullptr) {
    connection.display = info.info.x11.display;
    // Every X event comes as an SDL_SYSWMEVENT too: SDL does not report a
    // window's destruction.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // Asked now: an error handler must not make requests.
    int opcode = 0;
    int eventBase = 0;
    connection.glxErrorBase = -1;
    if (!XQueryExtension(connection.display, "GLX", &opcode, &eventBase,
                         &connection.glxErrorBase)) {
      connection.glxErrorBase = -1;
    }
  }
}

bool setXWindowIcon(const PlatformWindow& window, const unsigned long* cardinals,
                    std::size_t length) {
  if (connection.display == nullptr || window.xWindow == 0) {
    return false;
  }
  const Atom netWmIcon = XInternAtom(connection.display, "_NET_WM_ICON", False);
  XChangeProperty(connection.display, window.xWindow, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(cardinals), static_cast<int>(length));
  return true;
}

PlatformWindow* windowDestroyedOutside(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  const XEvent& xEvent = event.syswm.msg->msg.x11.event;
  if (xEvent.type != DestroyNotify) {
    return nullptr;
  }
  for (std::size_t i = 0; i < state.windowCount; ++i) {
    PlatformWindow& window = state.windows[i];
    if (window.sdlWindow != nullptr && window.xWindow == xEvent.xdestroywindow.window) {
      return &window;
    }
  }
  return nullptr;
}

void trapXErrors() {
  if (connection.display == nullptr || connection.trap.active) {
    return;
  }
  // Errors of earlier requests arrive first, outside the trap.
  XSync(connection.display, False);
  connection.trap = XErrorTrap{};
  connection.trap.active = true;
}

bool trappedXError(char* why, std::size_t size) {
  XErrorTrap& trap = connection.trap;
  if (!trap.active) {
    return false;
  }
  XSync(connection.display, False);
  trap.active = false;
  if (!trap.caught) {
    return false;
  }
  char text[128] = "";
  XGetErrorText(connection.display, trap.errorCode, text, sizeof text);
  std::snprintf(why, size, "the X server refused the request (%s, request %u.%u)", text,
                trap.requestCode, trap.minorCode);
  return true;
}

}  // namespace sdlbackend
