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
//
// The window system under SDL is reached through the one interface of
// window_system.h; the backend's lines on stderr, and its ends of the
// process, are ending.h's. The program replaces five Xlib functions for the
// whole process, SDL's and the OpenGL driver's calls included: XGetGeometry,
// XCreateGC, XGetWindowAttributes, XIfEvent and XVisualIDFromVisual, defined
// in xlib_replacements.cpp (which says why) and exported from the program by
// the list in platform/sdl/CMakeLists.txt, so that they come before Xlib's
// in the search order. Each calls Xlib's own, found with dlsym(RTLD_NEXT).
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

// Replaces the window's SDL window by an OpenGL one, which takes the GL
// attributes set now (the title, position, client size and visibility
// stay). False, with SDL's error set and the old window kept, when SDL
// cannot make it.
bool remakeForOpenGl(PlatformWindow& window);

// Sizes the client area so that the outer size stays the one asked at
// creation, once the window system reports the decorations.
void fitOuterSize(PlatformWindow& window);

// Sends WM_DESTROY to the window procedure, then destroys the SDL window.
// Does nothing when the destruction has already begun.
void destroyWindow(PlatformWindow& window);

// Ends the program with closedStatus (ending.h), as the close of a window
// does, when another client has destroyed `window` before it could be shown
// or given its context: WM_DESTROY first, then the exit-time teardown.
// Nothing of the program needs saving.
[[noreturn]] void endAfterOutsideDestroy(PlatformWindow& window);
// The same, where the window system finds `window` gone; otherwise does
// nothing.
void endIfDestroyedOutside(PlatformWindow& window);

// Shows or hides the pointer as ShowCursor's count says, once SDL is up.
void applyCursorVisibility();

// Gives the window's current SDL window the application's icon
// (window_icon.cpp).
void giveWindowIcon(PlatformWindow& window);

// Gives the DirectInput stand-in the events it follows: focus changes and
// mouse events; it ignores every other (dinput.cpp).
void feedInput(const SDL_Event& event);

}  // namespace sdlbackend
