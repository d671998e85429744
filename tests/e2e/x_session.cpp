/*
 * Starts a private Xvfb and talks to it over Xlib: finds windows by title, reads pixels off the
 * root window and types through XTEST. A server has to be started before its display name is
 * known, and a connection has to be opened before its other requests, which use the shared Display
 * pointer without checking it. Screen reading depends on the picture origin and visible rectangle
 * that setClientArea stores, and key handling on a table of the keycodes now held down. Requests
 * that fail because a window has vanished come back as empty results, since X errors are swallowed
 * by a handler.
 */
#include "tests/e2e/x_session.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Reads up to the first newline from `fd`, for at most `timeout`; nothing on
// end of file or timeout.
std::optional<std::string> readLine(int fd, Milliseconds timeout) {
  // The deadline is fixed once, so bytes that trickle in one by one cannot stretch the wait beyond
  // the timeout.
  const Clock::time_point deadline = Clock::now() + timeout;
  std::string line;
  while (true) {
    const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      return std::nullopt;
    }
    pollfd watched{fd, POLLIN, 0};
    // Zero means the wait ran out and a negative result an interrupted call; both go back to the
    // top, where the remaining time is worked out again.
    if (poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
      continue;
    }
    char c = 0;
    // One byte at a time, so nothing after the newline is taken from the descriptor.
    const ssize_t got = read(fd, &c, 1);
    if (got <= 0) {
      return std::nullopt;
    }
    if (c == '\n') {
      return line;
    }
    line.push_back(c);
  }
}

// X errors are expected here: a window may be destroyed between finding it
// and asking about it, and Xlib's default handler would end the test.
int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

// One channel of a pixel value under `mask`, scaled to 8 bits.
int channel(unsigned long value, unsigned long mask) {
  // A zero mask has no set bit, so the loop below would never find one to stop at.
  if (mask == 0) {
    return 0;
  }
  int shift = 0;
  while (((mask >> shift) & 1UL) == 0) {
    ++shift;
  }
  // The largest value the channel can hold. For mask 0xF800 the shift is 11 and the maximum 31, so
  // a raw 31 becomes 255 and a raw 16 becomes 16 * 255 / 31 = 131, rounded down.
  const unsigned long maximum = mask >> shift;
  return static_cast<int>(((value & mask) >> shift) * 255UL / maximum);
}

}  // namespace

// ----------------------------------------------------------------------------
// XServer

std::string XServer::start(bool glx, int depth) {
  // With -displayfd the server takes the first free display number and writes
  // it on the descriptor once it accepts connections: no guessed numbers, and
  // no race with other servers starting at the same time.
  int displayPipe[2];
  // Close-on-exec keeps both ends out of child processes, except for the write end that is handed
  // over through inheritedFd.
  if (pipe2(displayPipe, O_CLOEXEC) != 0) {
    return std::string("pipe: ") + std::strerror(errno);
  }
  Launch launch;
  // -displayfd takes the number of the pipe's write end, so the child has to hold it under this
  // same number. -noreset keeps the server from resetting when its last client disconnects.
  launch.argv = {"Xvfb",      "-displayfd", std::to_string(displayPipe[1]),
                 "-screen",   "0",          "1024x768x" + std::to_string(depth),
                 "-nolisten", "tcp",        "-noreset"};
  if (!glx) {
    launch.argv.insert(launch.argv.end(), {"-extension", "GLX"});
  }
  launch.inheritedFd = displayPipe[1];
  const std::string failure = process_.start(launch);
  // With this copy closed, the server's is the one that keeps the pipe open: if Xvfb dies early,
  // readLine sees end of file at once and does not sit out its 10 s.
  close(displayPipe[1]);
  if (!failure.empty()) {
    close(displayPipe[0]);
    return failure;
  }
  const std::optional<std::string> number = readLine(displayPipe[0], Milliseconds(10000));
  close(displayPipe[0]);
  if (!number || number->empty()) {
    // A zero timeout only asks whether the server has already ended, which tells a crash at
    // startup from a server that is merely slow.
    const std::optional<ExitStatus> ended = process_.waitForExit(Milliseconds(0));
    std::ostringstream why;
    why << "Xvfb reported no display number within 10 s";
    if (ended) {
      why << " (it " << *ended << ")";
    }
    return why.str();
  }
  displayName_ = ":" + *number;
  return {};
}

