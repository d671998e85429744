// libveltrix_fault_shim.so: loaded into the program (LD_PRELOAD) by the fault
// tests, to do to its window what another client may do at any moment, at
// the one moment a test names rather than when a sleep happens to land.
//
// It stands in front of a few Xlib calls that the program, SDL and the
// OpenGL driver make on a window, and before the N-th of them that names one
// of the program's windows in a given state, it destroys that window, or
// ends the program's connection (XKillClient), from a connection of its own;
// then it lets the call go on to Xlib. The moment is set by
//
//   VELTRIX_FAULT="ACTION CALL STATE N"
//     ACTION  destroy | kill
//     CALL    XGetGeometry | XGetWindowAttributes | XMapRaised | XCreateGC |
//             XDestroyWindow | xcb_query_extension(NAME), a query of the
//             extension NAME (it names no window: the fault befalls the
//             window that the call before named)
//     STATE   shown: a titled window, mapped and viewable | hidden: a titled
//             window, not mapped | prepared: a hidden window that the
//             OpenGL driver has made ready to draw in (it has made a
//             graphics context on it) | probe: a 1 x 1 window, not mapped |
//             any
//     N       1 for the first such call, 2 for the second ...
//
// It changes nothing else: each call goes on to Xlib with the caller's own
// arguments and outputs, so that a call on the destroyed window fails as it
// would after a real destroy by another client.
//
// When it acts, it writes one line on stderr with the program's peak memory
// until then, for the test to compare with the peak at the end:
//   fault shim: destroy before XGetGeometry at a peak of 91234 kB
// With VELTRIX_FAULT_LOG set it also writes every call it sees there.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

struct Moment {
  bool set;
  bool kill;  // otherwise destroy
  char call[32];
  char state[16];
  long remaining;  // calls to let pass before the fault, the fault's own included
};

Moment moment{};
bool momentRead = false;
bool acting = false;             // the shim is making its own requests
Display* lastDisplay = nullptr;  // the connection of the last call seen
Window lastWindow = None;        // and the window it named
// The windows that graphics contexts were made on, the first few.
Window drawnOn[16];
std::size_t drawnOnCount = 0;

bool isDrawnOn(Window window) {
  for (std::size_t i = 0; i < drawnOnCount; ++i) {
    if (drawnOn[i] == window) {
      return true;
    }
  }
  return false;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using GetWindowAttributes = Status (*)(Display*, Window, XWindowAttributes*);

// The process's peak resident memory (VmHWM), in kB; 0 if unknown.
long peakMemoryKb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  long peak = 0;
  char line[256];
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) {
      break;
    }
  }
  if (status != nullptr) {
    std::fclose(status);
  }
  return peak;
}

int ignoreError(Display*, XErrorEvent*) {
  return 0;
}

void readMoment() {
  momentRead = true;
  const char* text = std::getenv("VELTRIX_FAULT");
  char action[16] = "";
  if (text == nullptr || std::sscanf(text, "%15s %31s %15s %ld", action, moment.call, moment.state,
                                     &moment.remaining) != 4) {
    return;
  }
  moment.kill = std::strcmp(action, "kill") == 0;
  moment.set = moment.kill || std::strcmp(action, "destroy") == 0;
}

bool titled(Display* own, Window window) {
  char* name = nullptr;
  const bool found = XFetchName(own, window, &name) != 0 && name != nullptr && *name != '\0';
  if (name != nullptr) {
    XFree(name);
  }
  return found;
}

// Whether `window` is an input-output window in `state`, as the shim's own
// connection sees it.
bool inState(Display* own, Window window, const char* state) {
  static const GetWindowAttributes getAttributes =
      next<GetWindowAttributes>("XGetWindowAttributes");
  XWindowAttributes attributes{};
  if (getAttributes(own, window, &attributes) == 0 || attributes.c_class != InputOutput) {
    return false;
  }
  if (std::strcmp(state, "shown") == 0) {
    return attributes.map_state == IsViewable && titled(own, window);
  }
  if (std::strcmp(state, "hidden") == 0) {
    return attributes.map_state == IsUnmapped && titled(own, window);
  }
  if (std::strcmp(state, "prepared") == 0) {
    return attributes.map_state == IsUnmapped && titled(own, window) && isDrawnOn(window);
  }
  if (std::strcmp(state, "probe") == 0) {
    return attributes.map_state == IsUnmapped && attributes.width == 1 && attributes.height == 1;
  }
  return std::strcmp(state, "any") == 0;
}

