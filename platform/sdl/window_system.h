// Internal to the SDL backend: its hooks into the window system under SDL,
// the X11 connection (x11_display.cpp) and the Wayland one
// (wayland_display.cpp). Each does nothing, or finds nothing, where SDL runs
// on the other window system, so the rest of the backend calls them
// wherever it runs. No Xlib or Wayland name appears here: Xlib's clash with
// the Win32 ones, and only those two files see them.
#pragma once

#include <SDL.h>

#include <cstddef>

struct PlatformWindow;

namespace sdlbackend {

// X11
//
// Installs the handlers of a lost connection and of the X errors, before
// SDL's video starts: SDL chains its own error handler to the one it finds,
// and puts that one back before it closes its connections.
void watchXConnection();
// Remembers the X window of `window`'s current SDL window, and from the first
// one on has SDL hand over the X events.
void noteXWindow(PlatformWindow& window);
// Sets the _NET_WM_ICON property of `window`'s X window, noted before, to
// `length` cardinals. False, doing nothing, when the window is not on X11.
bool setXWindowIcon(const PlatformWindow& window, const unsigned long* cardinals,
                    std::size_t length);
// The live window whose X window `event` (an SDL_SYSWMEVENT) reports
// destroyed by someone else, or null.
PlatformWindow* windowDestroyedOutside(const SDL_Event& event);
// Whether the X window of `window` no longer exists (destroyed by another
// client, its DestroyNotify not read yet). False where SDL runs on another
// window system, and while X errors are trapped (the answer would end the
// trap).
bool xWindowVanished(const PlatformWindow& window);
// The descriptor of SDL's X connection, for a wait of the backend's own to
// watch for the server closing it (POLLRDHUP: nothing is read); -1 before
// the first window is noted, and on other window systems.
int xConnectionFd();
// Where the X server has closed SDL's connection (it ended, or another
// client killed the program's), writes one line on stderr and ends the
// process with 1; otherwise does nothing. For the failures and the waits
// that a lost connection ends.
void endIfXConnectionLost();
// In a process forked from the program while its error box is up (SDL 2
// draws its own box from one): a lost X connection ends that process with
// no line, as the program says it once, on its own connection.
// Async-signal-safe, for the fork handler.
void leaveXConnectionLossToProgram();

// For its lifetime, collects the X errors of the requests made meanwhile
// instead of letting Xlib end the process. Where a trap is already set, or
// there is no X connection, it does nothing and catches nothing.
class XErrorTrap {
 public:
  XErrorTrap();
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits for the server to answer every request made so far and ends the
  // trap: whether one of them was an error.
  bool caught();

 private:
  bool active;  // this trap is the one set, and has not ended
};

// For its lifetime, around the OpenGL library's start-up: a crash there on a
// connection that xcb has seen fail is reported and ended as the lost
// connection it is. Any other crash keeps the action it had. Where the guard
// is already set, or there is no X connection, it does nothing.
class DriverStartUpWatch {
 public:
  DriverStartUpWatch();
  ~DriverStartUpWatch();
  DriverStartUpWatch(const DriverStartUpWatch&) = delete;
  DriverStartUpWatch& operator=(const DriverStartUpWatch&) = delete;

 private:
  bool active;  // this watch set the guard
};

// Wayland
//
// Whether SDL's video runs on Wayland.
bool onWayland();
// The compositor's display name as the client library resolves it.
const char* waylandDisplayName();
// Whether the compositor's socket cannot be there: XDG_RUNTIME_DIR, which
// holds it, is not set, or no socket is at its path. True, with why in
// `why`, when so; WAYLAND_SOCKET, a connection handed over, is never missing.
bool waylandSocketMissing(char* why, std::size_t size);
// Why SDL's video could not start on Wayland, in `why`: no compositor
// behind its socket, where that is so, else `sdlError`.
void explainWaylandFailure(char* why, std::size_t size, const char* sdlError);
// From SDL's video start-up on Wayland until the exit-time teardown: a
// compositor that closes the connection meanwhile ends the process with one
// line on stderr and 1, even while SDL waits or crashes on the dead
// connection. Stopping twice, or without a start, does nothing. Not a scoped
// pair: the watch outlives the start-up, and the teardown stops it.
void watchWaylandConnection();
void stopWatchingWaylandConnection();
// Remembers SDL's Wayland connection, through `window`'s SDL window, the
// first time one is made there: SDL_QUIT asks it for its error.
void noteWaylandWindow(const PlatformWindow& window);
// Where the compositor has closed the connection, writes one line on stderr
// and ends the process with 1; otherwise does nothing. For the failures that
// a lost connection causes.
void endIfWaylandConnectionLost();
// Called when SDL posts SDL_QUIT: where the compositor's connection is the
// reason, writes one line on stderr and ends the process with 1; otherwise
// does nothing.
void checkWaylandConnection();

}  // namespace sdlbackend