void XServer::kill() {
  process_.sendSignal(SIGKILL);
  process_.waitForExit(Milliseconds(10000));
}

// ----------------------------------------------------------------------------
// XConnection

XConnection::~XConnection() {
  close();
}

void XConnection::close() {
  if (display_ != nullptr) {
    // Releasing keys needs the connection, so it comes before XCloseDisplay. The pointer is then
    // cleared, which makes a second call, such as the destructor's after an explicit close, do
    // nothing.
    releaseAllKeys();
    XCloseDisplay(display_);
    display_ = nullptr;
  }
}

std::string XConnection::open(const std::string& displayName) {
  // The handler is global to the process, not tied to this display, and covers protocol errors
  // only; losing the connection goes through Xlib's separate I/O error handler.
  XSetErrorHandler(ignoreXError);
  display_ = XOpenDisplay(displayName.c_str());
  if (display_ == nullptr) {
    return "cannot open display " + displayName;
  }
  return {};
}

std::string XConnection::netWmName(Window window) {
  const Atom netWmName = XInternAtom(display_, "_NET_WM_NAME", False);
  const Atom utf8String = XInternAtom(display_, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string result;
  // The length is counted in 32-bit units, so 1024 reads at most 4096 bytes of title. A missing
  // property still returns Success, with no data and type None.
  if (XGetWindowProperty(display_, window, netWmName, 0, 1024, False, utf8String, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    // With format 8, count is a number of bytes. A property of another type is not taken as a
    // title, but its data is still freed below.
    if (type == utf8String && format == 8) {
      result.assign(reinterpret_cast<const char*>(data), count);
    }
    XFree(data);
  }
  return result;
}

std::string XConnection::wmName(Window window) {
  std::string result;
  char* name = nullptr;
  if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
    result = name;
    XFree(name);
  }
  return result;
}

std::string XConnection::title(Window window) {
  std::string result = netWmName(window);
  return result.empty() ? wmName(window) : result;
}

std::optional<Window> XConnection::findWindow(const std::string& wanted, bool viewable) {
  const std::vector<Window> found = findWindows(wanted, viewable);
  if (found.empty()) {
    return std::nullopt;
  }
  // The first match in the order findWindows visits the tree, which among siblings is the one
  // stacked highest.
  return found.front();
}

// Walks the tree depth first with an explicit stack. XQueryTree lists children from bottom to top
// and the stack is popped from its end, so for children A and B, with B on top, B and its
// descendants are visited before A.
std::vector<Window> XConnection::findWindows(const std::string& wanted, bool viewable) {
  std::vector<Window> found;
  std::vector<Window> pending = {DefaultRootWindow(display_)};
  while (!pending.empty()) {
    const Window window = pending.back();
    pending.pop_back();
    if (title(window) == wanted) {
      // Geometry is asked only for windows whose title matches, which saves round trips. A match
      // that vanishes in between gives no geometry and is dropped when viewable is wanted.
      const std::optional<WindowGeometry> shown = geometry(window);
      if (!viewable || (shown && shown->viewable)) {
        found.push_back(window);
      }
    }
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    // Zero means the window has gone since it was queued; its subtree is skipped and the walk goes
    // on.
    if (XQueryTree(display_, window, &root, &parent, &children, &count) != 0) {
      pending.insert(pending.end(), children, children + count);
      if (children != nullptr) {
        XFree(children);
      }
    }
  }
  return found;
}

std::optional<Window> XConnection::waitForWindow(const std::string& wanted, bool viewable,
                                                 Milliseconds timeout) {
  std::optional<Window> found;
  // The lambda stores the result of its latest look in found, so after a timeout found is empty
  // and the message from pollUntil is not needed.
  pollUntil(timeout, "a window titled \"" + wanted + "\"",
            [&] { return (found = findWindow(wanted, viewable)).has_value(); });
  return found;
}

std::optional<WindowGeometry> XConnection::geometry(Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    return std::nullopt;
  }
  int x = 0;
  int y = 0;
  Window child = None;
  // The attributes give a position relative to the parent, so the window's own origin (0, 0) is
  // translated to root coordinates instead.
  if (XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child) ==
      0) {
    return std::nullopt;
  }
  return WindowGeometry{x, y, attributes.width, attributes.height,
                        attributes.map_state == IsViewable};
}

