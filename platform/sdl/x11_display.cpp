// The X11 connection under SDL, where Xlib's defaults would end the process
// badly or not at all.
//
// [X] the connection lost (the server ended, the client killed): one line on
//     stderr and the process ends at once, touching nothing of the dead
//     connection; also while the backend waits for its error box, which
//     watches the connection meanwhile (message_box.cpp), and from the
//     program alone where a process forked for SDL 2's box loses its own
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
// The Xlib functions that the program defines in front of Xlib's (exported
// in platform/sdl/CMakeLists.txt), each at its definition below, and who
// needs it (the last three were each taken out, and the windows destroyed
// from outside at moments over the start-up, on each release):
//   XGetGeometry          Mesa's software driver (Mesa 22, 25, 26), on every
//                         SDL: sizes its frame from a failed request
//   XCreateGC             the same driver: names contexts never made
//   XGetWindowAttributes  SDL 2.26, 2.32 and 3.4: read unchecked before
//                         every show, hide and destroy of a window
//   XIfEvent              SDL 2.26, 2.32 and 3.4: waits for a map or an
//                         unmap that a destroyed window never gets
//   XVisualIDFromVisual   SDL 2.26 and 3.4 crashed without it; 2.32 makes the
//                         same calls: the visual of a window destroyed while
//                         its context is made
//
// Only this file sees Xlib's names (they clash with the Win32 ones), so the
// little it keeps of the connection is kept here rather than in the state
// record.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/sdl/backend.h"
#include "platform/sdl/window_system.h"

using sdlbackend::state;

