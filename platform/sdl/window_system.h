// Internal to the SDL backend: the one interface of the operations that the
// window system under SDL gives the backend. Each window system fills it in
// a file of its own (x11_display.cpp, wayland_display.cpp); window_system.cpp
// lists them, in the order the backend tries them, and chooses the one that
// SDL's video runs on. The rest of the backend asks windowSystem() and never
// names one. Before SDL's video runs, and where it runs on a driver of
// neither (offscreen), windowSystem() is one that does nothing and finds
// nothing. No Xlib or Wayland name appears here: Xlib's clash with the Win32
// ones, and only each window system's own files see them.
//
// Adding a window system: a file that defines a WindowSystem and its
// accessor, a line in window_system.cpp's list, and the file in CMake.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

struct PlatformWindow;

namespace sdlbackend {

class WindowSystem {
 public:
  constexpr WindowSystem(const char* systemName, const char* driver, const char* variable)
      : name(systemName), sdlDriver(driver), displayVariable(variable) {}
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  // Its name in the program's lines ("X11").
  const char* const name;
  // SDL's name of its video driver ("x11"), which is also GTK's of its
  // backend, for the error box; null for the one of no window system.
  const char* const sdlDriver;
  // The environment variable that names its display ("DISPLAY").
  const char* const displayVariable;

  // Starting SDL's video on it
  //
  // Whether its display cannot be there at all, said before SDL tries (its
  // client library would write a line of its own): true, with why in `why`.
  virtual bool displayMissing(char* why, std::size_t size) const = 0;
  // From before SDL's video starts on it until the exit-time teardown: the
  // handlers, watchers and guards by which a lost connection ends the
  // process with its one line, even while SDL waits or crashes on the dead
  // connection. Starting twice, stopping twice, or stopping without a
  // start does nothing.
  virtual void startWatching() = 0;
  virtual void stopWatching() = 0;
  // Why SDL's video could not start on it, in `why`: what the window system
  // knows of its display where that says more, else `sdlError`.
  virtual void explainFailedStart(char* why, std::size_t size, const char* sdlError) const = 0;

  // Its windows
  //
  // The SDL flags the window takes when CreateWindowExA makes it: 0, or
  // SDL_WINDOW_OPENGL where its OpenGL must be known to work from the start.
  virtual std::uint32_t firstWindowFlags() const = 0;
  // Says, with reportFailureOrEnd, why SDL could not make the window.
  virtual void reportFailedWindow(const char* sdlError) const = 0;
  // Remembers what it needs of `window`'s current SDL window, each time
  // SDL makes one.
  virtual void noteWindow(PlatformWindow& window) = 0;
  // Gives `window`, noted before, the application's icon in every size:
  // `images` are each a width, a height and its pixels as 0xAARRGGBB, row by
  // row from the top left. False, doing nothing, where it has no way of its
  // own (SDL's, one size, is then used).
  virtual bool giveIcon(const PlatformWindow& window, const std::uint32_t* images,
                        std::size_t length) = 0;
  // Whether `window` no longer exists (destroyed by another client, SDL not
  // told yet). False where the window system cannot tell, and while errors
  // are trapped (the answer would end the trap).
  virtual bool windowVanished(const PlatformWindow& window) = 0;
  // The live window that `event` reports destroyed by someone else, or null.
  virtual PlatformWindow* windowDestroyedOutside(const SDL_Event& event) = 0;

  // Its connection
  //
  // Where the display has closed the connection (it ended, or cut the
  // program off), writes the one line that says so and ends the process
  // with failureStatus (ending.h); otherwise does nothing.
  virtual void endIfConnectionLost() = 0;
  // The descriptor that a wait of the backend's own (the error box's) must
  // watch for the display closing it (POLLRDHUP: nothing is read), then
  // asking endIfConnectionLost; -1 where nothing needs watching there (no
  // connection yet, or one watched meanwhile by the window system itself).
  virtual int connectionToWatch() const = 0;
  // In a process forked from the program while its error box is up (SDL 2
  // draws its own box from one): a lost connection ends that process with
  // no line, as the program says it once, on its own connection.
  // Async-signal-safe, for the fork handler.
  virtual void leaveLossToProgram() = 0;
  // Whether SDL draws a box of its own there when zenity cannot (on Wayland
  // SDL's box is zenity's again).
  virtual bool sdlDrawsBoxes() const = 0;

  // Around the calls that may fail on a window destroyed meanwhile
  //
  // Collects, from now on, the window system's errors of the requests made
  // instead of letting them end the process. False, doing nothing, where a
  // trap is set already or the window system has no such errors.
  virtual bool trapErrors() = 0;
  // Ends the trap that trapErrors set: whether an error was caught.
  virtual bool endErrorTrap() = 0;
  // Around the OpenGL library's start-up: a crash there on a lost connection
  // is reported and ended as the lost connection it is. False, doing
  // nothing, where the guard is set already or not needed.
  virtual bool guardDriverStartUp() = 0;
  virtual void endDriverStartUpGuard() = 0;

 protected:
  ~WindowSystem() = default;
};

// The window systems that fill the interface (each in its own file).
WindowSystem& x11WindowSystem();
WindowSystem& waylandWindowSystem();

// The window systems that SDL may run on, in the order in which the backend
// tries them.
struct WindowSystemList {
  WindowSystem* const* first;
  std::size_t count;

  WindowSystem* const* begin() const { return first; }
  WindowSystem* const* end() const { return first + count; }
};
WindowSystemList windowSystems();

// The window system that SDL's video runs on, once chosen; until then, and
// where SDL runs on none of the list, the one that does nothing.
WindowSystem& windowSystem();
// Chooses, after SDL's video has started, the one it runs on; after
// SDL_Quit, none.
void chooseWindowSystem();

// Where the display connection is lost, writes the one line that says so
// and ends the process with failureStatus; otherwise does nothing. Before a
// window system is chosen, every one of the list is asked (each finds
// nothing where it has no connection): SDL's video may be starting on any.
void endIfConnectionLost();

// For its lifetime, collects the window system's errors of the requests
// made meanwhile (trapErrors). Where a trap is already set, it does nothing
// and catches nothing.
class ErrorTrap {
 public:
  ErrorTrap() : active(windowSystem().trapErrors()) {}
  ~ErrorTrap() { caught(); }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Waits until every request made so far is answered and ends the trap:
  // whether one of them was an error.
  bool caught() {
    const bool any = active && windowSystem().endErrorTrap();
    active = false;
    return any;
  }

 private:
  bool active;  // this trap is the one set, and has not ended
};

// For its lifetime, around the OpenGL library's start-up: guardDriverStartUp.
class DriverStartUpGuard {
 public:
  DriverStartUpGuard() : active(windowSystem().guardDriverStartUp()) {}
  ~DriverStartUpGuard() {
    if (active) {
      windowSystem().endDriverStartUpGuard();
    }
  }
  DriverStartUpGuard(const DriverStartUpGuard&) = delete;
  DriverStartUpGuard& operator=(const DriverStartUpGuard&) = delete;

 private:
  bool active;  // this guard set it
};

}  // namespace sdlbackend
