// The X11 connection under SDL, where Xlib's defaults would end the process
// badly or not at all.
//
// [X] the connection lost (the server ended, the client killed): one line on
//     stderr and the process ends at once, touching nothing of the dead
//     connection
// [X] a window destroyed from outside: known by its DestroyNotify; the X
//     errors that follow from it are not fatal: those of the requests that
//     still name it or a window the backend replaced, and those of the
//     graphics contexts that the OpenGL driver made on them
// [X] a window destroyed while SDL makes it, before the backend knows its id:
//     the errors that name an id of the backend's own connection meanwhile
// [X] a window destroyed before it is shown: found gone before SDL waits for
//     it to be mapped
// [X] XGetGeometry exported from the program in place of Xlib's: on failure
//     (a window destroyed from outside) it reports a size of zero, which the
//     OpenGL driver reads even then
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
// [ ] a window destroyed after the check and before SDL has mapped it: SDL
//     waits for its MapNotify for ever
// [ ] other window systems: nothing here has any effect there
//
// Only this file sees Xlib's names (they clash with the Win32 ones), so the
// little it keeps of the connection is kept here rather than in the state
// record.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/sdl/backend.h"

using sdlbackend::state;

namespace {

// Xlib exits with 1 when it loses the connection; so does the backend.
constexpr int connectionLostStatus = 1;
constexpr const char* connectionLostFormat =
    "lost the connection to the X server %s (the server ended or closed the connection)";

struct XErrorTrap {
  bool active;  // between trapXErrors and trappedXError
  bool caught;  // an error arrived while active; the fields below are the first one's
  unsigned char errorCode;
  unsigned char requestCode;
  unsigned char minorCode;
};

// Windows the backend replaced (SetPixelFormat makes a window again), and
// graphics contexts the OpenGL driver made on the backend's windows: the X
// errors that name them are expected once a window is destroyed from
// outside. Ids are not reused while the connection lasts, and a late error
// comes within a round trip, so the oldest entry makes room for a new one.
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
  int glxErrorBase;  // the first error code of GLX on it; -1 without GLX
  XErrorHandler previousErrorHandler;
  XErrorTrap trap;
  KeptIds replacedWindows;
  KeptIds windowGcs;
  bool creatingWindow;  // SDL is making a window, whose id the backend learns after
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
  sdlbackend::reportFailure(connectionLostFormat, DisplayString(display));
  _exit(connectionLostStatus);
}

// SIGSEGV while the OpenGL library starts. Where xcb has seen the connection
// fail, the crash is the library reading a reply that never came: the lost
// connection, reported and ended as Xlib's would be. Any other crash is put
// back to the action it had, and happens again when this returns.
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
  return connection.replacedWindows.holds(resource);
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
  // before its DestroyNotify was read, and by its own teardown after. A
  // graphics context that the driver asked for on it was never made, and the
  // driver goes on naming it.
  if (isBackendWindow(error->resourceid) && isNoSuchWindowError(*error)) {
    return 0;
  }
  if (error->error_code == BadGC && connection.windowGcs.holds(error->resourceid)) {
    return 0;
  }
  // Destroyed as soon as it appeared, a window that SDL is still making is
  // named by SDL's requests before the backend knows its id.
  if (connection.creatingWindow && isNoSuchWindowError(*error) &&
      isOwnResource(display, error->resourceid)) {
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
  // A write to a connection that the server has just closed raises SIGPIPE,
  // whose default action ends the process silently before Xlib can report
  // the loss. Ignored, the write fails with EPIPE and connectionLost speaks.
  std::signal(SIGPIPE, SIG_IGN);
  // GLX's errors are unknown until the first window's connection is asked.
  connection.glxErrorBase = -1;
  // The errors this handler does not know go on to Xlib's default one.
  connection.previousErrorHandler = XSetErrorHandler(onXError);
}

void beginXWindowCreation() {
  connection.creatingWindow = true;
}

void endXWindowCreation() {
  connection.creatingWindow = false;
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
    connection.replacedWindows.keep(window.xWindow);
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

void watchDriverStartUp() {
  if (connection.display == nullptr || connection.watchingDriver) {
    return;
  }
  char message[128];
  std::snprintf(message, sizeof message, connectionLostFormat, DisplayString(connection.display));
  const int length =
      std::snprintf(connection.lostLine, sizeof connection.lostLine, "veltrix: %s\n", message);
  connection.lostLineLength =
      std::min(static_cast<std::size_t>(std::max(length, 0)), sizeof connection.lostLine - 1);
  struct sigaction crash {};
  crash.sa_handler = driverCrashed;
  sigemptyset(&crash.sa_mask);
  connection.watchingDriver = sigaction(SIGSEGV, &crash, &connection.previousCrashAction) == 0;
}

void endDriverStartUp() {
  if (connection.watchingDriver) {
    sigaction(SIGSEGV, &connection.previousCrashAction, nullptr);
    connection.watchingDriver = false;
  }
}

bool xWindowVanished(const PlatformWindow& window) {
  if (connection.display == nullptr || window.xWindow == 0 || connection.trap.active) {
    return false;
  }
  trapXErrors();
  XWindowAttributes attributes;
  const bool found = XGetWindowAttributes(connection.display, window.xWindow, &attributes) != 0;
  char ignored[160];
  return trappedXError(ignored, sizeof ignored) || !found;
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
  static const Call xlibGetGeometry = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "XGetGeometry"));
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
  static const Call xlibCreateGc = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "XCreateGC"));
  GC made = xlibCreateGc(display, drawable, mask, values);
  if (made != nullptr && isBackendWindow(drawable)) {
    connection.windowGcs.keep(XGContextFromGC(made));
  }
  return made;
}
