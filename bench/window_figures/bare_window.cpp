// veltrix_bare_window: the least a program can do in the window veltrix
// opens, as the baseline of measure.sh.
//
// An 800x600 OpenGL window (compatibility profile, double buffer, the
// deepest depth buffer from 32 bits down to 24), made and shown at (0, 0) as
// veltrix's is. Each frame drains SDL's events, clears colour and depth and
// swaps, paced as the real backend's SwapBuffers paces: vsync asked for, and
// where the swap returns before the display's period is out (no vsync, as
// under Xvfb) the rest of the period is slept out with clock_nanosleep on
// CLOCK_MONOTONIC, on a deadline that advances one period per frame (60 Hz
// when the display reports no rate). The pacing is the backend's own
// (platform/sdl/frame_pacer.cpp around platform/pacing_rule.cpp, linked into
// this program).
//
// Ends with status 0 on the window's close request (WM_DELETE_WINDOW), or 1
// after one line on stderr when the window or its context cannot be made.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdint>
#include <cstdio>

#include "platform/pacing_rule.h"
#include "platform/sdl/frame_pacer.h"

namespace {

constexpr const char* kTitle = "veltrix_bare_window";
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kDepthBitsToTry[] = {32, 24};

int fail(const char* what) {
  std::fprintf(stderr, "veltrix_bare_window: %s: %s\n", what, SDL_GetError());
  return 1;
}

void setGlAttributes(int depthBits) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

SDL_Window* openWindow() {
  for (const int depthBits : kDepthBitsToTry) {
    setGlAttributes(depthBits);
    SDL_Window* window =
        SDL_CreateWindow(kTitle, 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (window != nullptr) {
      return window;
    }
  }
  return nullptr;
}

struct Pacing {
  std::int64_t periodNs = 0;  // 0: to be asked of the display
  std::int64_t deadline = framepacing::noDeadline;
};

// Drains the event queue; false once the window has been asked to close.
bool handleEvents(Pacing& pacing) {
  bool open = true;
  SDL_Event event{};
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) {
      open = false;
    } else if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          open = false;
          break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          // As in the backend: the refresh rate may have changed with the display.
          pacing.periodNs = 0;
          break;
        default:
          break;
      }
    }
  }
  return open;
}

}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    return fail("cannot start SDL's video");
  }
  SDL_Window* window = openWindow();
  if (window == nullptr) {
    const int status = fail("cannot open an OpenGL window");
    SDL_Quit();
    return status;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    const int status = fail("cannot create an OpenGL context");
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
  }
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(1);

  Pacing pacing;
  while (handleEvents(pacing)) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    sdlbackend::paceFrame(window, pacing.periodNs, pacing.deadline);
  }

  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