namespace {

// Xlib exits with 1 when it loses the connection; so does the backend.
constexpr int connectionLostStatus = 1;
constexpr const char* connectionLostFormat =
    "veltrix: lost the connection to the X server %s (the server ended or closed the connection)\n";

// The one X error trap that may be set (XErrorTrap).
struct TrapState {
  bool active;  // an XErrorTrap has set it and not ended it
  bool caught;  // an error arrived while active
};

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

struct ConnectionState {
  Display* display;  // SDL's connection; null until the first window is noted
  // False in a process forked to show the error box: the program reports
  // the loss, not the box's process.
  bool reportsLoss = true;
  int glxErrorBase;  // the first error code of GLX on it; -1 without GLX
  XErrorHandler previousErrorHandler;
  TrapState trap;
  // The window that SetPixelFormat replaced (it makes the one window once
  // again): its destruction's errors come after the backend has moved on.
  XID replacedWindow;
  KeptIds windowGcs;
  // While the OpenGL library starts: the line a crash on the lost connection
  // writes, made beforehand (a signal handler cannot format it), and the
  // SIGSEGV action that a crash of any other cause gets.
  bool watchingDriver;
  char lostLine[160];
  std::size_t lostLineLength;
  struct sigaction previousCrashAction;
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
  if (connection.reportsLoss) {
    // The line is written whole, in one write, and not through
    // reportFailure, whose own look at the connection would come back here.
    char line[sizeof connection.lostLine];
    std::snprintf(line, sizeof line, connectionLostFormat, DisplayString(display));
    std::fputs(line, stderr);
  }
  _exit(connectionLostStatus);
}

// SIGSEGV while the OpenGL library starts. Where xcb has seen the connection
// fail, the crash is the library reading a reply that never came: the lost
// connection, reported and ended as Xlib's would be. Any other crash is put
// back to the action it had, and happens again when this returns.
// Safe in a signal handler: XGetXCBConnection and xcb_connection_has_error
// only read a field of the connection (no lock, no request, no allocation),
// and write, _exit and sigaction are async-signal-safe.
void driverCrashed(int) {
  if (xcb_connection_has_error(XGetXCBConnection(connection.display)) != 0) {
    const ssize_t written = write(STDERR_FILENO, connection.lostLine, connection.lostLineLength);
    static_cast<void>(written);
    _exit(connectionLostStatus);
  }
  sigaction(SIGSEGV, &connection.previousCrashAction, nullptr);
}

bool isBackendWindow(XID resource) {
  if (resource != 0 && state.window.xWindow == resource) {
    return true;
  }
  return resource != 0 && connection.replacedWindow == resource;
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

// Whether `resource` is one that this connection made (Xlib gives each
// client a range of ids).
bool isOwnResource(Display* display, XID resource) {
  const xcb_setup_t* setup = xcb_get_setup(XGetXCBConnection(display));
  return setup != nullptr && (resource & ~setup->resource_id_mask) == setup->resource_id_base;
}

int onXError(Display* display, XErrorEvent* error) {
  if (connection.trap.active) {
    connection.trap.caught = true;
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
  if (isNoSuchWindowError(*error) &&
      (isBackendWindow(error->resourceid) || isOwnResource(display, error->resourceid))) {
    return 0;
  }
  if (error->error_code == BadGC && connection.windowGcs.holds(error->resourceid)) {
    return 0;
  }
  return connection.previousErrorHandler(display, error);
}

int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

// Whether `window` no longer exists, asked from inside a wait of SDL's,
// where the backend's error trap may be set already: the answer's own errors
// are dropped here, and those of earlier requests reach their handler first.
bool windowGone(Display* display, Window window) {
  XSync(display, False);
  const XErrorHandler previous = XSetErrorHandler(ignoreXError);
  XWindowAttributes attributes;
  const bool gone = XGetWindowAttributes(display, window, &attributes) == 0;
  XSync(display, False);
  XSetErrorHandler(previous);
  return gone;
}

using EventPredicate = Bool (*)(Display*, XEvent*, XPointer);

// The event that SDL waits for about `window`, made here since the server
// never sends it for a destroyed window: its mapping or its unmapping,
// whichever `predicate` takes. False when it waits for anything else.
bool madeEventFor(Display* display, Window window, EventPredicate predicate, XPointer argument,
                  XEvent& made) {
  for (const int type : {MapNotify, UnmapNotify}) {
    made = XEvent{};
    made.type = type;
    made.xany.send_event = True;
    made.xany.display = display;
    if (type == MapNotify) {
      made.xmap.event = window;
      made.xmap.window = window;
    } else {
      made.xunmap.event = window;
      made.xunmap.window = window;
    }
    if (predicate(display, &made, argument) != False) {
      return true;
    }
  }
  return false;
}

// Xlib's own definition of `name`, which the program's replaces: the next
// one after the program's in the search order. Without it no X call of that
// name can be made at all, so the process ends at once, with the line that
// says so (a normal exit would run the teardown, which calls Xlib again).
template <typename Call>
Call xlibDefinition(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  if (found == nullptr) {
    const char* why = dlerror();
    sdlbackend::reportFailure("cannot find Xlib's %s: %s", name,
                              why != nullptr ? why : "it is not in the process");
    _exit(1);
  }
  return reinterpret_cast<Call>(found);
}

// How long a wait goes without an event before the backend looks whether
// its windows are still there: a map or an unmap comes within a round trip.
constexpr int quietWaitMs = 20;

}  // namespace

namespace sdlbackend {

void watchXConnection() {
  // Xlib's handlers are the process's, whatever connection fails: set before
  // any connection is made, they also cover the second one that SDL opens to
  // send itself wake-up events, and SDL's closing of both. Harmless where SDL
  // then runs on another window system.
  XSetIOErrorHandler(connectionLost);
  // GLX's errors are unknown until the first window's connection is asked.
  connection.glxErrorBase = -1;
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
  if (window.xWindow != 0 && window.xWindow != info.info.x11.window) {
    // SDL destroys the replaced window after this; its error comes later.
    connection.replacedWindow = window.xWindow;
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
  PlatformWindow& window = state.window;
  const bool ours = window.sdlWindow != nullptr && window.xWindow == xEvent.xdestroywindow.window;
  return ours ? &window : nullptr;
}

XErrorTrap::XErrorTrap() : active(connection.display != nullptr && !connection.trap.active) {
  if (!active) {
    return;
  }
  // Errors of earlier requests arrive first, outside the trap.
  XSync(connection.display, False);
  connection.trap = TrapState{true, false};
}

XErrorTrap::~XErrorTrap() {
  caught();
}

bool XErrorTrap::caught() {
  if (!active) {
    return false;
  }
  XSync(connection.display, False);
  connection.trap.active = false;
  active = false;
  return connection.trap.caught;
}

DriverStartUpWatch::DriverStartUpWatch()
    : active(connection.display != nullptr && !connection.watchingDriver) {
  if (!active) {
    return;
  }
  const int length = std::snprintf(connection.lostLine, sizeof connection.lostLine,
                                   connectionLostFormat, DisplayString(connection.display));
  connection.lostLineLength =
      std::min(static_cast<std::size_t>(std::max(length, 0)), sizeof connection.lostLine - 1);
  struct sigaction crash {};
  crash.sa_handler = driverCrashed;
  sigemptyset(&crash.sa_mask);
  connection.watchingDriver = sigaction(SIGSEGV, &crash, &connection.previousCrashAction) == 0;
}

DriverStartUpWatch::~DriverStartUpWatch() {
  if (active && connection.watchingDriver) {
    sigaction(SIGSEGV, &connection.previousCrashAction, nullptr);
    connection.watchingDriver = false;
  }
}

int xConnectionFd() {
  return connection.display != nullptr ? ConnectionNumber(connection.display) : -1;
}

void endIfXConnectionLost() {
  const int fd = xConnectionFd();
  pollfd closed{fd, POLLRDHUP, 0};
  if (fd >= 0 && poll(&closed, 1, 0) > 0 && (closed.revents & (POLLRDHUP | POLLHUP)) != 0) {
    connectionLost(connection.display);
  }
}

void leaveXConnectionLossToProgram() {
  connection.reportsLoss = false;
}

bool xWindowVanished(const PlatformWindow& window) {
  if (connection.display == nullptr || window.xWindow == 0 || connection.trap.active) {
    return false;
  }
  XErrorTrap errors;
  XWindowAttributes attributes;
  const bool found = XGetWindowAttributes(connection.display, window.xWindow, &attributes) != 0;
  return errors.caught() || !found;
}

}  // namespace sdlbackend

// The OpenGL driver (Mesa's software rasteriser) asks the server for the
// size of the window before each frame, and reads the size even when the
// request fails, which it does once the window has been destroyed from
// outside: Xlib leaves the outputs as they were, and the driver then sizes
// its frame to whatever its stack held (gigabytes, seconds of drawing). The
// program exports this definition (platform/sdl/CMakeLists.txt), so the
// driver's calls come here: on failure every output is zero, an empty
// window, which the driver draws nothing into.
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned int* width, unsigned int* height, unsigned int* border,
                               unsigned int* depth) {
  using Call = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*,
                          unsigned int*, unsigned int*);
  static const Call xlibGetGeometry = xlibDefinition<Call>("XGetGeometry");
  const Status status =
      xlibGetGeometry(display, drawable, root, x, y, width, height, border, depth);
  if (status == 0) {
    *root = None;
    *x = 0;
    *y = 0;
    *width = 0;
    *height = 0;
    *border = 0;
    *depth = 0;
  }
  return status;
}

// The driver makes its graphics contexts on the window it draws into. Made
// on a window destroyed from outside, a context does not come to exist, and
// the driver's later requests on it (its freeing at the latest) get BadGC:
// errors that follow from the window's loss, which the handler forgives.
extern "C" GC XCreateGC(Display* display, Drawable drawable, unsigned long mask,
                        XGCValues* values) {
  using Call = GC (*)(Display*, Drawable, unsigned long, XGCValues*);
  static const Call xlibCreateGc = xlibDefinition<Call>("XCreateGC");
  GC made = xlibCreateGc(display, drawable, mask, values);
  if (made != nullptr && isBackendWindow(drawable)) {
    connection.windowGcs.keep(XGContextFromGC(made));
  }
  return made;
}

// SDL asks the server whether a window is mapped before it hides or shows it,
// and does not look at the result: of a window destroyed from outside it
// reads what its stack held, often takes it for a mapped window, and waits
// for ever for its unmapping when it destroys it (on every SDL, at the
// latest in SDL_Quit). The program exports this definition, so SDL's calls
// come here: on failure every output is zero, an unmapped window without a
// visual, which SDL neither hides nor waits for.
extern "C" Status XGetWindowAttributes(Display* display, Window window,
                                       XWindowAttributes* attributes) {
  using Call = Status (*)(Display*, Window, XWindowAttributes*);
  static const Call xlibGetWindowAttributes = xlibDefinition<Call>("XGetWindowAttributes");
  const Status status = xlibGetWindowAttributes(display, window, attributes);
  if (status == 0) {
    *attributes = XWindowAttributes{};
  }
  return status;
}

// To make an OpenGL context SDL asks for the window's visual and looks up its
// id, with no check between: of a window destroyed from outside meanwhile the
// visual is null (above), and Xlib's lookup reads through it. A null visual
// has no id here, SDL finds no visual of id 0, and the context fails as the
// lost window wants (wglCreateContext ends the program).
extern "C" VisualID XVisualIDFromVisual(Visual* visual) {
  using Call = VisualID (*)(Visual*);
  static const Call xlibVisualId = xlibDefinition<Call>("XVisualIDFromVisual");
  return visual != nullptr ? xlibVisualId(visual) : 0;
}

// SDL_ShowWindow maps the window and waits in XIfEvent for its MapNotify,
// which never comes when another client destroys the window between
// ShowWindow's check and the map; SDL's hiding, before a destroy, waits for
// an UnmapNotify in the same way. Waits on SDL's connection come here: they
// read events as Xlib's does, and when nothing has come for a while and a
// window of the backend has vanished, the event SDL waits for about it is
// made here (madeEventFor) and the wait ends; the DestroyNotify stays queued
// and the window's loss is handled as at any other time.
extern "C" int XIfEvent(Display* display, XEvent* event, EventPredicate predicate,
                        XPointer argument) {
  using Call = int (*)(Display*, XEvent*, EventPredicate, XPointer);
  static const Call xlibIfEvent = xlibDefinition<Call>("XIfEvent");
  if (display == nullptr || display != connection.display) {
    return xlibIfEvent(display, event, predicate, argument);
  }
  const XID windows[] = {state.window.xWindow, connection.replacedWindow};
  for (;;) {
    if (XCheckIfEvent(display, event, predicate, argument) != False) {
      return 0;
    }
    pollfd input{ConnectionNumber(display), POLLIN, 0};
    if (poll(&input, 1, quietWaitMs) != 0) {
      // Read by the next check; a closed connection ends the process there.
      continue;
    }
    for (const XID window : windows) {
      if (window != 0 && windowGone(display, window) &&
          madeEventFor(display, window, predicate, argument, *event)) {
        return 0;
      }
    }
  }
}