std::optional<WindowGeometry> XConnection::clientArea(Window window) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) {
    return std::nullopt;
  }
  std::optional<WindowGeometry> largest;
  // Looks at direct children only. The strict comparison keeps the earlier, lower-stacked child
  // when two have the same area.
  for (unsigned int k = 0; k < count; ++k) {
    const std::optional<WindowGeometry> child = geometry(children[k]);
    if (child && child->viewable &&
        (!largest || child->width * child->height > largest->width * largest->height)) {
      largest = child;
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return largest ? largest : geometry(window);
}

// Anchors the picture at the client area's bottom-left corner. With kClientHeight at 600, a 792 x
// 570 client at (4, 26) gives pictureY_ = 26 + 570 - 600 = -4 and visibleTop_ = 30, so picture row
// 30 falls on root row 26, the client's first.
void XConnection::setClientArea(const WindowGeometry& client) {
  pictureX_ = client.x;
  pictureY_ = client.y + client.height - kClientHeight;
  visibleLeft_ = 0;
  visibleTop_ = kClientHeight - client.height;
  visibleRight_ = client.width;
  visibleBottom_ = kClientHeight;
}

Picture XConnection::capture(int left, int top, int width, int height) {
  // The right and bottom edges are worked out from the requested left and top, so this has to come
  // before those two are clipped. With visibleTop_ at 30, a request for rows 0 to 99 returns a
  // picture with top 30 and height 70.
  const int right = std::min(left + width, visibleRight_);
  const int bottom = std::min(top + height, visibleBottom_);
  left = std::max(left, visibleLeft_);
  top = std::max(top, visibleTop_);
  width = std::max(right - left, 0);
  height = std::max(bottom - top, 0);
  Picture picture;
  picture.left = left;
  picture.top = top;
  if (width == 0 || height == 0) {
    return picture;
  }
  XImage* image =
      XGetImage(display_, DefaultRootWindow(display_), pictureX_ + left, pictureY_ + top,
                static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  // The server refuses a rectangle that reaches off the screen; the caller then gets a picture
  // without pixels, as for an empty rectangle.
  if (image == nullptr) {
    return picture;
  }
  picture.width = width;
  picture.height = height;
  const Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
  // Pixels are stored row by row, so the one at (column, row) has index row * width + column,
  // relative to the clipped corner.
  picture.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const unsigned long value = XGetPixel(image, column, row);
      picture.pixels.push_back({channel(value, visual->red_mask),
                                channel(value, visual->green_mask),
                                channel(value, visual->blue_mask)});
    }
  }
  XDestroyImage(image);
  return picture;
}

void XConnection::sendDeleteWindow(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  // Format 32 data travels in longs on the client side, even where a long has 64 bits.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  // The flush sends it without waiting for an answer.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

void XConnection::destroyWindow(Window window) {
  XDestroyWindow(display_, window);
  // The round trip makes the server handle the request before this returns, so an error for a
  // window already gone reaches ignoreXError here and not during a later call.
  XSync(display_, False);
}

void XConnection::killClient(Window window) {
  XKillClient(display_, window);
  XSync(display_, False);
}

void XConnection::unmap(Window window) {
  XUnmapWindow(display_, window);
  XSync(display_, False);
}

void XConnection::map(Window window) {
  XMapWindow(display_, window);
  XSync(display_, False);
}

void XConnection::focus(Window window) {
  // The server refuses focus for a window that is not viewable, and that error is swallowed, so
  // wait for a viewable window first. If the window is later unmapped, focus reverts to following
  // the pointer.
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
}

std::string XConnection::checkXTest() {
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor) == False) {
    return "the X server offers no XTEST extension";
  }
  return {};
}