// Called before every call the shim stands in front of.
void before(Display* display, const char* call, XID window) {
  if (acting) {
    return;
  }
  if (display == nullptr) {
    display = lastDisplay;
    window = lastWindow;
  } else {
    lastDisplay = display;
    lastWindow = window;
  }
  if (display == nullptr) {
    return;
  }
  if (!momentRead) {
    readMoment();
  }
  const bool logging = std::getenv("VELTRIX_FAULT_LOG") != nullptr;
  if (!logging && (!moment.set || moment.remaining <= 0 || std::strcmp(call, moment.call) != 0)) {
    return;
  }
  acting = true;
  const XErrorHandler programHandler = XSetErrorHandler(ignoreError);
  Display* own = XOpenDisplay(DisplayString(display));
  if (own != nullptr) {
    if (logging) {
      std::fprintf(stderr, "fault shim: %s 0x%lx%s%s%s%s\n", call, window,
                   inState(own, window, "shown") ? " shown" : "",
                   inState(own, window, "hidden") ? " hidden" : "",
                   inState(own, window, "prepared") ? " prepared" : "",
                   inState(own, window, "probe") ? " probe" : "");
    }
    if (moment.set && moment.remaining > 0 && std::strcmp(call, moment.call) == 0 &&
        inState(own, window, moment.state) && --moment.remaining == 0) {
      std::fprintf(stderr, "fault shim: %s before %s at a peak of %ld kB\n",
                   moment.kill ? "kill" : "destroy", call, peakMemoryKb());
      if (moment.kill) {
        XKillClient(own, window);
      } else {
        using DestroyWindow = int (*)(Display*, Window);
        static const DestroyWindow destroy = next<DestroyWindow>("XDestroyWindow");
        destroy(own, window);
      }
      XSync(own, False);
    }
    XCloseDisplay(own);
  }
  XSetErrorHandler(programHandler);
  acting = false;
}

}  // namespace

extern "C" {

Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                    unsigned int* width, unsigned int* height, unsigned int* border,
                    unsigned int* depth) {
  using Call = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*,
                          unsigned int*, unsigned int*);
  static const Call call = next<Call>("XGetGeometry");
  before(display, "XGetGeometry", drawable);
  return call(display, drawable, root, x, y, width, height, border, depth);
}

Status XGetWindowAttributes(Display* display, Window window, XWindowAttributes* attributes) {
  static const GetWindowAttributes call = next<GetWindowAttributes>("XGetWindowAttributes");
  before(display, "XGetWindowAttributes", window);
  return call(display, window, attributes);
}

int XMapRaised(Display* display, Window window) {
  using Call = int (*)(Display*, Window);
  static const Call call = next<Call>("XMapRaised");
  before(display, "XMapRaised", window);
  return call(display, window);
}

GC XCreateGC(Display* display, Drawable drawable, unsigned long mask, XGCValues* values) {
  using Call = GC (*)(Display*, Drawable, unsigned long, XGCValues*);
  static const Call call = next<Call>("XCreateGC");
  before(display, "XCreateGC", drawable);
  if (!isDrawnOn(drawable) && drawnOnCount < std::size(drawnOn)) {
    drawnOn[drawnOnCount++] = drawable;
  }
  return call(display, drawable, mask, values);
}

int XDestroyWindow(Display* display, Window window) {
  using Call = int (*)(Display*, Window);
  static const Call call = next<Call>("XDestroyWindow");
  before(display, "XDestroyWindow", window);
  return call(display, window);
}

xcb_query_extension_cookie_t xcb_query_extension(xcb_connection_t* connection, uint16_t nameLength,
                                                 const char* name) {
  using Call = xcb_query_extension_cookie_t (*)(xcb_connection_t*, uint16_t, const char*);
  static const Call call = next<Call>("xcb_query_extension");
  char named[64];
  std::snprintf(named, sizeof named, "xcb_query_extension(%.*s)", static_cast<int>(nameLength),
                name);
  before(nullptr, named, None);
  return call(connection, nameLength, name);
}

}  // extern "C"

namespace {

// The moment is the program's alone: read before main and taken out of the
// environment, so that the processes the program starts (zenity, which shows
// its error box) load the shim with no moment and run untouched.
__attribute__((constructor)) void takeTheMoment() {
  readMoment();
  unsetenv("VELTRIX_FAULT");
}

}  // namespace
