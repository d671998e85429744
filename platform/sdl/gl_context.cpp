// Pixel formats, WGL rendering contexts over SDL's GL contexts, and the paced
// buffer swap.
//
// [X] ChoosePixelFormat: RGBA formats for OpenGL in a window; the deepest
//     depth buffer the driver has, from the one asked for down to 16 bits;
//     a probe window destroyed from outside meanwhile is no error
// [X] SetPixelFormat: once per window (the SDL window is made again, with
//     the chosen GL visual; the window's handle does not change)
// [X] wglCreateContext: compatibility profile, so OpenGL 1.1 immediate mode
//     and GLU work; vsync asked for; the current context left as it was; a
//     window destroyed from outside before or while its context is made ends
//     the program with 0, as a closed window does
// [X] wglMakeCurrent, and (NULL, NULL) for no current context
// [X] wglDeleteContext, also once the context's window has been destroyed
// [ ] a second context: refused, with a line on stderr
// [X] SwapBuffers, paced to the display's refresh rate when the swap does
//     not wait for it
// [ ] DescribePixelFormat, overlay layers, shared display lists, other threads
#include <cstdint>

#include "platform/sdl/backend.h"
#include "platform/sdl/ending.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/pixel_formats.h"
#include "platform/sdl/window_system.h"

using sdlbackend::state;

namespace {

struct GlAttribute {
  SDL_GLattr attribute;
  int value;
};

// Sets SDL's GL attributes, which the next GL window and context take, to
// `format`.
void setGlAttributes(const sdlbackend::PixelFormat& format) {
  const GlAttribute attributes[] = {
      {SDL_GL_RED_SIZE, 8},
      {SDL_GL_GREEN_SIZE, 8},
      {SDL_GL_BLUE_SIZE, 8},
      {SDL_GL_DEPTH_SIZE, format.depthBits},
      {SDL_GL_DOUBLEBUFFER, format.doubleBuffer ? 1 : 0},
      {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY},
  };
  SDL_GL_ResetAttributes();
  for (const GlAttribute& entry : attributes) {
    SDL_GL_SetAttribute(entry.attribute, entry.value);
  }
}

// Whether the driver has a visual for `format`: on X11 an OpenGL window can
// only be made when a GLX visual matches its attributes. Another client may
// destroy the probe meanwhile; the X errors that follow only concern the
// probe, so they are collected and dropped.
bool driverHas(const sdlbackend::PixelFormat& format) {
  setGlAttributes(format);
  const sdlbackend::ErrorTrap errors;
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (probe == nullptr) {
    return false;
  }
  SDL_DestroyWindow(probe);
  return true;
}

PlatformWindow* windowWithPixelFormat(HDC dc) {
  PlatformWindow* window = sdlbackend::liveWindowOfDc(dc);
  return window != nullptr && window->pixelFormat != 0 ? window : nullptr;
}

PlatformRenderingContext* liveContext(HGLRC context) {
  const bool live = context == &state.renderingContext && context->created && !context->deleted;
  return live ? context : nullptr;
}

}  // namespace

int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
  if (sdlbackend::liveWindowOfDc(dc) == nullptr || request == nullptr) {
    return 0;
  }
  if (!sdlbackend::isSupportedRequest(*request)) {
    sdlbackend::reportFailureOrEnd(
        "no pixel format: only RGBA formats for OpenGL drawing in a window are offered");
    return 0;
  }
  if (!sdlbackend::ensureGlLibrary()) {
    sdlbackend::reportFailureOrEnd("no OpenGL on this display: %s", SDL_GetError());
    return 0;
  }
  for (int index = sdlbackend::nextPixelFormatCandidate(*request, 0); index != 0;
       index = sdlbackend::nextPixelFormatCandidate(*request, index)) {
    if (driverHas(*sdlbackend::pixelFormatAt(index))) {
      return index;
    }
  }
  sdlbackend::reportFailureOrEnd(
      "no OpenGL pixel format with 8-bit RGB and a depth buffer on this display: %s",
      SDL_GetError());
  return 0;
}

BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
  PlatformWindow* window = sdlbackend::liveWindowOfDc(dc);
  const sdlbackend::PixelFormat* pixelFormat = sdlbackend::pixelFormatAt(format);
  // As on Win32, a window's pixel format is set once.
  if (window == nullptr || pixelFormat == nullptr || window->pixelFormat != 0) {
    return FALSE;
  }
  if (!sdlbackend::ensureGlLibrary()) {
    sdlbackend::reportFailureOrEnd("no OpenGL on this display: %s", SDL_GetError());
    return FALSE;
  }
  setGlAttributes(*pixelFormat);
  if (!sdlbackend::remakeForOpenGl(*window)) {
    sdlbackend::reportFailureOrEnd("cannot give the window its OpenGL pixel format: %s",
                                   SDL_GetError());
    return FALSE;
  }
  window->pixelFormat = format;
  return TRUE;
}

HGLRC WINAPI wglCreateContext(HDC dc) {
  // Win32 refuses a device context that has no pixel format yet.
  PlatformWindow* window = windowWithPixelFormat(dc);
  if (window == nullptr) {
    return nullptr;
  }
  if (state.renderingContext.created) {
    sdlbackend::reportFailureOrEnd("cannot create a second OpenGL context: the program has one");
    return nullptr;
  }
  // SDL reads the window's visual from the server to make the context, and
  // of a window destroyed from outside it would read a null visual and
  // crash. No context is wanted then: the program ends here, with 0, as its
  // user asked, and the call never returns.
  sdlbackend::endIfDestroyedOutside(*window);
  // A ChoosePixelFormat after SetPixelFormat would have left its probes' attributes.
  setGlAttributes(*sdlbackend::pixelFormatAt(window->pixelFormat));
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  SDL_GLContext glContext = SDL_GL_CreateContext(window->sdlWindow);
  if (glContext == nullptr) {
    // Destroyed while SDL made the context current on it: the same end.
    sdlbackend::endIfDestroyedOutside(*window);
    sdlbackend::reportFailureOrEnd("cannot create an OpenGL context: %s", SDL_GetError());
    SDL_GL_MakeCurrent(previousWindow, previousContext);
    return nullptr;
  }
  // Vsync where the driver has it; where it does not, SwapBuffers paces.
  SDL_GL_SetSwapInterval(1);
  // SDL makes the new context current; WGL leaves the current one alone.
  SDL_GL_MakeCurrent(previousWindow, previousContext);

  PlatformRenderingContext& context = state.renderingContext;
  context.created = true;
  context.glContext = glContext;
  return &context;
}

BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC context) {
  if (context == nullptr) {
    if (!state.videoReady || SDL_GL_GetCurrentContext() == nullptr) {
      return TRUE;
    }
    return SDL_GL_MakeCurrent(nullptr, nullptr) == 0 ? TRUE : FALSE;
  }
  PlatformRenderingContext* live = liveContext(context);
  PlatformWindow* window = windowWithPixelFormat(dc);
  if (live == nullptr || window == nullptr) {
    return FALSE;
  }
  if (SDL_GL_MakeCurrent(window->sdlWindow, live->glContext) != 0) {
    sdlbackend::reportFailureOrEnd("cannot make the OpenGL context current: %s", SDL_GetError());
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC context) {
  PlatformRenderingContext* live = liveContext(context);
  if (live == nullptr) {
    return FALSE;
  }
  // SDL releases it first if it is current. The backend's reference on the
  // GL library keeps the driver loaded even when the window is gone.
  SDL_GL_DeleteContext(live->glContext);
  live->glContext = nullptr;
  live->deleted = true;
  return TRUE;
}

BOOL WINAPI SwapBuffers(HDC dc) {
  PlatformWindow* window = windowWithPixelFormat(dc);
  if (window == nullptr) {
    return FALSE;
  }
  SDL_GL_SwapWindow(window->sdlWindow);
  sdlbackend::paceFrame(window->sdlWindow, window->swapPeriodNs, window->swapDeadline);
  return TRUE;
}