std::optional<KeyCode> XConnection::keycodeOf(KeySym keysym) {
  const KeyCode keycode = XKeysymToKeycode(display_, keysym);
  // Valid keycodes start at 8, so Xlib uses 0 to say that no key carries the keysym.
  if (keycode == 0) {
    return std::nullopt;
  }
  return keycode;
}

std::optional<std::string> XConnection::keyPositionOf(KeySym keysym) {
  const std::optional<KeyCode> keycode = keycodeOf(keysym);
  std::optional<std::string> name;
  // Asking for no map components yields a bare keyboard description, which XkbGetNames then fills
  // with the key names.
  XkbDescPtr keyboard = keycode ? XkbGetMap(display_, 0, XkbUseCoreKbd) : nullptr;
  if (keyboard == nullptr) {
    return name;
  }
  if (XkbGetNames(display_, XkbKeyNamesMask, keyboard) == Success && keyboard->names != nullptr) {
    const char* key = keyboard->names->keys[*keycode].name;
    // Key names are fixed four-byte fields without a terminator when full, as in AD01, so the
    // length has to be bounded.
    name = std::string(key, strnlen(key, XkbKeyNameLength));
  }
  XkbFreeKeyboard(keyboard, 0, True);
  return name;
}

void XConnection::pressKeycode(KeyCode keycode) {
  XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
  XSync(display_, False);
  // Remembered so that releaseAllKeys can lift the key if the test ends before releasing it.
  pressed_[keycode] = true;
}

void XConnection::releaseKeycode(KeyCode keycode) {
  XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
  XSync(display_, False);
  pressed_[keycode] = false;
}

void XConnection::pressKey(KeySym keysym) {
  // A keysym that no key carries is passed over silently, so callers that need the press check
  // keycodeOf first.
  if (const std::optional<KeyCode> keycode = keycodeOf(keysym)) {
    pressKeycode(*keycode);
  }
}

void XConnection::releaseKey(KeySym keysym) {
  if (const std::optional<KeyCode> keycode = keycodeOf(keysym)) {
    releaseKeycode(*keycode);
  }
}

void XConnection::holdKey(KeySym keysym, Milliseconds duration) {
  pressKey(keysym);
  std::this_thread::sleep_for(duration);
  releaseKey(keysym);
}

void XConnection::releaseAllKeys() {
  // The counter is an int because KeyCode is an unsigned char, which would wrap from 255 to 0 and
  // never reach 256.
  for (int keycode = 0; keycode < 256; ++keycode) {
    if (pressed_[keycode]) {
      releaseKeycode(static_cast<KeyCode>(keycode));
    }
  }
}

std::vector<KeyCode> XConnection::mappedKeycodes() {
  int lowest = 0;
  int highest = 0;
  XDisplayKeycodes(display_, &lowest, &highest);
  int perKeycode = 0;
  KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(lowest), highest - lowest + 1,
                                    &perKeycode);
  std::vector<KeyCode> result;
  if (map == nullptr) {
    return result;
  }
  for (int keycode = lowest; keycode <= highest; ++keycode) {
    // The map is one flat array with perKeycode entries for each key: with lowest 8 and perKeycode
    // 7, keycode 10 starts at index 14. Unused entries hold NoSymbol.
    const KeySym* syms = map + (keycode - lowest) * perKeycode;
    if (std::any_of(syms, syms + perKeycode, [](KeySym sym) { return sym != NoSymbol; })) {
      result.push_back(static_cast<KeyCode>(keycode));
    }
  }
  XFree(map);
  return result;
}

}  // namespace e2e
