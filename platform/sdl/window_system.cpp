// The window systems that the backend may open its window on, and the choice
// of the one that SDL's video runs on (window_system.h).
#include "platform/sdl/window_system.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/sdl/ending.h"

namespace sdlbackend {

namespace {

// Before SDL's video runs, or on a driver that is none of the list (SDL's
// offscreen one, asked in SDL_VIDEODRIVER): nothing to watch or to note.
class NoWindowSystem final : public WindowSystem {
 public:
  constexpr NoWindowSystem() : WindowSystem(nullptr, nullptr, nullptr) {}

  bool displayMissing(char*, std::size_t) const override { return false; }
  void startWatching() override {}
  void stopWatching() override {}
  void explainFailedStart(char* why, std::size_t size, const char* sdlError) const override {
    std::snprintf(why, size, "%s", sdlError);
  }
  std::uint32_t firstWindowFlags() const override { return 0; }
  void reportFailedWindow(const char* sdlError) const override {
    reportFailureOrEnd("cannot open a window: %s", sdlError);
  }
  void noteWindow(PlatformWindow&) override {}
  bool giveIcon(const PlatformWindow&, const std::uint32_t*, std::size_t) override { return false; }
  bool windowVanished(const PlatformWindow&) override { return false; }
  PlatformWindow* windowDestroyedOutside(const SDL_Event&) override { return nullptr; }
  void endIfConnectionLost() override {}
  int connectionToWatch() const override { return -1; }
  void leaveLossToProgram() override {}
  bool sdlDrawsBoxes() const override { return true; }
  bool trapErrors() override { return false; }
  bool endErrorTrap() override { return false; }
  bool guardDriverStartUp() override { return false; }
  void endDriverStartUpGuard() override {}
};

NoWindowSystem none;

// In the order of preference: X11 first, so that a Wayland desktop's
// XWayland is used where DISPLAY is set.
WindowSystem* const listed[] = {&x11WindowSystem(), &waylandWindowSystem()};
// Read from any thread that SDL logs on (backend.cpp), written by the main
// thread alone.
std::atomic<WindowSystem*> current{&none};

}  // namespace

WindowSystemList windowSystems() {
  return {listed, sizeof listed / sizeof listed[0]};
}

WindowSystem& windowSystem() {
  return *current;
}

void chooseWindowSystem() {
  current = &none;
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver() : nullptr;
  if (driver == nullptr) {
    return;
  }
  for (WindowSystem* system : windowSystems()) {
    if (std::strcmp(system->sdlDriver, driver) == 0) {
      current = system;
      return;
    }
  }
}

void endIfConnectionLost() {
  WindowSystem* chosen = current;
  if (chosen != &none) {
    chosen->endIfConnectionLost();
    return;
  }
  for (WindowSystem* system : windowSystems()) {
    system->endIfConnectionLost();
  }
}

}  // namespace sdlbackend
