// veltrix_close_window: asks the window of a given title to close, as a
// window manager does (WM_PROTOCOLS / WM_DELETE_WINDOW), for measure.sh.
//
//   veltrix_close_window TITLE [TIMEOUT_MS]
//
// Looks through the windows of the X server named by DISPLAY for a mapped
// one whose WM_NAME or _NET_WM_NAME is TITLE, waiting up to TIMEOUT_MS
// (default 5000) for it to appear. Exits with 0 once the request is sent, or
// 1 after one line on stderr.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "veltrix_close_window: %s\n", why.c_str());
  return 1;
}

// Windows may vanish between the tree walk and a look at them.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

bool hasTitle(Display* display, Window window, const std::string& title) {
  bool matches = false;
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    matches = title == name;
    XFree(name);
  }
  if (matches) {
    return true;
  }
  const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* value = nullptr;
  if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8String, &type, &format,
                         &count, &remaining, &value) == Success &&
      value != nullptr) {
    matches = format == 8 && title == std::string(reinterpret_cast<char*>(value), count);
    XFree(value);
  }
  return matches;
}

bool isMapped(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

// The first mapped window titled `title` under `parent`, depth first; 0 when
// there is none.
Window findWindow(Display* display, Window parent, const std::string& title) {
  Window root = 0;
  Window parentOfParent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0) {
    return 0;
  }
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    if (hasTitle(display, children[i], title) && isMapped(display, children[i])) {
      found = children[i];
    } else {
      found = findWindow(display, children[i], title);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    return fail("usage: veltrix_close_window TITLE [TIMEOUT_MS]");
  }
  const std::string title = argv[1];
  const long timeoutMs = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 5000;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return fail("cannot open the X display");
  }
  XSetErrorHandler(ignoreErrors);

  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  Window window = 0;
  while ((window = findWindow(display, DefaultRootWindow(display), title)) == 0) {
    if (std::chrono::steady_clock::now() >= giveUp) {
      XCloseDisplay(display);
      return fail("no mapped window titled \"" + title + "\"");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
