// The X11 connection under SDL, where Xlib's defaults would end the process
// badly or not at all.
//
// [X] the connection lost (the server ended, the client killed): one line on
//     stderr and the process ends at once, touching nothing of the dead
//     connection; also while the error box is up, zenity's or SDL's own,
//     whose wait watches the connection meanwhile (message_box.cpp), and
//     from the program alone where a process forked for SDL 2's box loses
//     its own
// [X] a window destroyed from outside: known by its DestroyNotify; the X
//     errors that follow from it are not fatal: those of the requests that
//     name any window of the connection (the backend's, the one it replaced,
//     SDL's own, one SDL is still making), and those of the graphics contexts
//     that the OpenGL driver made on the backend's windows
// [X] a window destroyed before it is shown: found gone before SDL waits for
//     it to be mapped, or while SDL waits (its map is then made here); before
//     or while its context is made, the program ends with 0 (gl_context.cpp)
// [X] a window destroyed at any moment of SDL's making, hiding or destroying
//     it, at the latest in SDL_Quit: SDL never waits for it, nor reads
//     through what a failed request left
// [X] the connection lost while the OpenGL library starts: Mesa talks to the
//     server through xcb there, which tells Xlib nothing, and reads the
//     replies that never came; its crash is taken for what it is, the lost
//     connection
// [X] the X errors of a call the backend traps (the OpenGL library's
//     start-up, the pixel-format probes) collected instead of ending the
//     process
// [X] Xlib's default for every other X error
// [X] the window's icon in several sizes (_NET_WM_ICON), where SDL would
//     write one (window_icon.cpp has the images)
// [ ] a deadline on the start-up, ending the process once its window or its
//     connection is gone: no wait inside SDL or Mesa on X11 is known to be
//     left open (SDL 2.26, 2.32 and 3.4 under sdl2-compat; Mesa's software
//     driver), and a deadline would end a healthy start-up on a machine slow
//     enough; a hardware driver's waits (DRI3 and Present) are untried
// [ ] other window systems: nothing here has any effect there
//
// The Xlib functions that the program replaces for the whole process, and
// who needs each, are in xlib_replacements.cpp; what they read of the
// connection is in x11_connection.h. This file fills the window-system
// interface (window_system.h) for X11.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/sdl/backend.h"
#include "platform/sdl/ending.h"
#include "platform/sdl/window_system.h"
#include "platform/sdl/x11_connection.h"

namespace sdlbackend {

XConnection xConnection{};

bool isBackendWindow(XID resource) {
  if (resource != 0 && state.window.xWindow == resource) {
    return true;
  }
  return resource != 0 && xConnection.replacedWindow == resource;
}

}  // namespace sdlbackend

using sdlbackend::state;
using sdlbackend::xConnection;

