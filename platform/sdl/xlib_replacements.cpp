// The Xlib functions that the program defines in front of Xlib's, for the
// whole process, SDL and the OpenGL driver included: a program's exported
// symbols precede those of its libraries. This file defines them all and
// nothing else, each with why, and matches one for one the list that exports
// them (veltrix_interposed_xlib in platform/sdl/CMakeLists.txt), which a test
// checks in the program. Each calls Xlib's own, found with dlsym(RTLD_NEXT).
//
// Who needs each (the last three were each taken out, and the windows
// destroyed from outside at moments over the start-up, on each release):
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
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>

#include <initializer_list>

#include "platform/sdl/backend.h"
#include "platform/sdl/ending.h"
#include "platform/sdl/x11_connection.h"

using sdlbackend::isBackendWindow;
using sdlbackend::state;
using sdlbackend::xConnection;

namespace {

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
    sdlbackend::endWithFailure("cannot find Xlib's %s: %s", name,
                               why != nullptr ? why : "it is not in the process");
  }
  return reinterpret_cast<Call>(found);
}

// How long a wait goes without an event before the backend looks whether
// its windows are still there: a map or an unmap comes within a round trip.
constexpr int quietWaitMs = 20;

}  // namespace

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
    xConnection.windowGcs.keep(XGContextFromGC(made));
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
  if (display == nullptr || display != xConnection.display) {
    return xlibIfEvent(display, event, predicate, argument);
  }
  const XID windows[] = {state.window.xWindow, xConnection.replacedWindow};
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
