// The message loop: SDL's events pumped into the thread's message queue, and
// the window procedure that receives the messages.
//
// [X] PeekMessageA with PM_REMOVE, of every window (a null window)
// [X] the window manager's close request posted as WM_CLOSE
// [X] WM_QUIT once the queue is otherwise empty, with PostQuitMessage's code
// [X] DispatchMessageA to the procedure of the message's window
// [X] DefWindowProcA: WM_CLOSE destroys the window (WM_DESTROY is sent)
// [X] a window destroyed by someone else (another X client) gets WM_DESTROY
// [X] a lost connection that SDL reports as SDL_QUIT (Wayland's) ends the
//     process (window_system.h)
// [X] while the window the program showed is hidden or minimized by the
//     window system, PeekMessageA waits for the window system's next event
//     instead of returning an empty queue, so that no frame is drawn unseen
// [X] focus changes and mouse events handed on to the DirectInput stand-in
// [ ] PeekMessageA without PM_REMOVE, or for one window: a failure line, and
//     no message
// [ ] message filters of PeekMessageA: ignored, every message matches
// [ ] character messages (TranslateMessage), painting, sizing, activation
// [ ] keyboard and mouse messages: the program reads them through DirectInput
#include <cstdint>

#include "platform/sdl/backend.h"
#include "platform/sdl/ending.h"
#include "platform/sdl/window_system.h"

using sdlbackend::state;

namespace sdlbackend {

namespace {

void postToWindow(PlatformWindow& window, UINT message, std::uint32_t time) {
  MSG posted{};
  posted.hwnd = &window;
  posted.message = message;
  posted.time = time;
  if (!state.messages.post(posted)) {
    reportFailureOrEnd("the message queue is full: message 0x%04x dropped", message);
  }
}

void routeWindowEvent(const SDL_WindowEvent& event) {
  PlatformWindow* window = windowOfSdlId(event.windowID);
  if (window == nullptr) {
    // A pixel-format probe, or an SDL window replaced or destroyed since.
    return;
  }
  switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
      // A window manager reports its decorations some time after the map.
      fitOuterSize(*window);
      break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      fitOuterSize(*window);
      // The display, and with it the refresh rate, may have changed.
      window->swapPeriodNs = 0;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      // The window manager's close request (X11's WM_DELETE_WINDOW).
      postToWindow(*window, WM_CLOSE, event.timestamp);
      break;
    default:
      // Focus changes go to the DirectInput stand-in; no other event posts
      // a message.
      break;
  }
}

// Hands an SDL event to the part of the backend that owns it.
void routeEvent(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT) {
    routeWindowEvent(event.window);
  }
  if (PlatformWindow* gone = windowSystem().windowDestroyedOutside(event)) {
    destroyWindow(*gone);
  }
  // SDL_QUIT repeats the close request of the last window, which has already
  // come as its window event, except where it is SDL's one report of a lost
  // connection (on Wayland). The stand-in follows the focus and buffers the
  // mouse; keys it reads from SDL's own state.
  if (event.type == SDL_QUIT) {
    windowSystem().endIfConnectionLost();
  }
  feedInput(event);
}

void pumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    routeEvent(event);
  }
}

// Whether the program has shown its window and the window system shows it no
// more: unmapped or minimized.
bool shownWindowConcealed() {
  const PlatformWindow& window = state.window;
  if (window.sdlWindow == nullptr || !window.shown) {
    return false;
  }
  return (SDL_GetWindowFlags(window.sdlWindow) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

}  // namespace

}  // namespace sdlbackend

BOOL WINAPI PeekMessageA(MSG* message, HWND window, UINT, UINT, UINT remove) {
  if (message == nullptr || window != nullptr || remove != PM_REMOVE) {
    sdlbackend::reportFailureOrEnd("PeekMessageA: only PM_REMOVE of every window is offered");
    return FALSE;
  }
  if (state.videoReady) {
    sdlbackend::pumpEvents();
    // A program that draws whenever the queue is empty would draw pictures
    // that nobody sees: while its window is concealed, the queue is empty
    // only once it is shown again, and the next frame comes at once.
    SDL_Event event;
    while (state.messages.isEmpty() && sdlbackend::shownWindowConcealed() &&
           SDL_WaitEvent(&event) != 0) {
      sdlbackend::routeEvent(event);
      sdlbackend::pumpEvents();
    }
  }
  return state.messages.retrieve(message) ? TRUE : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG*) {
  // No character messages: the program reads keys through DirectInput.
  return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
  if (message == nullptr) {
    return 0;
  }
  // WM_QUIT has no window; a message may also outlive its window (a second
  // close request queued behind the first).
  PlatformWindow* window = sdlbackend::liveWindow(message->hwnd);
  if (window == nullptr) {
    return 0;
  }
  return window->windowClass->procedure(message->hwnd, message->message, message->wParam,
                                        message->lParam);
}

LRESULT WINAPI DefWindowProcA(HWND handle, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) {
    PlatformWindow* window = sdlbackend::liveWindow(handle);
    if (window != nullptr) {
      sdlbackend::destroyWindow(*window);
    }
  }
  return 0;
}

void WINAPI PostQuitMessage(int exitCode) {
  state.messages.postQuit(exitCode);
}
