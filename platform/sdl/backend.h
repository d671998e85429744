// Internal to the SDL backend: the records behind the handles of win32.h, the
// backend's one state record, and the helpers its files share. Only the
// files of platform/sdl include it.
//
// The program makes one window class, one window, one rendering context and
// one event, so the state record holds one record of each kind, and every
// handle the backend gives out points to one of them. A second object of a
// kind is refused with a line on stderr. A record is never reused: a
// handle outlives its object as a destroyed record, so a late call on it (a
// context deleted after its window was destroyed, a swap after the close)
// fails cleanly.
#pragma once

// The backend supplies its own main (main.cpp); SDL must not rename it.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/dinput.h"
#include "platform/dinput_rule.h"
#include "platform/sdl/message_queue.h"
#include "platform/sdl/mouse_buffer.h"
#include "platform/win32.h"

namespace sdlbackend {

// Win32 limits a class name to 256 characters.
constexpr std::size_t classNameCapacity = 257;
// A title of 255 Windows-1252 characters, each up to 3 UTF-8 bytes.
constexpr std::size_t titleCapacity = 3 * 255 + 1;

struct WindowClass {
  bool registered;               // RegisterClassA has registered it
  char name[classNameCapacity];  // as registered
  WNDPROC procedure;             // receives every message of the class's window
};

}  // namespace sdlbackend

// The record behind a HANDLE: an event of CreateEventA, or the process
// handle of GetModuleHandleA. Only its address matters: nothing waits on an
// event, so none has a state.
struct PlatformObject {};

struct PlatformDeviceContext {
  PlatformWindow* window;  // the window it draws into, for WindowFromDC
};

struct PlatformWindow {
  bool created;                                // CreateWindowExA has made it
  bool destroyed;                              // WM_DESTROY sent: the handle takes no more calls
  const sdlbackend::WindowClass* windowClass;  // the class it was made with
  SDL_Window* sdlWindow;                       // null once the window is destroyed
  std::uint32_t sdlWindowId;                   // SDL's id of sdlWindow, to route its events
  unsigned long xWindow;                       // the X window of sdlWindow on X11, else 0; kept
                                               // once destroyed, for late errors naming it
  PlatformDeviceContext dc;                    // the window's one device context
  int x, y;                                    // outer position asked at creation
  int outerWidth, outerHeight;                 // outer size asked at creation
  int clientWidth, clientHeight;               // the client size last asked of SDL
  int pixelFormat;                             // 1-based format index; 0 until SetPixelFormat
  bool shown;                                  // ShowWindow made it visible
  std::int64_t swapPeriodNs;                   // frame period; 0 until the next swap measures it
  std::int64_t swapDeadline;                   // the last presented frame's deadline
  char title[sdlbackend::titleCapacity];       // UTF-8, kept to re-create the SDL window
};

struct PlatformRenderingContext {
  bool created;             // wglCreateContext has made it
  bool deleted;             // wglDeleteContext, or the exit-time teardown, has deleted it
  SDL_GLContext glContext;  // SDL's context while it exists
};