namespace {

constexpr const char* connectionLostFormat =
    "lost the connection to the X server %s (the server ended or closed the connection)";

// The one X error trap that may be set (XErrorTrap).
struct TrapState {
  bool active;  // an XErrorTrap has set it and not ended it
  bool caught;  // an error arrived while active
};

// What the error policy keeps beside the connection that x11_connection.h
// shares.
struct ErrorPolicy {
  bool handlersSet;  // the process's Xlib handlers are the backend's
  // False in a process forked to show the error box: the program reports
  // the loss, not the box's process.
  bool reportsLoss = true;
  int glxErrorBase;  // the first error code of GLX on it; -1 without GLX
  XErrorHandler previousErrorHandler;
  TrapState trap;
  // While the OpenGL library starts: the line a crash on the lost
  // connection writes, made beforehand, and the guard that writes it.
  sdlbackend::Line lostLine;
  sdlbackend::CrashGuard driverGuard;
};

ErrorPolicy policy{};

// Runs inside Xlib, which calls exit() once this returns: then the exit-time
// teardown would call SDL_Quit and the GL driver, which wait for replies on
// the dead connection for ever. So the process ends here, at once.
int connectionLost(Display* display) {
  if (!policy.reportsLoss) {
    sdlbackend::endQuietly();
  }
  // Not through reportFailureOrEnd, whose own look at the connection would
  // come back here.
  sdlbackend::Line line;
  line.format(connectionLostFormat, DisplayString(display));
  sdlbackend::endWithLine(line);
}

// Whether xcb has seen SDL's connection fail: a crash of the OpenGL library
// then is its reading a reply that never came. Safe in a signal handler:
// XGetXCBConnection and xcb_connection_has_error only read a field of the
// connection (no lock, no request, no allocation).
bool driverLostConnection() {
  return xcb_connection_has_error(XGetXCBConnection(xConnection.display)) != 0;
}

// The errors that requests naming a window that no longer exists get: the
// core ones, and GLX's drawable and window errors (no other GLX error
// names a window).
bool isNoSuchWindowError(const XErrorEvent& error) {
  if (error.error_code == BadWindow || error.error_code == BadDrawable) {
    return true;
  }
  if (policy.glxErrorBase < 0) {
    return false;
  }
  constexpr int glxBadDrawable = 2;
  constexpr int glxBadCurrentWindow = 5;
  constexpr int glxBadCurrentDrawable = 11;
  constexpr int glxBadWindow = 12;
  const int glxError = error.error_code - policy.glxErrorBase;
  return glxError == glxBadDrawable || glxError == glxBadCurrentWindow ||
         glxError == glxBadCurrentDrawable || glxError == glxBadWindow;
}

// Whether `resource` is one that this connection made (Xlib gives each
// client a range of ids).
bool isOwnResource(Display* display, XID resource) {
  const xcb_setup_t* setup = xcb_get_setup(XGetXCBConnection(display));
  return setup != nullptr && (resource & ~setup->resource_id_mask) == setup->resource_id_base;
}

int onXError(Display* display, XErrorEvent* error) {
  if (policy.trap.active) {
    policy.trap.caught = true;
    return 0;
  }
  // A window destroyed from outside is still named by the requests made
  // before its DestroyNotify was read, and by its own teardown after: the
  // backend's window and the one it replaced (also from SDL's second
  // connection, which sends it wake-up events), and those SDL makes for
  // itself, also while SDL is still making one. Only another client destroys
  // a window of this connection unasked. A graphics context that the driver
  // asked for on such a window was never made, and the driver goes on naming
  // it.
  if (isNoSuchWindowError(*error) && (sdlbackend::isBackendWindow(error->resourceid) ||
                                      isOwnResource(display, error->resourceid))) {
    return 0;
  }
  if (error->error_code == BadGC && xConnection.windowGcs.holds(error->resourceid)) {
    return 0;
  }
  return policy.previousErrorHandler(display, error);
}

// For its lifetime, collects the X errors of the requests made meanwhile
// instead of letting Xlib end the process. Where a trap is already set, or
// there is no X connection, it does nothing and catches nothing.
class XErrorTrap {
 public:
  XErrorTrap() : active(begin()) {}
  ~XErrorTrap() { caught(); }
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Sets the trap where none is: whether it did.
  static bool begin() {
    if (xConnection.display == nullptr || policy.trap.active) {
      return false;
    }
    // Errors of earlier requests arrive first, outside the trap.
    XSync(xConnection.display, False);
    policy.trap = TrapState{true, false};
    return true;
  }
  // Waits for the server to answer every request made so far and ends the
  // trap set by begin: whether one of them was an error.
  static bool end() {
    XSync(xConnection.display, False);
    policy.trap.active = false;
    return policy.trap.caught;
  }

  bool caught() {
    const bool any = active && end();
    active = false;
    return any;
  }

 private:
  bool active;  // this trap is the one set, and has not ended
};

class X11WindowSystem final : public sdlbackend::WindowSystem {
 public:
  constexpr X11WindowSystem() : WindowSystem("X11", "x11", "DISPLAY") {}

  // SDL reports a failed connection itself, before any library writes.
  bool displayMissing(char*, std::size_t) const override { return false; }

  // Xlib's handlers are the process's, whatever connection fails: set before
  // any connection is made, they also cover the second one that SDL opens to
  // send itself wake-up events, and SDL's closing of both. They stay set
  // until the process ends: SDL_Quit closes the connections after the
  // teardown's stop, and harmless where SDL runs on another window system.
  void startWatching() override {
    if (policy.handlersSet) {
      return;
    }
    policy.handlersSet = true;
    XSetIOErrorHandler(connectionLost);
    // GLX's errors are unknown until the first window's connection is asked.
    policy.glxErrorBase = -1;
    // The errors this handler does not know go on to Xlib's default one.
    policy.previousErrorHandler = XSetErrorHandler(onXError);
  }
  void stopWatching() override {}

  void explainFailedStart(char* why, std::size_t size, const char* sdlError) const override {
    std::snprintf(why, size, "%s", sdlError);
  }

