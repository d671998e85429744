// The backend's state record, its one failure report, and the lifetime of
// SDL underneath: brought up by the first window, torn down at exit.
//
// [X] one line per failure on stderr, written whole in one write
// [X] a failure that a lost display connection causes: the line says the
//     loss, and the process ends with 1
// [X] SDL's own log lines about a lost connection: the program's one line
//     instead; SDL's other lines go on to SDL's own output
// [X] stdin, stdout or stderr closed at the start: opened on /dev/null
//     before any library runs (main.cpp)
// [ ] a stderr that does not drain (a full pipe whose reader has stalled):
//     the line blocks the program until the reader reads again, and the
//     program then ends as it would have. That is ordinary blocking output,
//     kept so: a line dropped there would be lost where a reader is only
//     slow
#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/backend.h"
#include "platform/sdl/window_system.h"

namespace sdlbackend {

State state{};

namespace {

// Runs at process exit, on every path that exits through the runtime (a
// return from main, or the program's exit(-1) after a failed context).
void tearDown() {
  PlatformRenderingContext& context = state.renderingContext;
  if (context.created && !context.deleted) {
    SDL_GL_DeleteContext(context.glContext);
    context.glContext = nullptr;
    context.deleted = true;
  }
  if (state.glLibraryLoaded) {
    SDL_GL_UnloadLibrary();
    state.glLibraryLoaded = false;
  }
  stopWatchingWaylandConnection();
  SDL_Quit();
  state.videoReady = false;
}

// The window systems a window may open on, in order of preference, each with
// the environment variable that names its display.
struct WindowSystem {
  const char* sdlDriver;
  const char* displayVariable;
};
constexpr WindowSystem windowSystems[] = {
    {"x11", "DISPLAY"},
    {"wayland", "WAYLAND_DISPLAY"},
};

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Starts SDL's video on `system`; false, with why not in `why`, where it
// cannot. Wayland's connection is watched from here on (wayland_display.cpp):
// SDL's own handling of a compositor lost spins or crashes.
bool startVideoOn(const WindowSystem& system, char* why, std::size_t size) {
  const bool wayland = std::strcmp(system.sdlDriver, "wayland") == 0;
  // Said before SDL tries: libwayland would write a line of its own.
  if (wayland && waylandSocketMissing(why, size)) {
    return false;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, system.sdlDriver);
  if (wayland) {
    watchWaylandConnection();
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    return true;
  }
  stopWatchingWaylandConnection();
  if (wayland) {
    explainWaylandFailure(why, size, SDL_GetError());
  } else {
    std::snprintf(why, size, "%s", SDL_GetError());
  }
  return false;
}

// Starts SDL's video on a window system that has a display. Left to itself,
// SDL falls back to its invisible "offscreen" driver when there is none, and
// the program would run unseen instead of failing. A driver named in
// SDL_VIDEODRIVER is still used as asked (offscreen for a headless run, say).
// Where every display fails, the error names each one and why.
bool initVideo() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (isSet("SDL_VIDEODRIVER")) {
    if (std::strstr(asked, "wayland") != nullptr) {
      watchWaylandConnection();
    }
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!started || !onWayland()) {
      stopWatchingWaylandConnection();
    }
    return started;
  }
  char failures[512] = "";
  std::size_t used = 0;
  for (const WindowSystem& system : windowSystems) {
    if (!isSet(system.displayVariable)) {
      continue;
    }
    char why[256] = "";
    if (startVideoOn(system, why, sizeof why)) {
      return true;
    }
    const int length = std::snprintf(
        failures + used, sizeof failures - used, "%s%s=%s cannot be reached (%s)",
        used == 0 ? "" : "; ", system.displayVariable, std::getenv(system.displayVariable), why);
    used = std::min(used + static_cast<std::size_t>(std::max(length, 0)), sizeof failures - 1);
  }
  if (used == 0) {
    SDL_SetError("no display: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set");
  } else {
    SDL_SetError("%s", failures);
  }
  return false;
}

// Where the display connection is lost, writes the one line that says so
// and ends the process with 1; otherwise does nothing.
void endIfConnectionLost() {
  endIfXConnectionLost();
  endIfWaylandConnectionLost();
  checkWaylandConnection();
}

// SDL's log output as SDL had it, which every line of SDL's goes on to.
SDL_LogOutputFunction sdlLogOutput = nullptr;
void* sdlLogData = nullptr;

// SDL's own log lines. SDL 3 says in its own words that the Wayland
// connection is lost ("Wayland display connection closed by server"), even
// just after the watcher has written the program's line: the program's one
// line says it instead, whichever thread comes first, and SDL's is never
// written.
void logSdlMessage(void*, int category, SDL_LogPriority priority, const char* message) {
  endIfConnectionLost();
  sdlLogOutput(sdlLogData, category, priority, message);
}

void watchSdlLog() {
  if (sdlLogOutput != nullptr) {
    return;
  }
  SDL_LogGetOutputFunction(&sdlLogOutput, &sdlLogData);
  if (sdlLogOutput != nullptr) {
    SDL_LogSetOutputFunction(logSdlMessage, nullptr);
  }
}

}  // namespace

void reportFailure(const char* format, ...) {
  // A call that fails once the display has closed the connection fails
  // because of that: the loss is what the line says, and the process ends.
  endIfConnectionLost();
  char line[512] = "veltrix: ";
  const std::size_t prefixLength = std::strlen(line);
  // Room is kept for the newline after the longest message that fits.
  const std::size_t room = sizeof line - prefixLength - 1;
  std::va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(line + prefixLength, room, format, arguments);
  va_end(arguments);
  const std::size_t end =
      prefixLength + (length < 0 ? 0 : std::min(static_cast<std::size_t>(length), room - 1));
  line[end] = '\n';
  line[end + 1] = '\0';
  std::fputs(line, stderr);
}

bool ensureVideo() {
  if (state.videoReady) {
    return true;
  }
  // Ctrl-C and SIGTERM keep their default action, ending the process; SDL
  // would turn them into an SDL_QUIT that the program never asks for.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A Win32 window does not hold the screen saver off; neither does this one.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A write to a connection that the X server or the Wayland compositor has
  // just closed raises SIGPIPE, whose default action ends the process
  // silently, before the backend can say that the connection was lost.
  // Ignored, the write fails with EPIPE, and the loss is reported (Xlib's
  // handler on X11, the watch on Wayland). The error box's zenity puts the
  // default back before it runs.
  std::signal(SIGPIPE, SIG_IGN);
  watchXConnection();
  watchSdlLog();
  if (!initVideo()) {
    return false;
  }
  state.videoReady = true;
  std::atexit(tearDown);
  applyCursorVisibility();
  return true;
}

bool ensureGlLibrary() {
  if (!state.glLibraryLoaded) {
    // To list the driver's extensions SDL makes a context of its own, which
    // a driver that refuses contexts (indirect GLX on a server without it,
    // the fallback when the direct driver cannot load) answers with an X
    // error. It is not this call's failure: the program's own context meets
    // the refusal again in wglCreateContext, which reports it.
    // Killed meanwhile, the connection makes Mesa crash instead of failing.
    const XErrorTrap errors;
    const DriverStartUpWatch crashes;
    state.glLibraryLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
  }
  return state.glLibraryLoaded;
}

}  // namespace sdlbackend