namespace sdlbackend {

struct InputDevice {
  ULONG references;                     // 0 while the device does not exist
  const DIDATAFORMAT* format;           // the standard format of the device; null until set
  dinputrule::Acquisition acquisition;  // lost when the window system takes it (dinput.cpp)
};

// The DirectInput stand-in: the one DirectInput object and its two devices.
struct InputState {
  ULONG references;  // the DirectInput object's; 0 while it does not exist
  InputDevice keyboard;
  InputDevice mouse;
  MouseBuffer mouseItems;  // the mouse's buffer, of the size DIPROP_BUFFERSIZE set
  DWORD nextSequence;      // the sequence number of the next buffered SDL event
  // SDL's id of the backend's window that has the keyboard focus, 0 for
  // none; followed whether or not the devices exist.
  std::uint32_t focusWindowId;
};

// All of the backend's state, in one record (backend.cpp defines it).
struct State {
  PlatformObject process;
  WindowClass windowClass;
  PlatformWindow window;
  PlatformRenderingContext renderingContext;
  MessageQueue messages;
  PlatformObject event;  // the mouse's notification event, once eventCreated
  bool eventCreated;
  InputState input;
  int cursorDisplayCount;  // ShowCursor's count; the pointer is hidden while it is < 0
  bool videoReady;         // SDL's video subsystem is up
  bool glLibraryLoaded;    // the backend holds a reference on SDL's OpenGL library
  // The program's process id while MessageBoxA shows a box, 0 otherwise:
  // the processes forked meanwhile end with the program (message_box.cpp).
  pid_t messageBoxProgram;
};

extern State state;

// Writes "veltrix: <message>\n" on stderr in one write: the one line by which
// the backend says why a call failed. Where the compositor has closed the
// connection, the line says that instead, and the process ends with 1.
void reportFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Brings SDL's video subsystem up on first use (and registers the exit-time
// teardown). False, with SDL's error set, when there is no display.
bool ensureVideo();

// Takes the backend's own reference on SDL's OpenGL library, once: it keeps
// the driver loaded while a context outlives its window. False, with SDL's
// error set, when the display has no OpenGL.
bool ensureGlLibrary();

// The live window behind a handle, or null for a handle the backend did not
// give out and for a window whose destruction has begun.
PlatformWindow* liveWindow(HWND window);
PlatformWindow* liveWindowOfDc(HDC dc);

// The live window that SDL knows by `sdlWindowId`, or null.
PlatformWindow* windowOfSdlId(std::uint32_t sdlWindowId);

// Replaces the window's SDL window by a new one with `flags` added (the
// title, position, client size and visibility stay). False, with SDL's
// error set and the old window kept, when SDL cannot make it.
bool recreateSdlWindow(PlatformWindow& window, std::uint32_t flags);

// Sizes the client area so that the outer size stays the one asked at
// creation, once the window system reports the decorations.
void fitOuterSize(PlatformWindow& window);

// Sends WM_DESTROY to the window procedure, then destroys the SDL window.
// Does nothing when the destruction has already begun.
void destroyWindow(PlatformWindow& window);

// Ends the program with status 0, as the close of a window does, when
// another client has destroyed `window` before it was shown: WM_DESTROY
// first, then the exit-time teardown. Nothing of the program needs saving.
[[noreturn]] void endAfterOutsideDestroy(PlatformWindow& window);

// Shows or hides the pointer as ShowCursor's count says, once SDL is up.
void applyCursorVisibility();

// Gives the window's current SDL window the application's icon
// (window_icon.cpp).
void giveWindowIcon(PlatformWindow& window);

// Hands an SDL event to the part of the backend that owns it (messages.cpp).
void routeEvent(const SDL_Event& event);

// The X11 connection under SDL (x11_display.cpp). Each does nothing, or
// finds nothing, when SDL runs on another window system.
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
// Collects the X errors of the requests made between the two calls instead
// of letting Xlib end the process. trappedXError waits for the server to
// answer them all; true, with `why` filled, when one was an error.
void trapXErrors();
bool trappedXError(char* why, std::size_t size);
// Around the OpenGL library's start-up: a crash there on a connection that
// xcb has seen fail is reported and ended as the lost connection it is.
void watchDriverStartUp();
void endDriverStartUp();
// Whether the X window of `window` no longer exists (destroyed by another
// client, its DestroyNotify not read yet); asked with the errors trapped.
// False where SDL runs on another window system.
bool xWindowVanished(const PlatformWindow& window);

// The Wayland connection under SDL (wayland_display.cpp).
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
// connection. Stopping twice, or without a start, does nothing.
void watchWaylandConnection();
void stopWatchingWaylandConnection();
// Where the compositor has closed the connection, writes one line on stderr
// and ends the process with 1; otherwise does nothing. For the failures that
// a lost connection causes.
void endIfWaylandConnectionLost();
// Called when SDL posts SDL_QUIT: where the compositor's connection is the
// reason, writes one line on stderr and ends the process with 1; otherwise
// does nothing.
void checkWaylandConnection();

// Gives the DirectInput stand-in the events it follows: focus changes and
// mouse events; it ignores every other (dinput.cpp).
void feedInput(const SDL_Event& event);

}  // namespace sdlbackend
