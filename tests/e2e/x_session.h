// The end-to-end harness on X: a private Xvfb on a display number it picks
// itself, a connection to that server, and the few X requests the tests make:
// find a window by its title, read the screen, type on the keyboard through
// the XTEST extension, and ask a window to close the way a window manager
// does.
//
// Everything waits by polling against a deadline; nothing sleeps to let the
// program catch up. The server is stopped and reaped when its owner goes
// away (launch.h), so a failing test leaves no Xvfb behind.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/launch.h"
#include "tests/e2e/screen.h"
#include "tests/e2e/start_view.h"

namespace e2e {

// Xvfb with one 1024 × 768 screen (24 bits deep unless asked otherwise),
// reachable only through its local socket.
class XServer {
 public:
  // Empty on success, otherwise what went wrong. Without `glx` the server runs
  // with the GLX extension disabled, so no OpenGL pixel format exists on it.
  // `depth` is the screen's depth in bits.
  std::string start(bool glx, int depth = 24);
  const std::string& displayName() const { return displayName_; }
  pid_t pid() const { return process_.pid(); }
  // Ends the server at once with SIGKILL, as a crash would, and reaps it:
  // every client loses its connection.
  void kill();

 private:
  ChildProcess process_;
  std::string displayName_;
};

struct WindowGeometry {
  // Position of the top-left corner of the window's inside (its client
  // area), in root coordinates.
  int x;
  int y;
  int width;
  int height;
  bool viewable;  // mapped, and so are all its ancestors
};

class XConnection : public Screen {
 public:
  XConnection() = default;
  ~XConnection() override;
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  // Empty on success, otherwise what went wrong.
  std::string open(const std::string& displayName);
  // Releases the keys it holds and closes the connection, as the destructor
  // does: before its server goes, whose loss would end this process.
  void close();
  Display* display() const { return display_; }

  // A window whose title (_NET_WM_NAME, else WM_NAME) is exactly `title`,
  // searched through the whole window tree; nothing if there is none now.
  // With `viewable`, only a window that is mapped and shows counts: a program
  // may make and drop windows with its title before it shows the one it keeps.
  std::optional<Window> findWindow(const std::string& title, bool viewable);
  std::optional<Window> waitForWindow(const std::string& title, bool viewable,
                                      Milliseconds timeout);
  // Every window titled exactly `title` (and viewable, with `viewable`).
  std::vector<Window> findWindows(const std::string& title, bool viewable);

  // The two titles a window carries: _NET_WM_NAME (UTF-8) and the older
  // WM_NAME; empty when the property is missing.
  std::string netWmName(Window window);
  std::string wmName(Window window);
  // _NET_WM_NAME where set, else WM_NAME, as a window manager shows it.
  std::string title(Window window);
  std::optional<WindowGeometry> geometry(Window window);
  // The part of `window` that the program draws in: the window itself, or,
  // where the window draws its own frame inside it (Wine's windows on a bare
  // X server do), its largest mapped child window, which Wine keeps for the
  // client area.
  std::optional<WindowGeometry> clientArea(Window window);

  // Where the program's picture lies on the screen. OpenGL's viewport
  // (0, 0, 800, 600), in which the tests' model places every point
  // (start_view.h), is anchored at the bottom-left corner of the window's
  // client area: where that is smaller than 800 × 600 (under Wine, whose
  // window frame takes its share of the outer size) the picture's top rows
  // and right columns are cut off. Until this is called, picture coordinates
  // are root-window coordinates and nothing is cut off.
  void setClientArea(const WindowGeometry& client);

  // The screen's contents (see Screen), read from the root window.
  Picture capture(int left, int top, int width, int height) override;

  // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW: a window
  // manager's request that the window close itself, which it may honour or not
  // (unlike destroying the window).
  void sendDeleteWindow(Window window);

  // What other clients may do to a window behind its owner's back: destroy
  // it, end the connection of the client that made it (XKillClient, as
  // xkill does), unmap it and map it again (as a window manager does when
  // it iconifies and restores it). Each is synchronised with the server.
  void destroyWindow(Window window);
  void killClient(Window window);
  void unmap(Window window);
  void map(Window window);

  // Gives `window` the keyboard focus, as a window manager does with the
  // window it has just shown. Without it the focus follows the pointer.
  void focus(Window window);

  // Keys, pressed and released through XTEST as a user's keyboard would: the
  // server sends the events to the window that has the input focus. Each
  // call is flushed and synchronised, so the server has taken the event when
  // it returns. Every key pressed here is released before the connection
  // closes, so that no key stays down on the server.
  //
  // A keysym stands for the key that carries it on the server's keymap (on
  // Xvfb's default US layout, XK_h is the H key). Keysyms that no key carries
  // are an error of the test, reported by `keycodeOf`.
  std::optional<KeyCode> keycodeOf(KeySym keysym);
  void pressKey(KeySym keysym) override;
  void releaseKey(KeySym keysym) override;
  // Presses `keysym`, keeps it down for `duration`, releases it: a key press
  // as long as the hand makes it, not a wait for the program.
  void holdKey(KeySym keysym, Milliseconds duration);
  void pressKeycode(KeyCode keycode);
  void releaseKeycode(KeyCode keycode);
  bool isPressed(KeyCode keycode) const { return pressed_[keycode]; }
  void releaseAllKeys() override;
  // From the server's XKB key names.
  std::optional<std::string> keyPositionOf(KeySym keysym) override;
  // Every keycode of the server (8-255) that carries at least one keysym.
  std::vector<KeyCode> mappedKeycodes();
  // Empty when the server offers XTEST, otherwise what is missing.
  std::string checkXTest();

 private:
  Display* display_ = nullptr;
  bool pressed_[256] = {};
  // The root coordinates of the picture's top-left corner, and the part of
  // the picture that the client area shows, in picture coordinates.
  int pictureX_ = 0;
  int pictureY_ = 0;
  int visibleLeft_ = 0;
  int visibleTop_ = 0;
  int visibleRight_ = std::numeric_limits<int>::max();
  int visibleBottom_ = std::numeric_limits<int>::max();
};

}  // namespace e2e
