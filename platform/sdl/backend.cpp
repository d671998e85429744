// The backend's state record, and the lifetime of SDL underneath: brought up
// by the first window on the window system that has a display, torn down at
// exit. Its lines and its ends of the process are ending.cpp's.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/backend.h"
#include "platform/sdl/ending.h"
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
  windowSystem().stopWatching();
  SDL_Quit();
  chooseWindowSystem();
  state.videoReady = false;
}

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Starts SDL's video on `system`, watching its connection from before the
// start; false, with why not in `why`, where it cannot.
bool startVideoOn(WindowSystem& system, char* why, std::size_t size) {
  if (system.displayMissing(why, size)) {
    return false;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, system.sdlDriver);
  system.startWatching();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    return true;
  }
  system.stopWatching();
  system.explainFailedStart(why, size, SDL_GetError());
  return false;
}

// Starts SDL's video on the driver or drivers that SDL_VIDEODRIVER names,
// watching the connection of each window system named there from before
// the start, and of the one chosen alone after it.
bool startAskedVideo(const char* asked) {
  for (WindowSystem* system : windowSystems()) {
    if (std::strstr(asked, system->sdlDriver) != nullptr) {
      system->startWatching();
    }
  }
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (started) {
    chooseWindowSystem();
  }
  for (WindowSystem* system : windowSystems()) {
    if (!started || system != &windowSystem()) {
      system->stopWatching();
    }
  }
  return started;
}

// The variables that name the displays, as in "neither DISPLAY (X11) nor
// WAYLAND_DISPLAY (Wayland)".
const char* noDisplayVariables() {
  static char listed[256] = "";
  const WindowSystemList systems = windowSystems();
  std::size_t used = 0;
  for (std::size_t i = 0; i < systems.count; ++i) {
    const char* between = i + 1 == systems.count ? " nor " : ", ";
    const char* before = i == 0 ? (systems.count > 1 ? "neither " : "") : between;
    const int length = std::snprintf(listed + used, sizeof listed - used, "%s%s (%s)", before,
                                     systems.first[i]->displayVariable, systems.first[i]->name);
    used = std::min(used + static_cast<std::size_t>(std::max(length, 0)), sizeof listed - 1);
  }
  return listed;
}

// Starts SDL's video on a window system that has a display, and chooses it.
// Left to itself, SDL falls back to its invisible "offscreen" driver when
// there is none, and the program would run unseen instead of failing. A
// driver named in SDL_VIDEODRIVER is still used as asked (offscreen for a
// headless run, say). Where every display fails, the error names each one
// and why.
bool initVideo() {
  if (isSet("SDL_VIDEODRIVER")) {
    return startAskedVideo(std::getenv("SDL_VIDEODRIVER"));
  }
  char failures[512] = "";
  std::size_t used = 0;
  for (WindowSystem* system : windowSystems()) {
    if (!isSet(system->displayVariable)) {
      continue;
    }
    char why[256] = "";
    if (startVideoOn(*system, why, sizeof why)) {
      chooseWindowSystem();
      return true;
    }
    const int length = std::snprintf(
        failures + used, sizeof failures - used, "%s%s=%s cannot be reached (%s)",
        used == 0 ? "" : "; ", system->displayVariable, std::getenv(system->displayVariable), why);
    used = std::min(used + static_cast<std::size_t>(std::max(length, 0)), sizeof failures - 1);
  }
  if (used == 0) {
    SDL_SetError("no display: %s is set", noDisplayVariables());
  } else {
    SDL_SetError("%s", failures);
  }
  return false;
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
    const ErrorTrap errors;
    const DriverStartUpGuard crashes;
    state.glLibraryLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
  }
  return state.glLibraryLoaded;
}

}  // namespace sdlbackend