  // Not an OpenGL window yet: the GL visual is fixed when the window is
  // made, so SetPixelFormat makes it again. An X display without GLX still
  // gets its window, and fails later at ChoosePixelFormat.
  std::uint32_t firstWindowFlags() const override { return 0; }
  void reportFailedWindow(const char* sdlError) const override {
    sdlbackend::reportFailureOrEnd("cannot open a window: %s", sdlError);
  }

  void noteWindow(PlatformWindow& window) override {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window.sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) {
      return;
    }
    if (window.xWindow != 0 && window.xWindow != info.info.x11.window) {
      // SDL destroys the replaced window after this; its error comes later.
      xConnection.replacedWindow = window.xWindow;
    }
    window.xWindow = info.info.x11.window;
    if (xConnection.display == nullptr) {
      xConnection.display = info.info.x11.display;
      // Every X event comes as an SDL_SYSWMEVENT too: SDL does not report a
      // window's destruction.
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
      // Asked now: an error handler must not make requests.
      int opcode = 0;
      int eventBase = 0;
      policy.glxErrorBase = -1;
      if (!XQueryExtension(xConnection.display, "GLX", &opcode, &eventBase, &policy.glxErrorBase)) {
        policy.glxErrorBase = -1;
      }
    }
  }

  // _NET_WM_ICON, with every size, from which window managers and task bars
  // pick the one they show: SDL's X11 driver would write one size only.
  bool giveIcon(const PlatformWindow& window, const std::uint32_t* images,
                std::size_t length) override {
    if (xConnection.display == nullptr || window.xWindow == 0 || length > iconCapacity) {
      return false;
    }
    // Xlib takes 32-bit properties as longs.
    for (std::size_t i = 0; i < length; ++i) {
      iconProperty[i] = images[i];
    }
    const Atom netWmIcon = XInternAtom(xConnection.display, "_NET_WM_ICON", False);
    XChangeProperty(xConnection.display, window.xWindow, netWmIcon, XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(iconProperty),
                    static_cast<int>(length));
    return true;
  }

  bool windowVanished(const PlatformWindow& window) override {
    if (xConnection.display == nullptr || window.xWindow == 0 || policy.trap.active) {
      return false;
    }
    XErrorTrap errors;
    XWindowAttributes attributes;
    const bool found = XGetWindowAttributes(xConnection.display, window.xWindow, &attributes) != 0;
    return errors.caught() || !found;
  }

  PlatformWindow* windowDestroyedOutside(const SDL_Event& event) override {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11) {
      return nullptr;
    }
    const XEvent& xEvent = event.syswm.msg->msg.x11.event;
    if (xEvent.type != DestroyNotify) {
      return nullptr;
    }
    PlatformWindow& window = state.window;
    const bool ours = window.sdlWindow != nullptr && window.xWindow == xEvent.xdestroywindow.window;
    return ours ? &window : nullptr;
  }

  void endIfConnectionLost() override {
    const int fd = connectionFd();
    pollfd closed{fd, POLLRDHUP, 0};
    if (fd >= 0 && poll(&closed, 1, 0) > 0 && (closed.revents & (POLLRDHUP | POLLHUP)) != 0) {
      connectionLost(xConnection.display);
    }
  }

  // Nobody reads the connection while the backend waits for its error box.
  int connectionToWatch() const override { return connectionFd(); }

  void leaveLossToProgram() override { policy.reportsLoss = false; }

  bool sdlDrawsBoxes() const override { return true; }

  bool trapErrors() override { return XErrorTrap::begin(); }
  bool endErrorTrap() override { return XErrorTrap::end(); }

  // Mesa talks to the server through xcb while it starts, which tells Xlib
  // nothing, and reads the replies that never came.
  bool guardDriverStartUp() override {
    if (xConnection.display == nullptr || policy.driverGuard.armed()) {
      return false;
    }
    policy.lostLine.format(connectionLostFormat, DisplayString(xConnection.display));
    return policy.driverGuard.arm(driverLostConnection, policy.lostLine);
  }
  void endDriverStartUpGuard() override { policy.driverGuard.disarm(); }

 private:
  // The descriptor of SDL's X connection; -1 before the first window is
  // noted.
  static int connectionFd() {
    return xConnection.display != nullptr ? ConnectionNumber(xConnection.display) : -1;
  }

  // The icon's images, widened to the longs of Xlib's 32-bit properties.
  static constexpr std::size_t iconCapacity = 16 * 1024;
  unsigned long iconProperty[iconCapacity]{};
};

}  // namespace

namespace sdlbackend {

WindowSystem& x11WindowSystem() {
  static X11WindowSystem x11;
  return x11;
}

}  // namespace sdlbackend
