// The Wayland connection under SDL, where SDL's own handling would leave the
// program running on a dead connection.
//
// [X] the connection lost (the compositor ended or cut the client off): one
//     line on stderr and the process ends at once, touching nothing of the
//     dead connection
// [X] the compositor's display name, for the backend's failure lines
// [ ] other window systems: nothing here has any effect there
//
// SDL reports a dead Wayland connection only by posting SDL_QUIT, which is
// also what it posts after the last window's close request: the display's
// error tells the two apart. Only this file sees Wayland's names.
#include <SDL_syswm.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/backend.h"

using sdlbackend::state;

namespace {

// As on X11, a lost connection ends the process with 1.
constexpr int connectionLostStatus = 1;

// SDL's connection, looked up through the program's window once it has one;
// null before, and on other window systems.
wl_display* connection = nullptr;
bool lookedUp = false;

void lookUpConnection() {
  SDL_Window* window = state.window.sdlWindow;
  if (lookedUp || window == nullptr) {
    return;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND) {
    connection = info.info.wl.display;
  }
  lookedUp = true;
}

}  // namespace

namespace sdlbackend {

bool onWayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}

const char* waylandDisplayName() {
  // WAYLAND_DISPLAY, else the client library's default socket.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name != nullptr && *name != '\0' ? name : "wayland-0";
}

void checkWaylandConnection() {
  lookUpConnection();
  if (connection == nullptr) {
    return;
  }
  const int error = wl_display_get_error(connection);
  if (error == 0) {
    return;
  }
  // A normal exit would run the teardown, whose EGL and SDL calls wait on
  // the dead connection; the program keeps nothing that needs saving.
  reportFailure("lost the connection to the Wayland compositor %s (%s)", waylandDisplayName(),
                std::strerror(error));
  _exit(connectionLostStatus);
}

}  // namespace sdlbackend
